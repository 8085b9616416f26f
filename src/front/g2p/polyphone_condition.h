// Conditions of the polyphone rules: a tree evaluated against one sentence, the index of the word
// under decision and the index of the character under decision inside it.
//
// Positions given by from / to / offset are relative to the word under decision and count words,
// except in MatchChar, where they count characters across the sentence. Texts and tags are compared
// as UTF-32, exactly. A punctuation word is one whose tag begins with "w"; a boundary of 2 or more
// after a word is a phrase break.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "front/utils/core_types.h"

namespace vyn::tts::Putonghua::NPolyphone {

using Sentence = std::vector<core_type::word>;

class CPolyphoneCondition {
public:
    virtual ~CPolyphoneCondition() = default;
    virtual bool evaluate(const Sentence& sentence, int wordIndex, int charIndex) const = 0;
};

using ConditionPtr = std::unique_ptr<const CPolyphoneCondition>;

// All children hold (true without children); evaluation stops at the first false one.
class CPolyphoneConditionAnd : public CPolyphoneCondition {
public:
    std::vector<ConditionPtr> children;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// Some child holds; evaluation stops at the first true one.
class CPolyphoneConditionOr : public CPolyphoneCondition {
public:
    std::vector<ConditionPtr> children;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

class CPolyphoneConditionNot : public CPolyphoneCondition {
public:
    explicit CPolyphoneConditionNot(ConditionPtr c) : child(std::move(c)) {}
    ConditionPtr child;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// Some word in w+from .. w+to has a text in words.
class CPolyphoneConditionMatchWord : public CPolyphoneCondition {
public:
    int from = 0, to = 0;
    std::vector<std::wstring> words;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// Some word in w+from .. w+to has a tag in tags.
class CPolyphoneConditionMatchPOS : public CPolyphoneCondition {
public:
    int from = 0, to = 0;
    std::vector<std::wstring> tags;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// Some character in the character window around the character under decision is in chars.
class CPolyphoneConditionMatchChar : public CPolyphoneCondition {
public:
    int from = 0, to = 0;
    std::wstring chars;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The window reaches the start of the sentence or holds a phrase break.
class CPolyphoneConditionMatchBOS : public CPolyphoneCondition {
public:
    int from = 0, to = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The window reaches past the end of the sentence or holds a phrase break.
class CPolyphoneConditionMatchEOS : public CPolyphoneCondition {
public:
    int from = 0, to = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset has minimum..maximum characters (a negative maximum: no upper bound).
class CPolyphoneConditionWordLen : public CPolyphoneCondition {
public:
    int minimum = 0, maximum = -1, offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

class CPolyphoneConditionWordBeginWith : public CPolyphoneCondition {
public:
    int offset = 0;
    std::vector<std::wstring> affixes;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

class CPolyphoneConditionWordEndWith : public CPolyphoneCondition {
public:
    int offset = 0;
    std::vector<std::wstring> affixes;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The last word before the next punctuation word has a tag in tags (at word 0: word 0 itself).
class CPolyphoneConditionPOSEnd : public CPolyphoneCondition {
public:
    std::vector<std::wstring> tags;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The same stretch end has a text in words.
class CPolyphoneConditionWordEnd : public CPolyphoneCondition {
public:
    std::vector<std::wstring> words;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset ends the sentence, before closing punctuation or a "wd" word at most.
class CPolyphoneConditionRealEnd : public CPolyphoneCondition {
public:
    int offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The nearest punctuation word before the word under decision is this text.
class CPolyphoneConditionLastPunc : public CPolyphoneCondition {
public:
    std::wstring punctuation;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The nearest punctuation word after the word under decision is this text.
class CPolyphoneConditionNextPunc : public CPolyphoneCondition {
public:
    std::wstring punctuation;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset follows a noun within a phrase and is a noun-like word itself.
class CPolyphoneConditionSucceedNoun : public CPolyphoneCondition {
public:
    int offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset follows a verb within a phrase and is a word that takes a verb before it.
class CPolyphoneConditionSucceedVerb : public CPolyphoneCondition {
public:
    int offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset stands before a noun as its modifier.
class CPolyphoneConditionPrecedeNoun : public CPolyphoneCondition {
public:
    int offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

// The word at offset stands before a verb as its modifier.
class CPolyphoneConditionPrecedeVerb : public CPolyphoneCondition {
public:
    int offset = 0;
    bool evaluate(const Sentence& s, int w, int c) const override;
};

}  // namespace vyn::tts::Putonghua::NPolyphone
