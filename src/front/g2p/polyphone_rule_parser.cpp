/*
 * Turns the text of a polyphone rule table into condition trees and pinyin readings, stored in two
 * maps keyed by section head. parseFile and parseText prepare a pinyin lookup and feed the input
 * line by line to parseLine, which opens a section, gathers its rules and stores them at "end".
 * Within a line, a recursive descent runs from parseRule through parseCond and parseSubCond to a
 * parser for the keyword's form of arguments. These methods share line and position, so they must
 * be called in the order of the text. A rule line that fails to parse is dropped and reading goes
 * on.
 */
#include "front/g2p/polyphone_rule_parser.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "front/tn/engine/cmn/str.h"

namespace vyn::tts::Putonghua::NPolyphone {

namespace {

// U+3000 is the full-width space of Chinese text and is accepted like an ordinary blank.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; }
bool isLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::string narrow(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

// parseSimpleCond sends the last five to parseOffset through its default case. A new keyword
// therefore needs a case there unless it takes a lone offset, and in that case it needs one in
// parseOffset.
enum Keyword {
    kWordLen, kWordLenGreaterThan, kWordLenLessThan, kMatchWord, kMatchChar, kPOS, kPOSEnd, kWordEnd,
    kWordBeginWith, kWordEndWith, kMatchBOS, kMatchEOS, kLastPunc, kNextPunc, kRealEnd, kPrecedeVerb,
    kSucceedVerb, kPrecedeNoun, kSucceedNoun,
};

struct KeywordEntry {
    std::wstring_view name;
    Keyword kind;
};

// Names are compared whole and with case, so WordLen is not mistaken for the beginning of
// WordLenLessThan and the order of entries does not matter.
constexpr KeywordEntry kKeywords[] = {
    {L"WordLen", kWordLen}, {L"WordLenGreaterThan", kWordLenGreaterThan}, {L"WordLenLessThan", kWordLenLessThan},
    {L"MatchWord", kMatchWord}, {L"MatchChar", kMatchChar}, {L"POS", kPOS}, {L"POSEnd", kPOSEnd},
    {L"WordEnd", kWordEnd}, {L"WordBeginWith", kWordBeginWith}, {L"WordEndWith", kWordEndWith},
    {L"MatchBOS", kMatchBOS}, {L"MatchEOS", kMatchEOS}, {L"LastPunc", kLastPunc}, {L"NextPunc", kNextPunc},
    {L"RealEnd", kRealEnd}, {L"PrecedeVerb", kPrecedeVerb}, {L"SucceedVerb", kSucceedVerb},
    {L"PrecedeNoun", kPrecedeNoun}, {L"SucceedNoun", kSucceedNoun},
};

// Combines the chain of operands of one level.
ConditionPtr combine(int mode, std::vector<ConditionPtr>& children) {
    // Mode 1 is "&" and mode 2 is "|". parseCond calls this once an operator has been seen, so
    // there are at least two children.
    if (mode == 1) {
        auto c = std::make_unique<CPolyphoneConditionAnd>();
        c->children = std::move(children);
        return c;
    }
    auto c = std::make_unique<CPolyphoneConditionOr>();
    c->children = std::move(children);
    return c;
}

}  // namespace

// Prints at most one message per line, since callers further up often meet the same failure again.
// The column is position at the time of the call, so a caller that wants to point at the start of
// a token sets position back first.
void CPolyphoneRuleParser::printError(const char* format, ...) {
    if (lineNumber == lastErrorLine) return;
    lastErrorLine = lineNumber;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fprintf(stderr, " at col %d, in line %d \n", static_cast<int>(position), static_cast<int>(lineNumber));
}

namespace {

bool isLineBlank(wchar_t c) { return isBlank(c) || c == L'\n' || c == L'\r'; }

// The line without the blanks and line ends around it.
std::wstring_view trimmedLine(std::wstring_view s) {
    size_t first = 0, last = s.size();
    while (first < last && isLineBlank(s[first])) ++first;
    while (last > first && isLineBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace

void CPolyphoneRuleParser::start(const std::vector<std::string>& inventory) {
    // No line has this number, so the first error is not taken for a repeat.
    lastErrorLine = static_cast<size_t>(-1);
    lineNumber = 0;
    // Counting sort of the inventory by first byte, stable; empty texts match no token.
    pinyinStart.fill(0);
    // Counts go one slot above their byte, so that after the running sum the entries beginning
    // with byte b lie from pinyinStart[b] up to pinyinStart[b + 1]. For the inventory "ba", "a",
    // "bo" the order becomes 1, 0, 2: "a" has slot 0 and "b" has slots 1 and 2.
    for (const std::string& p : inventory)
        if (!p.empty()) ++pinyinStart[static_cast<unsigned char>(p[0]) + 1];
    for (size_t b = 1; b < pinyinStart.size(); ++b) pinyinStart[b] += pinyinStart[b - 1];
    pinyinOrder.assign(pinyinStart.back(), 0);
    // Separate write cursors, because pinyinStart has to keep the range starts for pinyinIndex.
    std::array<uint32_t, 256> next{};
    for (size_t b = 0; b < next.size(); ++b) next[b] = pinyinStart[b];
    for (size_t i = 0; i < inventory.size(); ++i)
        if (!inventory[i].empty()) pinyinOrder[next[static_cast<unsigned char>(inventory[i][0])]++] = static_cast<uint32_t>(i);
}

// Searches the slots of the first byte and returns an index into inventory, or -1. The inventory
// must be the one given to start(), as the slots hold its indexes. Of equal texts the earliest is
// found.
int CPolyphoneRuleParser::pinyinIndex(std::string_view text, const std::vector<std::string>& inventory) const {
    if (text.empty()) return -1;
    const auto b = static_cast<unsigned char>(text[0]);
    for (uint32_t k = pinyinStart[b]; k < pinyinStart[b + 1]; ++k)
        if (inventory[pinyinOrder[k]] == text) return static_cast<int>(pinyinOrder[k]);
    return -1;
}

int CPolyphoneRuleParser::parseFile(std::wistream& in, RuleMap& charRules, RuleMap& wordRules,
                                    const std::vector<std::string>& inventory) {
    start(inventory);
    // Lives across lines: rules gather here and reach a map when "end" is read, not before.
    Section section;
    std::wstring raw;
    while (std::getline(in, raw, in.widen('\n'))) {
        ++lineNumber;
        line.assign(trimmedLine(raw));
        parseLine(section, charRules, wordRules, inventory);
    }
    lastErrorLine = static_cast<size_t>(-1);
    // The result does not tell whether lines failed.
    return 0;
}

int CPolyphoneRuleParser::parseText(std::wstring_view text, RuleMap& charRules, RuleMap& wordRules,
                                    const std::vector<std::string>& inventory) {
    start(inventory);
    Section section;
    size_t at = 0;
    // As getline: every '\n' ends a line; a last line without one counts when it is not empty.
    while (at < text.size()) {
        // Without a further '\n', min replaces npos by the end of the text. For "a\nb" the pieces
        // are [0, 1) and [2, 3), and at ends as 4, past the size of 3.
        const size_t end = std::min(text.find(L'\n', at), text.size());
        ++lineNumber;
        line.assign(trimmedLine(text.substr(at, end - at)));
        parseLine(section, charRules, wordRules, inventory);
        at = end + 1;
    }
    lastErrorLine = static_cast<size_t>(-1);
    return 0;
}

void CPolyphoneRuleParser::parseLine(Section& section, RuleMap& charRules, RuleMap& wordRules,
                                     const std::vector<std::string>& inventory) {
    position = 0;
    // The line is already trimmed, so a comment may be indented; it may also stand inside a
    // section.
    if (line.empty() || line[0] == L';') return;
    if (!section.open) {
        const int t = checkForBegin(section.head);
        if (t == 0) return;
        // A repeated head is reported, yet its section is opened as usual. Otherwise its rule
        // lines would be read as failed begin lines.
        if ((t == kCharRule && charRules.count(section.head)) || (t == kWordRule && wordRules.count(section.head)))
            printError("duplicate rule (type %d) for %s", t, narrow(section.head).c_str());
        section.open = true;
        section.type = t;
        section.pending.clear();
        return;
    }
    TPolyphoneRule rule;
    rule.type = section.type;
    parseRule(rule, inventory);
    // parseRule has three outcomes: a condition means a complete rule, no condition with the type
    // kept means "end", and type 0 means a dropped line, after which the section stays open.
    if (rule.condition) {
        section.pending.push_back(std::move(rule));
    } else if (rule.type != 0) {  // "end": the first section with a head keeps it
        RuleMap& table = section.type == kCharRule ? charRules : wordRules;
        // When the head is already present, emplace leaves the table as it is and may or may not
        // have taken pending, so pending is cleared explicitly.
        table.emplace(section.head, std::move(section.pending));
        section.pending.clear();
        section.open = false;
    }
}

// Reads begin, then char or word, then the quoted head, and returns the rule type, or 0 after
// reporting. head is assigned last, so a failed line leaves it unchanged.
int CPolyphoneRuleParser::checkForBegin(std::wstring& head) {
    std::wstring_view word = readWord();
    if (word != std::wstring_view(L"begin")) {
        printError("\"begin\" expected ");
        return 0;
    }
    word = readWord();
    int type = 0;
    if (word == std::wstring_view(L"char")) {
        type = kCharRule;
    } else if (word == std::wstring_view(L"word")) {
        type = kWordRule;
    } else {
        printError("\"char\" or \"word\" expected ");
        return 0;
    }
    std::wstring_view text;
    if (readString(text) < 0) {
        printError("illegal string");
        return 0;
    }
    head.assign(text);
    return type;
}

void CPolyphoneRuleParser::parseRule(TPolyphoneRule& rule, const std::vector<std::string>& inventory) {
    // Type 0 sets a failed line apart from "end", which also comes back without a condition.
    auto drop = [&rule] {
        rule.condition.reset();
        rule.type = 0;
    };
    ConditionPtr condition;
    if (!parseCond(condition)) return drop();
    if (!condition) return;  // "end"
    // From here on the rule looks complete to parseLine, so a failure has to go through drop() to
    // take the condition out again.
    rule.condition = std::move(condition);
    if (!checkChar(L':', "")) return drop();
    if (!readPinyin(rule.pinyin, inventory)) return drop();
    if (rule.pinyin.empty()) {
        printError("illegal pinyin");
        return drop();
    }
    // The slash is optional, hence the silent probe. Without an alternative, a false condition
    // lets the next rule of the section be tried.
    if (checkChar(L'/', nullptr) && !readPinyin(rule.alternative, inventory)) return drop();
}

// Reads one level of operands up to ":" or ")", which is left for the caller to check. pending
// holds the latest operand, and an operator moves it to children: for A & B & C : the children
// grow to A, B, and C joins at the colon, giving one And of three. True with a null result means
// "end".
bool CPolyphoneRuleParser::parseCond(ConditionPtr& result) {
    int mode = 0;  // 0 none, 1 "&", 2 "|"
    std::vector<ConditionPtr> children;
    ConditionPtr pending;
    for (;;) {
        skipBlanks();
        const wchar_t c = peek();
        if (c == L':' || c == L')') {
            if (!pending) {
                printError("Condition statement not complete");
                return false;
            }
            if (mode == 0) {
                result = std::move(pending);
            } else {
                children.push_back(std::move(pending));
                result = combine(mode, children);
            }
            return true;
        }
        if (c == L'&' || c == L'|') {
            const int want = c == L'&' ? 1 : 2;
            const char* message = c == L'&' ? "illegal &" : "illegal |";
            ++position;
            // A level takes one kind of operator: A & B | C is rejected, while (A & B) | C passes
            // because the parentheses open a level of their own. An operator without an operand
            // before it fails here too.
            if ((mode != 0 && mode != want) || !pending) {
                printError("%s", message);
                return false;
            }
            mode = want;
            children.push_back(std::move(pending));
            continue;
        }
        ConditionPtr operand;
        // "!" binds to the single operand after it, so !A & B becomes And(Not A, B). A second "!"
        // directly after it is handled by parseSubCond.
        const bool negate = c == L'!';
        if (negate) ++position;
        if (!parseSubCond(operand)) return false;
        if (!operand) {
            if (negate) return false;  // "end" right after "!"
            result.reset();            // "end" at the place of an operand closes the section
            return true;
        }
        // An operand with no operator before it replaces the pending one.
        pending = negate ? std::make_unique<CPolyphoneConditionNot>(std::move(operand)) : std::move(operand);
    }
}

// Reads one operand: a group in parentheses, a negation or a keyword with its arguments. True with
// a null result stands for "end", which the group and the negation refuse because they need a real
// operand.
bool CPolyphoneRuleParser::parseSubCond(ConditionPtr& result) {
    skipBlanks();
    const wchar_t c = peek();
    if (c == L'(') {
        ++position;
        ConditionPtr inner;
        if (!parseCond(inner) || !inner) return false;
        if (!checkChar(L')', "")) return false;
        result = std::move(inner);
        return true;
    }
    if (c == L'!') {
        ++position;
        ConditionPtr inner;
        if (!parseSubCond(inner) || !inner) return false;
        result = std::make_unique<CPolyphoneConditionNot>(std::move(inner));
        return true;
    }
    // parseCond deals with these characters itself before calling, so they turn up here after a
    // "!", where an operand is required.
    if (c == L'&' || c == L'|' || c == L':' || c == L')') return false;
    const std::wstring_view word = readWord();
    if (word == std::wstring_view(L"end")) {
        result.reset();
        return true;
    }
    if (word.empty()) {
        printError("illegal char");
        return false;
    }
    result = parseSimpleCond(word);
    return result != nullptr;
}

ConditionPtr CPolyphoneRuleParser::parseSimpleCond(std::wstring_view keyword) {
    skipBlanks();
    for (const KeywordEntry& k : kKeywords) {
        if (keyword != k.name) continue;
        // Cleared for each condition; readInt sets it, and it is checked once the arguments have
        // been read.
        intFailed = false;
        ConditionPtr c;
        switch (k.kind) {
            case kWordLen:
            case kWordLenGreaterThan:
            case kWordLenLessThan: c = parseWordLen(k.kind); break;
            case kMatchWord:
            case kMatchChar:
            case kMatchBOS:
            case kMatchEOS: c = parseRange(k.kind); break;
            case kPOS:
            case kWordBeginWith:
            case kWordEndWith: c = parseOffsetList(k.kind); break;
            case kPOSEnd:
            case kWordEnd: c = parseList(k.kind); break;
            case kLastPunc:
            case kNextPunc: c = parsePunc(k.kind); break;
            default: c = parseOffset(k.kind); break;
        }
        // An integer that could not be read was reported; the rule is not kept with a made-up value.
        if (intFailed) c.reset();
        return c;
    }
    printError("unknown verb \"%s\"", narrow(std::wstring(keyword)).c_str());
    return nullptr;
}

ConditionPtr CPolyphoneRuleParser::parseWordLen(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    const int offset = readInt();
    if (!checkChar(L',', "")) return nullptr;
    const int n = readInt();
    if (!checkChar(L')', "")) return nullptr;
    auto c = std::make_unique<CPolyphoneConditionWordLen>();
    c->offset = offset;
    // The limits are inclusive when evaluated: n = 3 gives 3..3 for WordLen, 3 and up for
    // WordLenGreaterThan, and 0..3 for WordLenLessThan.
    c->minimum = kind == kWordLenLessThan ? 0 : n;
    c->maximum = kind == kWordLenGreaterThan ? -1 : n;
    return c;
}

ConditionPtr CPolyphoneRuleParser::parseRange(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    const int from = readInt();
    if (!checkChar(L',', "")) return nullptr;
    const int to = readInt();
    // A from that could not be read is INT_MIN and passes this test; parseSimpleCond then discards
    // the condition because of intFailed.
    if (to < from) {
        printError("end pos shoule be larger than start pos");
        return nullptr;
    }
    if (kind == kMatchBOS || kind == kMatchEOS) {
        if (!checkChar(L')', "")) return nullptr;
        if (kind == kMatchBOS) {
            auto c = std::make_unique<CPolyphoneConditionMatchBOS>();
            c->from = from;
            c->to = to;
            return c;
        }
        auto c = std::make_unique<CPolyphoneConditionMatchEOS>();
        c->from = from;
        c->to = to;
        return c;
    }
    if (!checkChar(L',', "")) return nullptr;
    if (kind == kMatchChar) {
        // A set of single characters that is not split, so a comma in it is one of the characters
        // looked for.
        std::wstring chars;
        if (readString(chars) < 0 || chars.empty()) {
            printError("illegal string");
            return nullptr;
        }
        if (!checkChar(L')', "")) return nullptr;
        auto c = std::make_unique<CPolyphoneConditionMatchChar>();
        c->from = from;
        c->to = to;
        c->chars = std::move(chars);
        return c;
    }
    std::vector<std::wstring> words;
    // Split at commas, unlike the characters above. An empty string is accepted and gives one
    // empty item.
    if (!readList(words, false)) return nullptr;
    if (!checkChar(L')', "")) return nullptr;
    auto c = std::make_unique<CPolyphoneConditionMatchWord>();
    c->from = from;
    c->to = to;
    c->words = std::move(words);
    return c;
}

ConditionPtr CPolyphoneRuleParser::parseOffsetList(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    const int offset = readInt();
    if (!checkChar(L',', "")) return nullptr;
    std::vector<std::wstring> items;
    // The affix keywords refuse an empty string, which would turn into an empty affix that matches
    // any word.
    if (!readList(items, kind != kPOS)) return nullptr;
    if (!checkChar(L')', "")) return nullptr;
    if (kind == kPOS) {
        auto c = std::make_unique<CPolyphoneConditionMatchPOS>();
        // The tag is tested at a single position, so the window begins and ends there.
        c->from = c->to = offset;
        c->tags = std::move(items);
        return c;
    }
    if (kind == kWordBeginWith) {
        auto c = std::make_unique<CPolyphoneConditionWordBeginWith>();
        c->offset = offset;
        c->affixes = std::move(items);
        return c;
    }
    auto c = std::make_unique<CPolyphoneConditionWordEndWith>();
    c->offset = offset;
    c->affixes = std::move(items);
    return c;
}

// These forms take no offset; the end of the stretch is found from the word under decision at
// evaluation.
ConditionPtr CPolyphoneRuleParser::parseList(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    std::vector<std::wstring> items;
    if (!readList(items, false)) return nullptr;
    if (!checkChar(L')', "")) return nullptr;
    if (kind == kPOSEnd) {
        auto c = std::make_unique<CPolyphoneConditionPOSEnd>();
        c->tags = std::move(items);
        return c;
    }
    auto c = std::make_unique<CPolyphoneConditionWordEnd>();
    c->words = std::move(items);
    return c;
}

ConditionPtr CPolyphoneRuleParser::parsePunc(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    std::wstring text;
    // The text is kept whole and not split, so a comma can itself be the mark.
    if (readString(text) < 0 || text.empty()) {
        printError("illegal string");
        return nullptr;
    }
    if (!checkChar(L')', "")) return nullptr;
    if (kind == kLastPunc) {
        auto c = std::make_unique<CPolyphoneConditionLastPunc>();
        c->punctuation = std::move(text);
        return c;
    }
    auto c = std::make_unique<CPolyphoneConditionNextPunc>();
    c->punctuation = std::move(text);
    return c;
}

ConditionPtr CPolyphoneRuleParser::parseOffset(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    const int offset = readInt();
    if (!checkChar(L')', "")) return nullptr;
    // The offset has to be set while the concrete type is known, since ConditionPtr points to a
    // const base without that field.
    auto set = [offset](auto c) {
        c->offset = offset;
        return ConditionPtr(std::move(c));
    };
    switch (kind) {
        case kRealEnd: return set(std::make_unique<CPolyphoneConditionRealEnd>());
        case kPrecedeVerb: return set(std::make_unique<CPolyphoneConditionPrecedeVerb>());
        case kSucceedVerb: return set(std::make_unique<CPolyphoneConditionSucceedVerb>());
        case kPrecedeNoun: return set(std::make_unique<CPolyphoneConditionPrecedeNoun>());
        // kSucceedNoun, the one kind left among those that reach this function.
        default: return set(std::make_unique<CPolyphoneConditionSucceedNoun>());
    }
}

// Appends syllables until something that cannot begin a token, such as "/" or the end of the line.
// That is success even when nothing was read; parseRule itself refuses an empty main reading. On
// failure, out may still hold the syllables before the bad one.
bool CPolyphoneRuleParser::readPinyin(std::vector<core_type::syllable>& out, const std::vector<std::string>& inventory) {
    for (;;) {
        skipBlanks();
        // wcschr also finds the terminating zero of its list, so a zero character in the line has
        // to be excluded first. The hyphen is a separator: ni3-hao3 gives two syllables.
        while (position < line.size() && line[position] != L'\0' && std::wcschr(L" \t\n\v\f\r-", line[position]))
            ++position;
        const size_t start = position;
        // A token takes at most one digit, which ends it, so ni3hao3 splits into two syllables
        // without a separator.
        if (isLetter(peek())) {
            while (isLetter(peek())) ++position;
            if (isDigit(peek())) ++position;
        } else if (peek() == L'_') {
            ++position;
            while (isLetter(peek())) ++position;
        }
        if (position == start) return true;
        const wchar_t last = line[position - 1];
        // Tones run from 1 to 6. A token beginning with "_" takes no digit and therefore fails
        // here.
        if (!isDigit(last) || last == L'0' || last > L'6') {
            const std::string token = narrow(line.substr(start, position - start));
            position = start;
            printError("tone digit expected in \"%s\"", token.c_str());
            return false;
        }
        // The token is ASCII letters and the tone digit: narrowed character by character.
        const size_t end = position - 1;
        // Up to 16 letters are narrowed without an allocation. No terminator is written, because
        // the view passed on carries the length.
        char small[16];
        std::string large;
        const size_t length = end - start;
        char* text = small;
        if (length > sizeof small) {
            large.resize(length);
            text = large.data();
        }
        for (size_t k = start; k < end; ++k) text[k - start] = static_cast<char>(line[k]);
        // For ni3 the text looked up is ni, without the digit, and 3 becomes the tone.
        const int index = pinyinIndex(std::string_view(text, length), inventory);
        if (index < 0) {
            const std::string token = narrow(line.substr(start, position - start));
            position = start;
            printError("unknown pinyin \"%s\"", token.c_str());
            return false;
        }
        core_type::syllable syl;
        // The index is narrowed to 16 bits, so the inventory may hold at most 65536 entries.
        syl.pinyin = static_cast<uint16_t>(index);
        syl.tone = static_cast<uint8_t>(last - L'0');
        out.push_back(std::move(syl));
    }
}

// Takes a run of ASCII letters, possibly empty. The view points into line and is valid until line
// is next assigned.
std::wstring_view CPolyphoneRuleParser::readWord() {
    skipBlanks();
    const size_t start = position;
    while (isLetter(peek())) ++position;
    return std::wstring_view(line).substr(start, position - start);
}

int CPolyphoneRuleParser::readString(std::wstring& text) {
    std::wstring_view view;
    const int n = readString(view);
    text.assign(view);
    return n;
}

// Returns the number of characters consumed, counting leading blanks and both quotes, or -1. For
// one blank followed by "ab" that is 5. An empty string is a success, so callers that refuse it
// test the text as well. There is no escape: the next quote closes the string.
int CPolyphoneRuleParser::readString(std::wstring_view& text) {
    text = {};
    const size_t start = position;
    skipBlanks();
    if (peek() != L'"') return -1;
    const size_t close = line.find(L'"', position + 1);
    if (close == std::wstring::npos) return -1;
    text = std::wstring_view(line).substr(position + 1, close - position - 1);
    position = close + 1;
    return static_cast<int>(position - start);
}

bool CPolyphoneRuleParser::readList(std::vector<std::wstring>& items, bool nonEmpty) {
    std::wstring_view text;
    if (readString(text) < 0 || (nonEmpty && text.empty())) {
        printError("illegal string");
        return false;
    }
    items.clear();
    items.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), L',')) + 1);
    size_t i = 0;
    for (;;) {
        const size_t comma = text.find(L',', i);
        std::wstring_view item = text.substr(i, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - i);
        while (!item.empty() && isBlank(item.front())) item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back())) item.remove_suffix(1);
        items.emplace_back(item);
        // A comma at the very end adds no item, but two in a row add an empty one: "n, v," gives n
        // and v, while "a,,b" gives a, an empty text and b.
        if (comma == std::wstring_view::npos || comma + 1 == text.size()) break;
        i = comma + 1;
    }
    return true;
}

int CPolyphoneRuleParser::readInt() {
    skipBlanks();
    bool negative = false;
    if (peek() == L'-') {
        negative = true;
        ++position;
    }
    if (!isDigit(peek())) {
        printError("illegal integer");
        intFailed = true;
        // INT_MIN can also be read as a proper value, so intFailed, not the result, tells a
        // failure.
        return INT_MIN;
    }
    long long value = 0;
    while (isDigit(peek())) {
        value = value * 10 + (line[position] - L'0');
        ++position;
        // Tested at each digit, so value cannot overflow however long the number is. INT_MAX + 1
        // is let through because it is valid after a minus sign.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            printError("integer out of range");
            intFailed = true;
            while (isDigit(peek())) ++position;
            return INT_MIN;
        }
    }
    if (negative) value = -value;
    // Catches 2147483648 without a minus sign, which passes the loop but does not fit an int.
    if (value > INT_MAX) {
        printError("integer out of range");
        intFailed = true;
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Skips blanks and consumes the expected character if it is next. A null report makes this a
// silent probe; a non-null one turns the message on, and its text is not printed. After a mismatch
// the blanks stay skipped.
bool CPolyphoneRuleParser::checkChar(wchar_t expected, const char* report) {
    skipBlanks();
    if (position < line.size() && line[position] == expected) {
        ++position;
        return true;
    }
    if (report) printError("%c expected", static_cast<char>(expected));
    return false;
}

void CPolyphoneRuleParser::skipBlanks() {
    while (position < line.size() && isBlank(line[position])) ++position;
}

}  // namespace vyn::tts::Putonghua::NPolyphone
