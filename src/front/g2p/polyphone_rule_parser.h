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

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "front/g2p/polyphone_rules.h"

namespace vyn::tts::Putonghua::NPolyphone {

class CPolyphoneRuleParser {
public:
    // Adds one entry per closed section; an entry already in its table is kept. Returns 0.
    int parseFile(std::wistream& in, RuleMap& charRules, RuleMap& wordRules, const std::vector<std::string>& inventory);
    // The same over text in memory, cut into lines at every '\n' as a stream's getline cuts them.
    int parseText(std::wstring_view text, RuleMap& charRules, RuleMap& wordRules,
                  const std::vector<std::string>& inventory);

private:
    // The section being read: its head and the rules read so far.
    struct Section {
        bool open = false;
        int type = 0;
        std::wstring head;
        std::vector<TPolyphoneRule> pending;
    };
    void start(const std::vector<std::string>& inventory);
    // Reads the trimmed line in `line` (lineNumber counted already).
    void parseLine(Section& section, RuleMap& charRules, RuleMap& wordRules, const std::vector<std::string>& inventory);
    // The index of a toneless pinyin in the inventory (its first entry of that text), -1 when absent.
    int pinyinIndex(std::string_view text, const std::vector<std::string>& inventory) const;

    int checkForBegin(std::wstring& head);
    void parseRule(TPolyphoneRule& rule, const std::vector<std::string>& inventory);
    bool parseCond(ConditionPtr& result);
    bool parseSubCond(ConditionPtr& result);
    ConditionPtr parseSimpleCond(std::wstring_view keyword);

    ConditionPtr parseWordLen(int kind);
    ConditionPtr parseRange(int kind);
    ConditionPtr parseOffsetList(int kind);
    ConditionPtr parseList(int kind);
    ConditionPtr parsePunc(int kind);
    ConditionPtr parseOffset(int kind);

    bool readPinyin(std::vector<core_type::syllable>& out, const std::vector<std::string>& inventory);
    // The letters at the position, after blanks; a view into line.
    std::wstring_view readWord();
    int readString(std::wstring& text);
    // The same as a view into line.
    int readString(std::wstring_view& text);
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
    // The inventory's indexes grouped by the first byte of their text, each group in inventory order:
    // group b is pinyinOrder[pinyinStart[b] .. pinyinStart[b + 1]).
    std::array<uint32_t, 257> pinyinStart{};
    std::vector<uint32_t> pinyinOrder;
};

}  // namespace vyn::tts::Putonghua::NPolyphone
