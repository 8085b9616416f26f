#include "front/tn/normalization_conditions.h"

#include <algorithm>
#include <cstdint>

namespace vyn::tts::Putonghua::NNormalization {

namespace {

// The piece at piece + offset, or null when that index lies outside the pieces.
const CTextPiece* target(const std::vector<CTextPiece>& pieces, int piece, int64_t offset) {
    const int64_t index = static_cast<int64_t>(piece) + offset;
    if (index < 0 || index >= static_cast<int64_t>(pieces.size())) return nullptr;
    return &pieces[static_cast<size_t>(index)];
}

bool beginsWith(const std::wstring& text, const std::wstring& prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The offsets from..to whose targets are present, as [first, last]; empty when first > last.
void presentOffsets(const std::vector<CTextPiece>& pieces, int piece, int from, int to, int64_t& first, int64_t& last) {
    first = std::max<int64_t>(from, -static_cast<int64_t>(piece));
    last = std::min<int64_t>(to, static_cast<int64_t>(pieces.size()) - 1 - piece);
}

bool endsWith(const std::wstring& text, const std::wstring& suffix) {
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
    // Offsets are counted over the texts of all pieces laid end to end.
    int64_t current = character;
    int64_t total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i < static_cast<size_t>(piece)) current += static_cast<int64_t>(pieces[i].text.size());
        total += static_cast<int64_t>(pieces[i].text.size());
    }
    const int64_t first = std::max<int64_t>(current + from, 0);
    const int64_t last = std::min<int64_t>(current + to, total - 1);
    if (first > last) return false;
    // Find the piece that holds `first`, then compare up to `last`.
    size_t p = 0;
    int64_t base = 0;
    while (p < pieces.size() && base + static_cast<int64_t>(pieces[p].text.size()) <= first) {
        base += static_cast<int64_t>(pieces[p].text.size());
        ++p;
    }
    int64_t offset = first;
    for (; p < pieces.size() && offset <= last; ++p) {
        const std::wstring& text = pieces[p].text;
        for (size_t k = static_cast<size_t>(offset - base); k < text.size() && offset <= last; ++k, ++offset)
            if (chars.find(text[k]) != std::wstring::npos) return true;
        base += static_cast<int64_t>(text.size());
    }
    return false;
}

bool CNormalizationConditionWordLen::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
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
        for (const std::wstring& w : words)
            if (t->text.find(w) != std::wstring::npos) return true;
    }
    return false;
}

bool CNormalizationConditionWordBeginWith::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
    if (!t) return false;
    return std::any_of(items.begin(), items.end(), [&](const std::wstring& item) { return beginsWith(t->text, item); });
}

bool CNormalizationConditionWordEndWith::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    const CTextPiece* t = target(pieces, piece, position);
    if (!t) return false;
    return std::any_of(items.begin(), items.end(), [&](const std::wstring& item) { return endsWith(t->text, item); });
}

CNormalizationConditionMatchRegexp::CNormalizationConditionMatchRegexp(int from, int to, std::wstring pattern)
    : from(from), to(to), pattern(std::move(pattern)), compiled(this->pattern.c_str()) {}

bool CNormalizationConditionMatchRegexp::evaluate(const std::vector<CTextPiece>& pieces, int piece, int) const {
    if (!compiled.compiled()) return false;
    int64_t first, last;
    presentOffsets(pieces, piece, from, to, first, last);
    for (int64_t offset = first; offset <= last; ++offset) {
        const CTextPiece* t = target(pieces, piece, offset);
        if (t && compiled.match(t->text.c_str())) return true;
    }
    return false;
}

}  // namespace vyn::tts::Putonghua::NNormalization
