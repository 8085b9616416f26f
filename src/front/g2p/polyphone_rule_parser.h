// Reader of the polyphone rule language: line-oriented sections of rules, each rule a condition, ":"
// a pinyin and optionally "/" an alternative pinyin.
//
//   begin char "咯"
//   MatchChar(1,1,"痰血"):ka3/lo5
//   end
//
// Problems are written to standard error as the message, then " at col C, in line L " (column in
// the trimmed line, lines counted from 1); only the first problem of a line is shown. A faulty rule
// or section head is dropped and reading goes on: the parser never fails as a whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "front/g2p/polyphone_rules.h"

namespace vyn::tts::Putonghua::NPolyphone {

class CPolyphoneRuleParser {
public:
    // Adds one entry per closed section; an entry already in its table is kept. Returns 0.
    int parseFile(std::wistream& in, RuleMap& charRules, RuleMap& wordRules, const std::vector<std::string>& inventory);

private:
    int checkForBegin(std::wstring& head);
    void parseRule(TPolyphoneRule& rule, const std::vector<std::string>& inventory);
    bool parseCond(ConditionPtr& result);
    bool parseSubCond(ConditionPtr& result);
    ConditionPtr parseSimpleCond(const std::wstring& keyword);

    ConditionPtr parseWordLen(int kind);
    ConditionPtr parseRange(int kind);
    ConditionPtr parseOffsetList(int kind);
    ConditionPtr parseList(int kind);
    ConditionPtr parsePunc(int kind);
    ConditionPtr parseOffset(int kind);

    bool readPinyin(std::vector<core_type::syllable>& out, const std::vector<std::string>& inventory);
    int readWord(std::wstring& word);
    int readString(std::wstring& text);
    bool readList(std::vector<std::wstring>& items, bool nonEmpty);
    int readInt();
    bool checkChar(wchar_t expected, const char* report);
    void skipBlanks();
    wchar_t peek() const { return position < line.size() ? line[position] : 0; }
    void printError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::wstring line;
    size_t position = 0;
    size_t lineNumber = 0;
    size_t lastErrorLine = static_cast<size_t>(-1);
    bool intFailed = false;  // an integer argument of the current keyword could not be read
};

}  // namespace vyn::tts::Putonghua::NPolyphone
