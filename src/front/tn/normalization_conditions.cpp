/*
 * Evaluates the conditions of a rule against a list of text pieces, relative to a current piece
 * and character. Composite conditions pass the same position down to their children, so a whole
 * tree is judged from one place. Conditions on single pieces look up one offset or walk a range of
 * offsets, while the character condition treats the pieces as one continuous text. A position
 * outside the list never satisfies a simple test on a piece, so its negation holds there.
 * Evaluation changes neither the pieces nor the conditions.
 */
#include "front/tn/normalization_conditions.h"

#include <algorithm>
#include <cstdint>

namespace vyn::tts::Putonghua::NNormalization {

namespace {

// The piece at piece + offset, or null when that index lies outside the pieces.
const CTextPiece* target(const std::vector<CTextPiece>& pieces, int piece, int64_t offset) {
    // The sum is made in 64 bits because an offset from a rule may be as extreme as INT32_MIN or
    // INT32_MAX.
    const int64_t index = static_cast<int64_t>(piece) + offset;
    if (index < 0 || index >= static_cast<int64_t>(pieces.size())) return nullptr;
    return &pieces[static_cast<size_t>(index)];
}

bool beginsWith(const std::wstring& text, const std::wstring& prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The offsets from..to whose targets are present, as [first, last]; empty when first > last.
void presentOffsets(const std::vector<CTextPiece>& pieces, int piece, int from, int to, int64_t& first, int64_t& last) {
    // Clamping keeps a huge range from looping over offsets that have no piece. With five pieces
    // and the current one at index 1, the range -3..9 becomes -1..3.
    first = std::max<int64_t>(from, -static_cast<int64_t>(piece));
    last = std::min<int64_t>(to, static_cast<int64_t>(pieces.size()) - 1 - piece);
}

bool endsWith(const std::wstring& text, const std::wstring& suffix) {
    // The length test must come first, because the unsigned subtraction would wrap around for a
    // suffix longer than the text.
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool CNormalizationConditionTrue::evaluate(const std::vector<CTextPiece>&, int, int) const { return true; }

bool CNormalizationConditionAnd::evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const {
    for (const ConditionPtr& c : children)
        if (!c->evaluate(pieces, piece, character)) return false;
    return true;
}

bool CNormalizationConditionOr::evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const {
    for (const ConditionPtr& c : children)
        if (c->evaluate(pieces, piece, character)) return true;
    return false;
}

bool CNormalizationConditionNot::evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const {
    return !child->evaluate(pieces, piece, character);
}

bool CNormalizationConditionMatchChar::evaluate(const std::vector<CTextPiece>& pieces, int piece,
                                                int character) const {
    if (piece < 0 || static_cast<size_t>(piece) >= pieces.size()) return false;
    // Offsets are counted over the texts of all pieces laid end to end; the walk starts at the
    // current piece and visits only the pieces the range reaches.
    size_t p = static_cast<size_t>(piece);
    // With pieces "ab", "cde", "f", the current character "c" and the range -1..1, position starts
    // at -1 and count at 3. Stepping back one piece makes position 1, and the scan then reads "b",
    // "c" and "d".
    int64_t position = static_cast<int64_t>(character) + from;
    int64_t count = static_cast<int64_t>(to) - from + 1;
    while (position < 0 && p > 0) {
        --p;
        position += static_cast<int64_t>(pieces[p].text.size());
    }
    if (position < 0) {
        // For the very first character and the range -2..0, position is -2 and count drops from 3
        // to 1, so only the current character is examined.
        count += position;  // the characters before the first piece do not exist
        position = 0;
    }
    // The scan stops when its countdown reaches exactly zero, so a range that is already used up
    // has to be rejected before it starts.
    if (count <= 0) return false;
    // Moves forward to the piece that holds the start of the range, passing empty pieces on the
    // way. A start beyond the last piece means there is nothing to examine.
    while (position >= static_cast<int64_t>(pieces[p].text.size())) {
        position -= static_cast<int64_t>(pieces[p].text.size());
        if (++p >= pieces.size()) return false;
    }
    // Only the first piece is entered in the middle; position returns to 0 for each later one.
    for (; p < pieces.size(); ++p, position = 0) {
        const std::wstring& text = pieces[p].text;
        for (size_t k = static_cast<size_t>(position); k < text.size(); ++k) {
            if (chars.find(text[k]) != std::wstring::npos) return true;
            // Counts after the comparison, so the character at offset `to` is still tested.
            if (--count == 0) return false;
        }
    }
    return false;
}

bool CNormalizationConditionWordLen::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
    // A missing piece is not treated as a piece of length zero, so even a minimum of 0 fails here.
    if (!t) return false;
    const int64_t length = static_cast<int64_t>(t->text.size());
    return length >= minLength && (maxLength < 0 || length <= maxLength);
}

bool CNormalizationConditionMatchWord::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    int64_t first, last;
    presentOffsets(pieces, piece, from, to, first, last);
    for (int64_t offset = first; offset <= last; ++offset) {
        const CTextPiece* t = target(pieces, piece, offset);
        if (!t) continue;
        // The word may stand anywhere in the piece and need not fill it. A match cannot span two
        // pieces, since each text is searched on its own.
        for (const std::wstring& w : words)
            if (t->text.find(w) != std::wstring::npos) return true;
    }
    return false;
}

bool CNormalizationConditionWordBeginWith::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
    if (!t) return false;
    // An empty item list gives false, while an empty item matches any piece that is present.
    return std::any_of(items.begin(), items.end(), [&](const std::wstring& item) { return beginsWith(t->text, item); });
}

bool CNormalizationConditionWordEndWith::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
    if (!t) return false;
    return std::any_of(items.begin(), items.end(), [&](const std::wstring& item) { return endsWith(t->text, item); });
}

CNormalizationConditionMatchRegexp::CNormalizationConditionMatchRegexp(int from, int to, std::wstring pattern)
    : CNormalizationConditionMatchRegexp(from, to, std::move(pattern), nullptr) {}

// The parameters have the same names as the members. The pattern parameter has been moved from by
// the time compiled is set, so the fallback reads this->pattern. That relies on pattern being
// declared before compiled in the class, since members are initialised in declaration order.
CNormalizationConditionMatchRegexp::CNormalizationConditionMatchRegexp(
    int from, int to, std::wstring pattern, std::shared_ptr<const vyn::RegExp::regexp> compiled)
    : from(from),
      to(to),
      pattern(std::move(pattern)),
      compiled(compiled ? std::move(compiled) : std::make_shared<const vyn::RegExp::regexp>(this->pattern.c_str())) {}

bool CNormalizationConditionMatchRegexp::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const vyn::RegExp::regexp& re = *compiled;
    // A pattern that failed to compile must not reach match, so the condition is simply false.
    if (!re.compiled()) return false;
    int64_t first, last;
    presentOffsets(pieces, piece, from, to, first, last);
    for (int64_t offset = first; offset <= last; ++offset) {
        const CTextPiece* t = target(pieces, piece, offset);
        if (t && re.match(t->text.c_str())) return true;
    }
    return false;
}

}  // namespace vyn::tts::Putonghua::NNormalization
