// Prosodic boundary repairs around punctuation, sentence ends, fragment ends and blanks.
#include "front/interface/boundary_repairs.h"

#include <string_view>

namespace front {
namespace {

constexpr int kMinPhraseChars = 6;

bool isPunct(const core_type::word& w) { return w.pos == "w"; }

}  // namespace

void crf_repair_inner_ends(WordList& s) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        core_type::word& w = s[i];
        const bool last = i + 1 == n;
        if (w.boundary == 3 && !last && !isPunct(s[i + 1])) w.boundary = 1;
        // Applies whatever the code was and even before punctuation: a 2 or 3 is lowered and a 0
        // is raised to 1.
        if ((w.text == "到" || w.text == "距离") && !last) w.boundary = 1;
    }
}

// `sum` holds the characters since the last boundary that was kept. With words of 3, 4, 2 and 3
// characters coded 2, 2, 0, 0, the first sees 3 and drops to 1, the second sees 7 before it but
// only 5 after it and drops too; with 6 after it, it would stay and the sum would restart at 0.
void crf_repair_short_phrases(WordList& s) {
    const size_t n = s.size();
    int sum = 0;
    size_t pending = n;  // none
    size_t i = 0;
    while (i < n) {
        core_type::word& w = s[i];
        if ((w.boundary != 2 && w.boundary != 3) || i + 1 == n) {
            sum += w.char_count;
            ++i;
            continue;
        }
        sum += w.char_count;
        if (isPunct(s[i + 1])) {
            if (sum < kMinPhraseChars && pending < n) s[pending].boundary = 1;
            pending = n;
            sum = 0;
            i += 3;
        } else if (sum < kMinPhraseChars) {
            // The sum is not reset here, so the characters of the dropped phrase count towards the
            // next boundary.
            w.boundary = 1;
            ++i;
        } else {
            int after = 0;
            // Looks ahead to the next punctuation or the end of the sentence, since a boundary
            // kept here must not leave a short remainder behind it.
            for (size_t j = i + 1; j < n && !isPunct(s[j]); ++j) after += s[j].char_count;
            if (after < kMinPhraseChars) {
                w.boundary = 1;
            } else {
                sum = 0;
                pending = i;
            }
            ++i;
        }
    }
}

void punctuation_pass(std::vector<WordList>& sentences) {
    static const std::string_view kMarks[] = {"。", "？", "！", "；", "～", "，", "…"};
    for (auto& s : sentences) {
        for (size_t i = 1; i < s.size(); ++i) {
            bool mark = false;
            for (std::string_view m : kMarks) mark = mark || s[i].text == m;
            if (!mark) continue;
            // Steps back over other punctuation to the word the mark belongs to. Marks are taken
            // left to right, so in a run such as "？，" the last one decides and the word ends up
            // with 13.
            for (size_t j = i; j-- > 0;) {
                if (!isPunct(s[j])) {
                    s[j].boundary = s[i].text == "，" ? 13 : 3;
                    break;
                }
            }
        }
    }
}

void sentence_end_pass(std::vector<WordList>& sentences) {
    const size_t k = sentences.size();
    for (size_t si = 0; si < k; ++si) {
        auto& s = sentences[si];
        for (size_t j = s.size(); j-- > 0;) {
            if (isPunct(s[j])) continue;
            // Codes of 2 and above stay, which keeps the 13 of a comma and the break marks 10 to
            // 12 that are not folded yet.
            if (s[j].boundary < 2) s[j].boundary = si + 1 < k ? 2 : 3;
            break;
        }
    }
}

void fold_break_marks(std::vector<WordList>& sentences) {
    for (auto& s : sentences) {
        for (auto& w : s) {
            if (w.boundary >= 10 && w.boundary <= 12) w.boundary = static_cast<uint8_t>(w.boundary - 10);
        }
    }
}

void fragment_end_rule(std::vector<WordList>& sentences, bool last_fragment, bool english_follows) {
    // A fragment without sentences, or whose last sentence is empty, has no last word to mark.
    if (sentences.empty() || sentences.back().empty()) return;
    core_type::word& w = sentences.back().back();
    // Looks at the very last word and does not step back over punctuation as sentence_end_pass
    // does; without phonemes it keeps its code.
    if (w.phonemes.empty()) return;
    if (last_fragment) {
        w.boundary = 3;
    } else if (english_follows) {
        w.boundary = 1;
    }
}

void blank_word_pass(std::vector<WordList>& sentences) {
    for (auto& s : sentences) {
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i].text == " " || s[i].text == "　") s[i - 1].boundary = 2;
        }
    }
}

void boundary_passes(std::vector<WordList>& sentences, bool last_fragment, bool english_follows) {
    punctuation_pass(sentences);
    sentence_end_pass(sentences);
    // Must follow sentence_end_pass: a break mark 10 on a sentence's last word passes that test as
    // 10 and becomes 0 here. Folded earlier, it would be raised to 2 or 3.
    fold_break_marks(sentences);
    fragment_end_rule(sentences, last_fragment, english_follows);
    // Runs last, so the 2 before a blank replaces whatever the earlier passes set, a 3 or 13
    // included.
    blank_word_pass(sentences);
}

}  // namespace front
