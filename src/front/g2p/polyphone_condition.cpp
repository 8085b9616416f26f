/*
 * Decides whether a polyphone condition holds for one word or character of a sentence. The And, Or
 * and Not nodes hand the same sentence and indexes down to their children, and the leaves answer
 * from the text, tag, character count or boundary of nearby words. Evaluation changes no state, so
 * the answer depends on the arguments and on the fields set when the tree was built. Positions are
 * clamped or tested against the sentence before a word is read, so a window or offset that leaves
 * the sentence still gets an answer.
 */
#include "front/g2p/polyphone_condition.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "front/g2p/utf32_text.h"

namespace vyn::tts::Putonghua::NPolyphone {

namespace {

std::wstring widen(const std::string& s) { return g2p::widen_utf8(s); }

// To be tested before at(), which has no range check of its own. i is signed so that an offset
// before the first word shows up as negative.
bool valid(const Sentence& s, long i) { return i >= 0 && i < static_cast<long>(s.size()); }

bool inList(const std::wstring& text, const std::vector<std::wstring>& items) {
    return std::find(items.begin(), items.end(), text) != items.end();
}

bool tagIn(const std::string& tag, std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool isPunctuation(const core_type::word& w) { return !w.pos.empty() && w.pos[0] == 'w'; }

const core_type::word& at(const Sentence& s, long i) { return s[static_cast<size_t>(i)]; }

// Last word of the stretch that starts at w and runs up to the next punctuation word.
long stretchEnd(const Sentence& s, long w) {
    // Word 0 is not extended. A negative index comes back unchanged and is rejected by the
    // caller's valid().
    if (w <= 0) return w;
    // The word after e is tested, not e itself, so a punctuation word at w still starts a stretch.
    // With w = 2 and punctuation at index 4, e stops at 3.
    long e = w;
    while (e < static_cast<long>(s.size()) - 1 && !isPunctuation(at(s, e + 1))) ++e;
    return e;
}

}  // namespace

bool CPolyphoneConditionAnd::evaluate(const Sentence& s, int w, int c) const {
    for (const auto& child : children)
        if (!child->evaluate(s, w, c)) return false;
    return true;
}

bool CPolyphoneConditionOr::evaluate(const Sentence& s, int w, int c) const {
    for (const auto& child : children)
        if (child->evaluate(s, w, c)) return true;
    return false;
}

bool CPolyphoneConditionNot::evaluate(const Sentence& s, int w, int c) const { return !child->evaluate(s, w, c); }

bool CPolyphoneConditionMatchWord::evaluate(const Sentence& s, int w, int) const {
    // The window is cut to the sentence. If nothing is left, first exceeds last and the loop does
    // not run. With w = 1, from = -3 and to = 0, words 0 and 1 are compared.
    const long first = std::max(static_cast<long>(w) + from, 0L);
    const long last = std::min(static_cast<long>(w) + to, static_cast<long>(s.size()) - 1);
    for (long i = first; i <= last; ++i)
        if (inList(widen(at(s, i).text), words)) return true;
    return false;
}

bool CPolyphoneConditionMatchPOS::evaluate(const Sentence& s, int w, int) const {
    const long first = std::max(static_cast<long>(w) + from, 0L);
    const long last = std::min(static_cast<long>(w) + to, static_cast<long>(s.size()) - 1);
    for (long i = first; i <= last; ++i)
        if (inList(widen(at(s, i).pos), tags)) return true;
    return false;
}

bool CPolyphoneConditionMatchChar::evaluate(const Sentence& s, int w, int c) const {
    // Turns both indexes into one position over the sentence; here starts as the character count
    // before word w. For words of 2, 3 and 1 characters, w = 1 and c = 1 give here = 3, and from =
    // -2, to = 0 then cover positions 1 to 3.
    long total = 0, here = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (static_cast<long>(k) == w) here = total;
        total += s[k].char_count;
    }
    if (w < 0 || w >= static_cast<int>(s.size())) return false;
    here += c;
    long start = here + from;
    const long end = here + to;
    if (start >= total || end < 0) return false;
    if (start < 0) start = 0;
    // Walk the words that the window covers; characters come from the widened texts.
    long base = 0;
    for (size_t k = 0; k < s.size() && base <= end; ++k) {
        const long count = s[k].char_count;
        // Words that end before the window are passed over without being widened. In the example
        // above the first word supplies its character 1 and the second its characters 0 and 1.
        if (base + count > start) {
            const std::wstring text = widen(s[k].text);
            for (long i = std::max(start - base, 0L); i < count && base + i <= end; ++i) {
                // char_count is stored apart from the text, so the index is checked against the
                // widened text as well.
                if (static_cast<size_t>(i) < text.size() && chars.find(text[static_cast<size_t>(i)]) != std::wstring::npos)
                    return true;
            }
        }
        base += count;
    }
    return false;
}

bool CPolyphoneConditionMatchBOS::evaluate(const Sentence& s, int w, int) const {
    const long n = static_cast<long>(s.size());
    const long st = static_cast<long>(w) + from, e = static_cast<long>(w) + to;
    if (e < st || st >= n) return false;
    // A window that begins at or before word 0 counts as the start, wherever it ends. For w = 3
    // and a window of -1..-1 the boundary of word 2 decides instead.
    if (st <= 0) return true;
    for (long k = st; k <= e && k < n; ++k)  // st > 0 here
        if (at(s, k).boundary >= 2) return true;
    return false;
}

bool CPolyphoneConditionMatchEOS::evaluate(const Sentence& s, int w, int) const {
    const long n = static_cast<long>(s.size());
    const long st = static_cast<long>(w) + from, e = static_cast<long>(w) + to;
    if (e < st || st >= n) return false;
    // The window has to go beyond the last word: with 5 words and w = 4, 0..1 gives e = 5 and
    // true, while 0..0 depends on the boundary of word 4.
    if (e >= n) return true;
    for (long k = std::max(st, 0L); k <= e; ++k)
        if (at(s, k).boundary >= 2) return true;
    return false;
}

bool CPolyphoneConditionWordLen::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (!valid(s, i)) return false;
    const int count = at(s, i).char_count;
    return count >= minimum && (maximum < 0 || count <= maximum);
}

bool CPolyphoneConditionWordBeginWith::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (!valid(s, i) || affixes.empty()) return false;
    const std::wstring text = widen(at(s, i).text);
    // compare() cuts its range to the length of the text, so a text shorter than the affix is
    // simply unequal. An empty affix matches any word.
    for (const std::wstring& a : affixes)
        if (text.compare(0, a.size(), a) == 0) return true;
    return false;
}

bool CPolyphoneConditionWordEndWith::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (!valid(s, i)) return false;
    const std::wstring text = widen(at(s, i).text);
    // The size test must come first: sizes are unsigned, and the start of the tail would wrap
    // round for an affix longer than the text.
    for (const std::wstring& a : affixes)
        if (text.size() >= a.size() && text.compare(text.size() - a.size(), a.size(), a) == 0) return true;
    return false;
}

bool CPolyphoneConditionPOSEnd::evaluate(const Sentence& s, int w, int) const {
    const long e = stretchEnd(s, w);
    return valid(s, e) && inList(widen(at(s, e).pos), tags);
}

bool CPolyphoneConditionWordEnd::evaluate(const Sentence& s, int w, int) const {
    const long e = stretchEnd(s, w);
    return valid(s, e) && inList(widen(at(s, e).text), words);
}

bool CPolyphoneConditionRealEnd::evaluate(const Sentence& s, int w, int) const {
    const long n = static_cast<long>(s.size());
    const long i = static_cast<long>(w) + offset;
    if (i < 0) return false;
    // An offset beyond the last word counts as the end too. After this test i + 1 is a valid
    // index.
    if (i >= n - 1) return true;
    const core_type::word& next = at(s, i + 1);
    if (isPunctuation(next) && i == n - 2) return true;
    return next.pos == "wd";
}

bool CPolyphoneConditionLastPunc::evaluate(const Sentence& s, int w, int) const {
    if (w <= 0 || w >= static_cast<int>(s.size())) return false;
    // The first mark met going backwards decides; a different one gives false even if the wanted
    // mark stands further left.
    for (long k = w - 1; k >= 0; --k)
        if (isPunctuation(at(s, k))) return widen(at(s, k).text) == punctuation;
    return false;
}

bool CPolyphoneConditionNextPunc::evaluate(const Sentence& s, int w, int) const {
    const long n = static_cast<long>(s.size());
    if (w < 0 || w >= n) return false;
    for (long k = w + 1; k < n; ++k)
        if (isPunctuation(at(s, k))) return widen(at(s, k).text) == punctuation;
    return false;
}

bool CPolyphoneConditionSucceedNoun::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (i < 1 || i >= static_cast<long>(s.size())) return false;
    const core_type::word& prev = at(s, i - 1);
    // The boundary is read from the previous word, because a phrase break between the two would be
    // recorded there.
    return tagIn(prev.pos, {"n", "nr", "ns", "nt", "nz"}) && prev.boundary < 2 &&
           tagIn(at(s, i).pos, {"n", "ns", "nr", "nt", "nz", "m", "r", "k"});
}

bool CPolyphoneConditionSucceedVerb::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (i < 1 || i >= static_cast<long>(s.size())) return false;
    const core_type::word& prev = at(s, i - 1);
    return tagIn(prev.pos, {"v", "vd", "vn"}) && prev.boundary < 2 &&
           tagIn(at(s, i).pos, {"a", "ad", "an", "m", "n", "nr", "ns", "nt", "nz", "p", "u", "v", "vd", "vn", "r", "z"});
}

bool CPolyphoneConditionPrecedeNoun::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (i < 0 || i >= static_cast<long>(s.size()) - 1) return false;
    if (!tagIn(at(s, i + 1).pos, {"n", "nr", "ns", "nt", "nz"})) return false;
    const core_type::word& self = at(s, i);
    if (self.text == "\u7684") {  // 的
        // For this particle the tag of the word before it decides, and neither its own tag nor its
        // boundary is consulted.
        return i >= 2 && tagIn(at(s, i - 1).pos, {"a", "ad", "an", "b", "f", "i", "j", "l", "m", "n", "nr", "ns",
                                                  "nt", "nz", "r", "s", "t", "v", "vd", "vn", "q", "z"});
    }
    return self.boundary < 2 && tagIn(self.pos, {"r", "t", "h", "s", "m", "ad", "n", "a", "an"});
}

bool CPolyphoneConditionPrecedeVerb::evaluate(const Sentence& s, int w, int) const {
    const long i = static_cast<long>(w) + offset;
    if (i < 0 || i >= static_cast<long>(s.size()) - 1) return false;
    if (!tagIn(at(s, i + 1).pos, {"v", "vd", "vn"})) return false;
    const core_type::word& self = at(s, i);
    if (self.text == "\u7684" || self.text == "\u5730") {  // 的, 地
        // Judged by the word before, as in the noun test, but this list has no noun tags, so a
        // noun followed by the particle gives false.
        return i >= 2 && tagIn(at(s, i - 1).pos,
                               {"a", "ad", "an", "b", "d", "i", "j", "l", "s", "t", "v", "vd", "vn", "z"});
    }
    if (self.boundary >= 2) return false;
    // A longer word tagged "p" or "a" falls through to the tests below, which do not list these
    // tags, and ends as false.
    if (tagIn(self.pos, {"p", "a"}) && self.char_count == 1) return true;
    if (tagIn(self.pos, {"d", "ad", "t", "s", "vd", "vn", "v", "z"})) return true;
    // A noun needs a "p" word before it: the tags p, n, v with i = 1 give true, while v, n, v give
    // false.
    return i >= 1 && tagIn(self.pos, {"n", "ns", "nt", "nz"}) && at(s, i - 1).pos == "p";
}

}  // namespace vyn::tts::Putonghua::NPolyphone
