// The tests on the left of a normalisation rule line. Each looks at the pieces around the current one.
// Conditions are immutable once built; composite conditions own their operands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/text_piece.h"

namespace vyn::tts::Putonghua::NNormalization {

class CNormalizationCondition {
public:
    virtual ~CNormalizationCondition() = default;
    // Whether the condition holds for the piece at index `piece` (a valid index) and the character
    // at index `character` within it. Only the `text` of the pieces is examined.
    virtual bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const = 0;
};

using ConditionPtr = std::unique_ptr<const CNormalizationCondition>;

class CNormalizationConditionTrue final : public CNormalizationCondition {
public:
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;
};

// All children true (true without children); stops at the first false one.
class CNormalizationConditionAnd final : public CNormalizationCondition {
public:
    explicit CNormalizationConditionAnd(std::vector<ConditionPtr> children) : children(std::move(children)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const std::vector<ConditionPtr> children;
};

// Some child true (false without children); stops at the first true one.
class CNormalizationConditionOr final : public CNormalizationCondition {
public:
    explicit CNormalizationConditionOr(std::vector<ConditionPtr> children) : children(std::move(children)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const std::vector<ConditionPtr> children;
};

class CNormalizationConditionNot final : public CNormalizationCondition {
public:
    explicit CNormalizationConditionNot(ConditionPtr child) : child(std::move(child)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const ConditionPtr child;
};

// One of the characters at offsets from..to around the current character, counted across the
// pieces laid end to end, is in `chars`.
class CNormalizationConditionMatchChar final : public CNormalizationCondition {
public:
    CNormalizationConditionMatchChar(int from, int to, std::wstring chars)
        : from(from), to(to), chars(std::move(chars)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int from;
    const int to;
    const std::wstring chars;
};

// The piece at `position` exists and has at least minLength characters and, unless maxLength is
// negative, at most maxLength.
class CNormalizationConditionWordLen final : public CNormalizationCondition {
public:
    CNormalizationConditionWordLen(int minLength, int maxLength, int position)
        : minLength(minLength), maxLength(maxLength), position(position) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int minLength;
    const int maxLength;
    const int position;
};

// Some piece at an offset from..to contains one of `words`.
class CNormalizationConditionMatchWord final : public CNormalizationCondition {
public:
    CNormalizationConditionMatchWord(int from, int to, std::vector<std::wstring> words)
        : from(from), to(to), words(std::move(words)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int from;
    const int to;
    const std::vector<std::wstring> words;
};

// The piece at `position` begins with one of `items`.
class CNormalizationConditionWordBeginWith final : public CNormalizationCondition {
public:
    CNormalizationConditionWordBeginWith(int position, std::vector<std::wstring> items)
        : position(position), items(std::move(items)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int position;
    const std::vector<std::wstring> items;
};

// The piece at `position` ends with one of `items`.
class CNormalizationConditionWordEndWith final : public CNormalizationCondition {
public:
    CNormalizationConditionWordEndWith(int position, std::vector<std::wstring> items)
        : position(position), items(std::move(items)) {}
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int position;
    const std::vector<std::wstring> items;
};

// Some piece at an offset from..to contains a match of `pattern`. The pattern is compiled once, when
// the condition is built; one that does not compile is false everywhere.
class CNormalizationConditionMatchRegexp final : public CNormalizationCondition {
public:
    CNormalizationConditionMatchRegexp(int from, int to, std::wstring pattern);
    // With the pattern already compiled (possibly shared with other conditions); a null one is
    // compiled here.
    CNormalizationConditionMatchRegexp(int from, int to, std::wstring pattern,
                                       std::shared_ptr<const vyn::RegExp::regexp> compiled);
    bool evaluate(const std::vector<CTextPiece>& pieces, int piece, int character) const override;

    const int from;
    const int to;
    const std::wstring pattern;
    const std::shared_ptr<const vyn::RegExp::regexp> compiled;  // never null
};

}  // namespace vyn::tts::Putonghua::NNormalization
