// Alignment, syllable-count, record-list and user-dictionary steps of the analysis.
#include "front/interface/driver_steps.h"

#include "front/cws/rnn_cws.h"
#include "front/interface/fragments.h"
#include "front/tn/engine/cmn/regexp.h"
#include "front/utils/util_strings.h"

namespace front {
namespace {

constexpr uint16_t kMergedErhua = 83;

// "儿" takes three bytes in UTF-8. `i` must not lie beyond the end of the text, or compare throws.
bool isEr(std::string_view text, size_t i) { return text.compare(i, 3, "儿") == 0; }

}  // namespace

const char* const kDefaultEnglishLabel =
    "ay^d-pau+x=x@x_x/A:1_1_3/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:0+0+0/D:content_2/E:x+x@x+x&x+x#x+x/F:0_0/"
    "G:7_5/H:x=x^1=2|0/I:0=0/J:15+11-2";

void finish_alignment(Alignment& alignment) {
    Alignment kept;
    kept.reserve(alignment.size());
    for (const auto& e : alignment) {
        if (e.second != kDiscardedPosition) kept.push_back(e);
    }
    // Entries are filled from left to right, so a run of inserted characters hands the same
    // position on. Positions -2, 4, -2, -2, -3, 5 lose the -3 above and become 4, 4, 4, 4, 5.
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].second != kInsertedPosition) continue;
        if (i > 0) {
            kept[i].second = kept[i - 1].second;
            continue;
        }
        int next = 0;
        for (size_t j = 1; j < kept.size(); ++j) {
            if (kept[j].second >= 0) {
                next = kept[j].second;
                break;
            }
        }
        kept[i].second = next;
    }
    alignment.swap(kept);
}

void erhua_correction(const std::vector<std::string>& piece_texts, std::vector<int>& syllable_counts,
                      const std::vector<std::vector<core_type::word>>& sentences) {
    // One flag for each "儿" of the word texts, in reading order: 1 when it was merged, else 0.
    std::vector<char> merged;
    for (const auto& sentence : sentences) {
        for (const auto& w : sentence) {
            size_t index = 0;
            for (size_t i = 0; i < w.text.size(); i += char_len_at(w.text, i), ++index) {
                if (!isEr(w.text, i)) continue;
                // `index` counts characters, not bytes, and picks the syllable at the same place
                // in the word; a word with fewer syllables than that gives 0.
                merged.push_back(index < w.syllables.size() && w.syllables[index].pinyin == kMergedErhua ? 1 : 0);
            }
        }
    }
    // `p` is the first flag not yet used by a piece. If two pieces hold one "儿" each and the flags
    // are 1 and 0, the first piece loses one syllable and the second none. `p` moves on even past
    // the end of the flags, where nothing more is subtracted.
    size_t p = 0;
    const size_t n = std::min(piece_texts.size(), syllable_counts.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t ers = static_cast<size_t>(exist_er(piece_texts[i]));
        for (size_t k = p; k < p + ers && k < merged.size(); ++k) syllable_counts[i] -= merged[k];
        p += ers;
    }
}

void propagate_break_fields(std::vector<Xlab>& records) {
    if (records.size() < 2) return;
    Xlab& last = records.back();
    const Xlab& prev = records[records.size() - 2];
    if (last.ssml_break_time.empty()) last.ssml_break_time = prev.ssml_break_time;
    if (last.ssml_break_strength.empty() && !prev.ssml_break_strength.empty())
        last.ssml_break_strength = prev.ssml_break_strength;
}

void finish_records(std::vector<Xlab>& records, const std::string& document_break_strength,
                    const std::string& document_break_time, std::vector<std::string>& labels) {
    // The list must hold a record before front() and back() are used below.
    if (records.empty()) records.emplace_back("sil");
    records.front().ssml_break_strength = document_break_strength;
    records.front().ssml_break_time = document_break_time;
    if (records.back().phone == "pau" || records.back().phone == "eng_sp") records.back().phone = "sil";
    if (records.back().phone != "sil") records.emplace_back("sil");
    // Comes after the closing "sil" is in place, so that a newly added one can inherit the break
    // fields of the record before it. The fill passes and the labels then work on a list whose
    // length no longer changes here.
    propagate_break_fields(records);
    fillPhoInformation(records);
    fillLocationInformation(records);
    fillToneInformation(records);
    for (Xlab& r : records) {
        r.genLabel();
        labels.push_back(r.label);
    }
}

bool matches_forced_normalisation(const std::wstring& text) {
    // Built once, on the first call. The letters may be of either case, and blanks or tabs may
    // stand before the digit that has to follow: "ｐｍ ３" fits, "ＰＭ" alone does not.
    static const vyn::RegExp::regexp pattern(L".*[Ｐｐ][Ｍｍ](２．５)*[ \t]*[０-９]+.*");
    return pattern.match(text.c_str());
}

bool add_user_word(rnn_cws::cws_model& segmenter, const std::string& line) {
    std::string copy = line;
    util::strip(copy);
    std::vector<std::string> pieces;
    util::split(pieces, copy, "");
    if (pieces.empty() || pieces.size() > 2) return false;
    return segmenter.add_words(pieces);
}

int add_user_dict(rnn_cws::cws_model& segmenter, const std::string& text) {
    segmenter.clear_user_dict();
    std::vector<std::string> lines;
    util::split(lines, text, "\n");
    bool all = true;
    // The call stands left of && so that it runs for every line; the other way round, the first
    // refused line would keep all later ones out of the dictionary. A line that yields no pieces
    // counts as refused too.
    for (const auto& line : lines) all = add_user_word(segmenter, line) && all;
    segmenter.build_user_dict();
    segmenter.open_user_dict();
    return all ? 0 : -1;
}

}  // namespace front
