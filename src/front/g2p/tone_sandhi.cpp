// Tone sandhi of one sentence: 不 and 一 take their tone from what follows (一 also from numeral and
// fixed-expression contexts), then a tone 3 before another tone 3 becomes 6, inside words and across
// weak word boundaries.
#include <algorithm>
#include <string>

#include "front/g2p/g2p.h"
#include "front/g2p/utf32_text.h"

namespace g2p {

namespace {

std::wstring widen(const std::string& s) { return widen_utf8(s); }

// Character i of t, 0 when t is shorter (a word with more syllables than characters).
wchar_t charAt(const std::wstring& t, long i) {
    return i >= 0 && static_cast<size_t>(i) < t.size() ? t[static_cast<size_t>(i)] : 0;
}

// 一 itself counts as a digit, so callers that look for another digit must skip the position of the
// 一 they are judging. 十 is in this set and in the unit set below.
bool is_chinese_digit(wchar_t c) {
    switch (c) {
        case L'\u4E00': case L'\u4E8C': case L'\u4E09': case L'\u56DB': case L'\u4E94': case L'\u516D':
        case L'\u4E03': case L'\u516B': case L'\u4E5D': case L'\u5341': case L'\u96F6': return true;
        default: return false;
    }
}

bool is_number_unit(wchar_t c) {
    switch (c) {
        case L'\u5341': case L'\u5343': case L'\u767E': case L'\u4E07': case L'\u4EBF': case L'\u5146': return true;
        default: return false;
    }
}

// Words in which 一 keeps tone 1.
bool contains_yi_exception(const std::wstring& text) {
    // The test is a substring search over the whole word, so a longer word that merely contains
    // one of these entries matches too, wherever its 一 stands.
    static const std::vector<std::wstring> yi_exception_words = {
        L"一等", L"一级", L"一流", L"一期", L"一审", L"统一", L"一是", L"一号", L"一姐", L"一哥", L"一汽",
        L"一氧", L"一档", L"一品", L"一郎", L"一街", L"一区", L"一军", L"一中", L"一院", L"一村", L"一阶",
    };
    return std::any_of(yi_exception_words.begin(), yi_exception_words.end(),
                       [&](const std::wstring& w) { return text.find(w) != std::wstring::npos; });
}

constexpr wchar_t kBu = L'\u4E0D', kYi = L'\u4E00', kShi = L'\u662F', kHao = L'\u53F7', kYue = L'\u66F0',
                  kJia = L'\u52A0', kJian = L'\u51CF', kCheng = L'\u4E58', kChu = L'\u9664', kDi = L'\u7B2C',
                  kDian = L'\u70B9', kJian1 = L'\u95F4', kBi = L'\u6BD4', kDui = L'\u5BF9', kTong = L'\u540C',
                  kZhe = L'\u8FD9', kRi = L'\u65E5', kYue4 = L'\u6708', kYou = L'\u6709';

// Walks left to right and changes tones in place. The characters on both sides choose the case,
// and the following syllable's tone, not yet touched by this pass, decides the general one.
void forwardPass(Sentence& words) {
    const long n = static_cast<long>(words.size());
    wchar_t lastPrev = 0;  // previous character of the syllable visited last
    for (long wi = 0; wi < n; ++wi) {
        core_type::word& word = words[static_cast<size_t>(wi)];
        // A word tagged "i" keeps its tones, yet it still serves as the neighbour of the words
        // around it.
        if (word.syllables.empty() || word.pos == "i") continue;
        const std::wstring T = widen(word.text);
        const long m = static_cast<long>(word.syllables.size());
        const core_type::word* prevWord = wi > 0 ? &words[static_cast<size_t>(wi - 1)] : nullptr;
        core_type::word* nextWord = wi + 1 < n ? &words[static_cast<size_t>(wi + 1)] : nullptr;
        const std::wstring prevText = prevWord ? widen(prevWord->text) : std::wstring();
        const std::wstring nextText = nextWord ? widen(nextWord->text) : std::wstring();
        for (long s = 0; s < m; ++s) {
            core_type::syllable& syl = word.syllables[static_cast<size_t>(s)];
            // A syllable past char_count gets a space, which matches neither 不 nor 一, so it is
            // passed over.
            const wchar_t cur = s < word.char_count ? charAt(T, s) : L' ';
            wchar_t prev = 0;
            if (s > 0) {
                // A boundary of 3 or more hides the previous word: prev stays 0, as at the start
                // of the sentence.
                prev = charAt(T, s - 1);
            } else if (prevWord && !prevWord->syllables.empty() && prevWord->boundary < 3) {
                prev = charAt(prevText, static_cast<long>(prevWord->syllables.size()) - 1);
            }
            wchar_t next = 0;
            if (s < m - 1) {
                next = charAt(T, s + 1);
            } else if (nextWord && !nextWord->syllables.empty()) {
                // Unlike prev, next looks across a boundary of any strength.
                next = charAt(nextText, 0);
            }
            // Must run before the early continues below, so that every visited syllable hands its
            // prev on; prevPrev is then normally the character two places back.
            const wchar_t prevPrev = lastPrev;
            lastPrev = prev;
            const core_type::syllable* wideFollowing = nullptr;
            if (s < m - 1) {
                wideFollowing = &word.syllables[static_cast<size_t>(s + 1)];
            } else if (nextWord && !nextWord->syllables.empty()) {
                wideFollowing = &nextWord->syllables[0];
            }
            // A boundary of 2 or more after the word cuts off the following tone; wideFollowing
            // keeps it for the one case that ignores the break, 一 after 这.
            const core_type::syllable* following = (s < m - 1 || word.boundary < 2) ? wideFollowing : nullptr;

            if (cur == kBu) {
                if (following && following->tone == 4) {
                    syl.tone = 2;
                    word.pron_fixed = 1;
                }
                continue;
            }
            if (cur != kYi) continue;

            // The mark belongs to the whole word. It is cleared here and set again by setTone, so
            // it stays 0 after this syllable only when general() meets a neutral tone 5 and leaves
            // 一 as it was.
            word.pron_fixed = 0;
            auto setTone = [&](uint8_t t) {
                syl.tone = t;
                word.pron_fixed = 1;
            };
            // The default rule: 一 before 个 (tone 4) becomes tone 2, before 天 (tone 1) tone 4, and
            // with nothing following within reach tone 1.
            auto general = [&] {
                const core_type::syllable* f = prev == kZhe ? wideFollowing : following;
                if (!f) setTone(1);
                else if (f->tone == 4) setTone(2);
                else if (f->tone != 5) setTone(4);
            };

            // Tells whether 一 is part of a number: another digit in the same word (十一), a lone 一
            // beside a numeral word, or 一 plus a unit (一百) next to a numeral word that continues
            // the number.
            bool numberChain = false;
            bool otherDigit = false;
            for (long k = 0; k < m; ++k)
                if (k != s && is_chinese_digit(charAt(T, k))) otherDigit = true;
            if (otherDigit) {
                numberChain = true;
            } else if (word.char_count == 1) {
                numberChain = (prevWord && prevWord->pos == "m" && !prevText.empty() && is_chinese_digit(prevText.back())) ||
                              (nextWord && (nextWord->pos == "m" || nextWord->pos == "t") && is_chinese_digit(charAt(nextText, 0)));
            } else if (s == 0 && word.char_count == 2 && is_number_unit(charAt(T, 1))) {
                numberChain = (prevWord && prevWord->pos == "m" && !prevText.empty() && is_number_unit(prevText.back())) ||
                              (nextWord && nextWord->pos == "m" &&
                               (is_chinese_digit(charAt(nextText, 0)) || is_number_unit(charAt(nextText, 0))));
            }

            if (numberChain) {
                // Even inside a number 一 can fall to the general rule. 一百 before 二十, both tagged
                // "m" and with no numeral before, passes none of these tests, so 百 (tone 3) gives
                // tone 4; after 五千 tagged "m" it gets tone 1. The last two tests cover both ends
                // of 一对一.
                const bool one =
                    (word.pos == "m" && s > 0) || (word.pos == "m" && (next == kBi || is_chinese_digit(next))) ||
                    (s > 0 && prev == kDi) || (s == 0 && prevWord && prevWord->pos == "m") || word.pos == "t" ||
                    word.pos == "nr" || is_chinese_digit(prev) || is_chinese_digit(next) || contains_yi_exception(T) ||
                    ((next == kDui || next == kDian) && s + 2 < word.char_count && is_chinese_digit(charAt(T, s + 2))) ||
                    (prev == kDui && s >= 2 && is_chinese_digit(charAt(T, s - 2)));
                if (one) setTone(1);
                else general();
                continue;
            }

            // Outside numbers, these contexts keep tone 1. The final test covers 一 closing a
            // longer word, as in 唯一, but leaves 同一 to the later cases.
            const bool one =
                prev == kDi || prev == kDian ||
                next == 0 || next == kShi || next == kBu || next == kHao || next == kYue || next == kJia ||
                next == kJian || next == kCheng || next == kChu || (next == kDian && prev == kJian1) ||
                (prevWord && prevText == L"\uFF34") ||
                (nextWord && (nextText == L"中队" || nextText == L"航站楼" || nextText == L"分队")) ||
                word.pos == "nr" || contains_yi_exception(T) || (m >= 2 && s == m - 1 && prev != kTong);
            if (one) {
                // Since next == 0 was settled above, equal neighbours here are a real repeated
                // character: 看一看 gets the neutral tone 5, unless a digit stands before the pair.
                setTone(1);
            } else if (prev == next) {
                if (!is_chinese_digit(prevPrev) && word.pos != "ni" && word.pos != "nz") setTone(5);
                else general();
            } else if (s == 0 && next == kRi) {
                // With no visible previous character, or after 有, 一日 follows the general rule: 日
                // has tone 4, so 一 becomes tone 2. The 月 case below works alike.
                if (prev != kYou && prev != 0 && T != L"一日之寒") setTone(1);
                else general();
            } else if (s == 0 && next == kYue4) {
                if (prev == kYou || prev == 0) general();
                else setTone(1);
            } else {
                general();
            }
        }
    }
}

// Tone 6 still counts as a third tone, which lets a change carry on leftwards through a run.
bool isThree(const core_type::syllable& s) { return s.tone == 3 || s.tone == 6; }

// Going right to left turns a run 3 3 3 into 6 6 3: each changed syllable still triggers the one
// before it. A word's last syllable is settled by the word after it before its own inner pairs are
// examined.
void backwardPass(Sentence& words) {
    for (long wi = static_cast<long>(words.size()) - 1; wi >= 0; --wi) {
        core_type::word& word = words[static_cast<size_t>(wi)];
        auto& syls = word.syllables;
        if (syls.empty()) continue;
        // syls is not empty here, so size() - 1 cannot wrap; a single syllable starts j at 0 and
        // skips the loop.
        for (size_t j = syls.size() - 1; j >= 1; --j) {
            if (isThree(syls[j]) && syls[j - 1].tone == 3) {
                syls[j - 1].tone = 6;
                word.pron_fixed = 1;
            }
        }
        if (wi == 0) continue;
        core_type::word& p = words[static_cast<size_t>(wi - 1)];
        if (p.syllables.empty()) continue;  // nothing to join with
        const uint8_t b = p.boundary;
        // A one-syllable word also joins rightwards across a boundary of 1 if it is not bound to
        // the word before it (boundary there not 0), and across any boundary if it opens the
        // sentence. Testing wi - 1 == 0 first keeps the index wi - 2 from going negative.
        const bool joined =
            b == 0 || (p.syllables.size() == 1 && (wi - 1 == 0 || (words[static_cast<size_t>(wi - 2)].boundary != 0 && b == 1)));
        if (joined && isThree(syls.front()) && p.syllables.back().tone == 3) {
            p.syllables.back().tone = 6;
            p.pron_fixed = 1;
        }
    }
}

}  // namespace

void g2p_model::process_sandhi(Sentence& words) {
    if (words.empty()) return;
    forwardPass(words);
    backwardPass(words);
}

}  // namespace g2p
