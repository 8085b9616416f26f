// Reader of the normalisation rule language. One parser reads one rule text, line by line:
//   NAME "pattern"                      a named regular expression ("pattern" lines continue it)
//   begin interpret TYPE ... end        rules that choose a format name for a piece type
//   begin format NAME "pattern" ... end rules that choose a template for text matching the pattern
// A rule line is `condition : result [/ alternative]`. Problems are reported on standard error, at
// most one message per line, and never stop the parse.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "front/tn/compiled_patterns.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/pattern_expansion.h"

namespace vyn::tts::Putonghua::NNormalization {

class CNormalizationRuleParser {
public:
    // Reads the whole text into the two maps; returns 0.
    int parseFile(std::wistream& in, InterpretRuleMap& interpretRules, FormatRuleMap& formatRules);

    // References and escapes of a pattern expanded with the given definitions.
    static std::wstring getRealRegexp(std::wstring_view text, const NamedPatterns& definitions);
    // A section header: 0 when it is none, 3 for interpret, 4 for format; the section's name in name.
    int checkForBegin(std::wstring& name);
    // One rule line into rule. A rule left without a condition ends its section.
    bool parseRule(TNormalizationRule& rule);

    // Reports one message, unless this line already has one, followed by the column and line.
    void printError(const char* format, ...);
    // Skips blanks; consumes c and returns true when it is next. Otherwise false, and with a context
    // the message "c expected".
    bool checkChar(wchar_t c, const char* context);
    // Skips blanks and reads the longest run of ASCII letters.
    void readWord(std::wstring& word);
    // The same as a view of the line (valid until the next line is read).
    std::wstring_view readWordView();
    // Skips blanks and reads a quoted or unquoted string; the characters consumed, or -1 when the
    // line ends first (an unquoted string read to the end of the line stays in text).
    int readString(std::wstring& text);
    // Skips blanks and reads a signed decimal integer, saturated to the 32-bit range; INT32_MIN with a
    // message when there is none.
    int readInt();

    // Conditions. parseCond and parseSubCond succeed with a null condition for the word "end".
    bool parseCond(ConditionPtr& out);
    bool parseSubCond(ConditionPtr& out);
    ConditionPtr parseSimpleCond(std::wstring_view verb);
    ConditionPtr parseTrue();
    ConditionPtr parseWordLen();
    ConditionPtr parseWordLenGreaterThan();
    ConditionPtr parseWordLenLessThan();
    ConditionPtr parseMatchWord();
    ConditionPtr parseMatchChar();
    ConditionPtr parseWordBeginWith();
    ConditionPtr parseWordEndWith();
    ConditionPtr parseMatchRegexp();

    // Starts reading a new (already trimmed) line.
    void setLine(std::wstring text);

    std::wstring line;          // the current line, trimmed
    size_t column = 0;          // index in line of the next character to read
    int64_t lineNumber = 0;     // lines read so far
    int64_t lastErrorLine = -1; // line of the last message

    // Deepest nesting of brackets and negations in one condition.
    static constexpr int kMaxConditionDepth = 200;

private:
    wchar_t peek() const { return column < line.size() ? line[column] : L'\0'; }
    bool atEnd() const { return column >= line.size(); }
    void skipBlanks();
    bool readLine(std::wistream& in);
    // Reads "(from, to, string" for the range verbs; false after a message.
    bool readRange(int& from, int& to, const char* orderMessage);

    int depth_ = 0;
    std::wstring spareLine_;  // the buffer the next line is read into
    // Patterns of this parse by their text: conditions and sections that spell a pattern alike share
    // its compiled form.
    CompiledPatterns patterns_;
};

}  // namespace vyn::tts::Putonghua::NNormalization
