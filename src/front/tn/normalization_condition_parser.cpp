// The lower half of the normalisation rule parser: reading position, messages, tokens and conditions.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "front/tn/engine/cmn/str.h"
#include "front/tn/normalization_rule_parser.h"

namespace vyn::tts::Putonghua::NNormalization {

namespace {

// Counted as a blank beside space and tab, so full-width spacing may surround list items and ends
// an unquoted string.
constexpr wchar_t kIdeographicSpace = 0x3000;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == kIdeographicSpace; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Only ASCII letters count, so a digit, an underscore or a Chinese character ends a verb or a
// section name.
bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The string cut at every comma, each item trimmed of blanks; an empty rest after a final comma is
// not an item.
std::vector<std::wstring> splitList(const std::wstring& text) {
    // " a , b," gives "a" and "b", and an empty string gives no items at all. "a,,b" keeps an
    // empty item in the middle, and the conditions find an empty item in any piece that exists.
    std::vector<std::wstring> items;
    const size_t n = text.size();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        const size_t end = comma == std::wstring::npos ? n : comma;
        // Without this test "a," would yield a second, empty item, because start has moved to the
        // end of the text.
        if (comma == std::wstring::npos && start >= n) break;  // nothing after a final comma
        size_t first = start, last = end;
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
        items.emplace_back(text, first, last - first);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return items;
}

// Appends the format with its arguments: %ls (wide text, written as UTF-8), %s, %c, %d and %%.
void formatMessage(std::string& out, const char* format, va_list args) {
    // The arguments must match the conversions in type and order, since va_arg cannot check them.
    // Widths and precisions are not understood.
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char conv = p[1];
        if (conv == 'l' && p[2] == 's') {
            const wchar_t* w = va_arg(args, const wchar_t*);
            if (w) out += vyn::str::wcstombs(std::wstring(w), vyn::str::eUTF8);
            p += 2;
        } else if (conv == 's') {
            const char* s = va_arg(args, const char*);
            if (s) out += s;
            ++p;
        } else if (conv == 'c') {
            // A char passed through "..." arrives as int, so it has to be fetched as int.
            // checkChar casts its wchar_t to int for the same reason.
            out += static_cast<char>(va_arg(args, int));
            ++p;
        } else if (conv == 'd') {
            out += std::to_string(va_arg(args, int));
            ++p;
        } else if (conv == '%') {
            out += '%';
            ++p;
        } else {
            // An unknown conversion consumes no argument: the percent sign is kept and the next
            // pass copies the character after it. A lone percent sign at the end of the format
            // ends the loop normally.
            out += '%';
        }
    }
}

// Counts one level of brackets or negation for the time it lives.
class DepthGuard {
public:
    // The destructor undoes the count, so each early return in parseSubCond leaves depth_
    // balanced. Holding a reference means the counter must outlive the guard.
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace

// Gives the parser a line without a stream. lineNumber and lastErrorLine stay as they are, so an
// error already printed for that number still silences new ones.
void CNormalizationRuleParser::setLine(std::wstring text) {
    line = std::move(text);
    column = 0;
}

void CNormalizationRuleParser::printError(const char* format, ...) {
    // Only the first error of a line is printed. The callers rely on this: a failure deep in a
    // condition is reported again by outer levels in vaguer words, and those messages are dropped
    // here.
    if (lastErrorLine == lineNumber) return;
    lastErrorLine = lineNumber;
    std::string message;
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    message += " at col " + std::to_string(static_cast<int>(column)) + ", in line " +
               std::to_string(static_cast<int>(lineNumber)) + " \n";
    // The finished message is written as plain bytes and not used as a format again, so percent
    // signs that came from rule text do no harm.
    std::fwrite(message.data(), 1, message.size(), stderr);
}

void CNormalizationRuleParser::skipBlanks() { column = vyn::str::findNonSpace(line, column); }

// The context text is not printed; it only decides whether a miss is reported. With a null context
// the call is a silent test. On a miss the blanks stay skipped but the character is not consumed.
bool CNormalizationRuleParser::checkChar(wchar_t c, const char* context) {
    skipBlanks();
    if (!atEnd() && peek() == c) {
        ++column;
        return true;
    }
    if (context) printError("%c expected", static_cast<int>(c));
    return false;
}

// For "WordLen(0,2)" this yields "WordLen" and leaves column at the bracket. The result is empty
// when the next character is not a letter. The view points into line, so it must be used or copied
// before line changes.
std::wstring_view CNormalizationRuleParser::readWordView() {
    skipBlanks();
    const size_t first = column;
    while (!atEnd() && isLetter(peek())) ++column;
    return std::wstring_view(line).substr(first, column - first);
}

void CNormalizationRuleParser::readWord(std::wstring& word) { word.assign(readWordView()); }

// Returns the number of characters consumed, counting leading blanks and quotes, or -1 when the
// line ends first. For ' "ab")' that is 5, with text "ab". The text is filled even when -1 comes
// back, which parseRule makes use of.
int CNormalizationRuleParser::readString(std::wstring& text) {
    text.clear();
    const size_t start = column;
    skipBlanks();
    if (atEnd()) return -1;
    if (peek() == L'"') {
        // Quotes have no escape, so a quoted string cannot contain one. An empty pair of quotes
        // succeeds with empty text, which is why most callers test for emptiness as well.
        const size_t first = ++column;
        while (!atEnd() && peek() != L'"') ++column;
        text.assign(line, first, column - first);
        if (atEnd()) return -1;
        ++column;
    } else {
        // Only a blank ends an unquoted string. A bracket or comma becomes part of it, so an
        // unquoted argument needs a blank before the closing bracket.
        const size_t first = column;
        while (!atEnd() && !isBlank(peek())) ++column;
        text.assign(line, first, column - first);
        if (atEnd()) return -1;
    }
    return static_cast<int>(column - start);
}

int CNormalizationRuleParser::readInt() {
    skipBlanks();
    size_t p = column;
    bool negative = false;
    // A minus sign counts only directly before a digit; "- 1" and "+1" are both illegal.
    if (p + 1 < line.size() && line[p] == L'-' && isDigit(line[p + 1])) {
        negative = true;
        ++p;
    }
    if (p >= line.size() || !isDigit(line[p])) {
        printError("illegal integer");
        // Column still stands on the offending character here, as only the local p has moved.
        return INT32_MIN;
    }
    int64_t value = 0;
    for (; p < line.size() && isDigit(line[p]); ++p) {
        value = value * 10 + (line[p] - L'0');
        // Holding the value at 2147483648 on each digit keeps the 64-bit sum from overflowing
        // however long the number is. That is one above INT32_MAX, so -2147483648 can still be
        // represented; a positive value is brought down to INT32_MAX below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    column = p;
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int>(value);
}

ConditionPtr CNormalizationRuleParser::parseTrue() { return std::make_unique<CNormalizationConditionTrue>(); }

// The rule text gives position before length, while the constructor takes minimum, maximum,
// position. WordLen(-1,2) holds when the piece before the current one has exactly two characters.
ConditionPtr CNormalizationRuleParser::parseWordLen() {
    if (!checkChar(L'(', "WordLen")) return nullptr;
    const int position = readInt();
    if (!checkChar(L',', "WordLen")) return nullptr;
    const int length = readInt();
    if (!checkChar(L')', "WordLen")) return nullptr;
    return std::make_unique<CNormalizationConditionWordLen>(length, length, position);
}

ConditionPtr CNormalizationRuleParser::parseWordLenGreaterThan() {
    if (!checkChar(L'(', "WordLenGreaterThan")) return nullptr;
    const int position = readInt();
    if (!checkChar(L',', "WordLenGreaterThan")) return nullptr;
    const int length = readInt();
    if (!checkChar(L')', "WordLenGreaterThan")) return nullptr;
    // The -1 stands for no upper limit. The bound is inclusive: WordLenGreaterThan(0,3) holds from
    // three characters up.
    return std::make_unique<CNormalizationConditionWordLen>(length, -1, position);
}

ConditionPtr CNormalizationRuleParser::parseWordLenLessThan() {
    if (!checkChar(L'(', "WordLenLessThan")) return nullptr;
    const int position = readInt();
    if (!checkChar(L',', "WordLenLessThan")) return nullptr;
    const int length = readInt();
    if (!checkChar(L')', "WordLenLessThan")) return nullptr;
    // This bound is inclusive too: WordLenLessThan(0,3) holds for zero to three characters.
    return std::make_unique<CNormalizationConditionWordLen>(0, length, position);
}

// Reads the shared opening "(from,to," of the range conditions and leaves the last argument and
// closing bracket to the caller. Equal ends are allowed and select one offset. The orderMessage is
// used as a format without arguments, so it must contain no conversions.
bool CNormalizationRuleParser::readRange(int& from, int& to, const char* orderMessage) {
    if (!checkChar(L'(', "range")) return false;
    from = readInt();
    if (!checkChar(L',', "range")) return false;
    to = readInt();
    if (to < from) {
        printError(orderMessage);
        return false;
    }
    return checkChar(L',', "range");
}

ConditionPtr CNormalizationRuleParser::parseMatchWord() {
    int from = 0, to = 0;
    if (!readRange(from, to, "end pos shoule be larger than start pos")) return nullptr;
    std::wstring text;
    // Empty text is accepted here, unlike in the other string conditions. It gives an empty word
    // list, and such a condition is false everywhere.
    if (readString(text) == -1) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "MatchWord")) return nullptr;
    return std::make_unique<CNormalizationConditionMatchWord>(from, to, splitList(text));
}

ConditionPtr CNormalizationRuleParser::parseMatchChar() {
    int from = 0, to = 0;
    if (!readRange(from, to, "end pos shoule be larger than start pos")) return nullptr;
    std::wstring text;
    if (readString(text) == -1 || text.empty()) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "MatchChar")) return nullptr;
    // The text is kept whole instead of being split at commas, so a comma in it is one of the
    // characters to look for.
    return std::make_unique<CNormalizationConditionMatchChar>(from, to, std::move(text));
}

ConditionPtr CNormalizationRuleParser::parseWordBeginWith() {
    if (!checkChar(L'(', "WordBeginWith")) return nullptr;
    const int position = readInt();
    if (!checkChar(L',', "WordBeginWith")) return nullptr;
    std::wstring text;
    if (readString(text) == -1 || text.empty()) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "WordBeginWith")) return nullptr;
    return std::make_unique<CNormalizationConditionWordBeginWith>(position, splitList(text));
}

ConditionPtr CNormalizationRuleParser::parseWordEndWith() {
    if (!checkChar(L'(', "WordEndWith")) return nullptr;
    const int position = readInt();
    if (!checkChar(L',', "WordEndWith")) return nullptr;
    std::wstring text;
    if (readString(text) == -1 || text.empty()) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "WordEndWith")) return nullptr;
    return std::make_unique<CNormalizationConditionWordEndWith>(position, splitList(text));
}

ConditionPtr CNormalizationRuleParser::parseMatchRegexp() {
    int from = 0, to = 0;
    if (!readRange(from, to, "end pos should be larger than start pos")) return nullptr;
    std::wstring text;
    if (readString(text) == -1 || text.empty()) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "MatchRegexp")) return nullptr;
    // The lookup has to come before text is moved into the condition on the next line.
    const CompiledPatterns::Pattern& compiled = patterns_.get(text);
    return std::make_unique<CNormalizationConditionMatchRegexp>(from, to, std::move(text), compiled);
}

// Verbs are matched exactly, including case, except for the three spellings of true. The word has
// already been consumed, and each parser called from here starts at the opening bracket, while
// parseTrue reads nothing further.
ConditionPtr CNormalizationRuleParser::parseSimpleCond(std::wstring_view verb) {
    using namespace std::string_view_literals;
    if (verb == L"true"sv || verb == L"TRUE"sv || verb == L"True"sv) return parseTrue();
    if (verb == L"WordLen"sv) return parseWordLen();
    if (verb == L"WordLenGreaterThan"sv) return parseWordLenGreaterThan();
    if (verb == L"WordLenLessThan"sv) return parseWordLenLessThan();
    if (verb == L"MatchWord"sv) return parseMatchWord();
    if (verb == L"MatchChar"sv) return parseMatchChar();
    if (verb == L"WordBeginWith"sv) return parseWordBeginWith();
    if (verb == L"WordEndWith"sv) return parseWordEndWith();
    if (verb == L"MatchRegexp"sv) return parseMatchRegexp();
    // The view is not null-terminated, so it is copied into a string that lives until the call
    // returns.
    printError("unknown verb \"%ls\"", std::wstring(verb).c_str());
    return nullptr;
}

// Reads one operand: a bracketed condition, a negation, a simple condition or the word "end". True
// with a null out means "end", so callers must test both the result and the pointer.
bool CNormalizationRuleParser::parseSubCond(ConditionPtr& out) {
    out.reset();
    const DepthGuard guard(depth_);
    // Brackets and negations recurse through parseSubCond, so this limit bounds the stack used by
    // a rule line.
    if (depth_ > kMaxConditionDepth) {
        printError("condition nested too deeply");
        return false;
    }
    skipBlanks();
    const wchar_t c = atEnd() ? L'\0' : peek();
    if (!atEnd() && c == L'(') {
        ++column;
        ConditionPtr inner;
        // parseCond stops at ")" or ":" without consuming it. The checkChar that follows therefore
        // also rejects a bracket closed by a colon.
        if (!parseCond(inner) || !inner) return false;  // a bracketed "end" fails silently
        if (!checkChar(L')', "bracket")) return false;
        out = std::move(inner);
        return true;
    }
    if (!atEnd() && c == L'!') {
        ++column;
        ConditionPtr operand;
        if (!parseSubCond(operand) || !operand) return false;
        out = std::make_unique<CNormalizationConditionNot>(std::move(operand));
        return true;
    }
    // parseCond handles these characters itself before it asks for an operand, so they turn up
    // here only after a "!", as in "!)".
    if (!atEnd() && (c == L'&' || c == L'|' || c == L':' || c == L')')) return false;
    const std::wstring_view word = readWordView();
    if (word == std::wstring_view(L"end")) return true;
    if (word.empty()) {
        printError("illegal char");
        return false;
    }
    out = parseSimpleCond(word);
    if (!out) {
        // parseSimpleCond has already reported each of its null results, so printError drops this
        // second message for the same line.
        printError("illegal condition statement");
        return false;
    }
    return true;
}

// Reads operands joined by one kind of operator up to ")" or ":", which is left for the caller.
// "A&B&C:" puts A and B into joined, keeps C pending, and becomes one And of three children. A
// line that ends without a terminator fails in parseSubCond with "illegal char".
bool CNormalizationRuleParser::parseCond(ConditionPtr& out) {
    out.reset();
    ConditionPtr pending;               // the operand read last
    std::vector<ConditionPtr> joined;   // operands before the last operator
    wchar_t op = 0;                     // the operator of this level, once one was read
    for (;;) {
        skipBlanks();
        const wchar_t c = atEnd() ? L'\0' : peek();
        if (!atEnd() && (c == L')' || c == L':')) {
            // Reached for an empty condition, and for "A&:", where the operator has already taken
            // the only operand.
            if (!pending) {
                printError("Condition statement not complete");
                return false;
            }
            if (op == 0) {
                out = std::move(pending);
            } else {
                joined.push_back(std::move(pending));
                if (op == L'&')
                    out = std::make_unique<CNormalizationConditionAnd>(std::move(joined));
                else
                    out = std::make_unique<CNormalizationConditionOr>(std::move(joined));
            }
            return true;
        }
        // Negation takes just the next operand, so "!A&B" means (!A)&B.
        if (!atEnd() && c == L'!') {
            ++column;
            ConditionPtr operand;
            if (!parseSubCond(operand) || !operand) return false;
            pending = std::make_unique<CNormalizationConditionNot>(std::move(operand));
            continue;
        }
        if (!atEnd() && (c == L'&' || c == L'|')) {
            ++column;
            // A null pending means the operator has no left operand, as in "&A" or "A&&B".
            // Different operators cannot share a level: "A&B|C" is rejected, while "(A&B)|C" is
            // accepted because the bracket is read by a nested call.
            if (!pending || (op != 0 && op != c)) {
                printError(c == L'&' ? "illegal &" : "illegal |");
                return false;
            }
            op = c;
            // Moving the operand out leaves pending null, which is how the next pass notices a
            // missing right operand.
            joined.push_back(std::move(pending));
            continue;
        }
        ConditionPtr operand;
        if (!parseSubCond(operand)) return false;
        if (!operand) return true;  // "end": no condition, whatever was read before it is dropped
        pending = std::move(operand);
    }
}

}  // namespace vyn::tts::Putonghua::NNormalization
