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

const std::wstring kBlanks = L" \t\u3000";

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; }
bool isLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::string narrow(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

enum Keyword {
    kWordLen, kWordLenGreaterThan, kWordLenLessThan, kMatchWord, kMatchChar, kPOS, kPOSEnd, kWordEnd,
    kWordBeginWith, kWordEndWith, kMatchBOS, kMatchEOS, kLastPunc, kNextPunc, kRealEnd, kPrecedeVerb,
    kSucceedVerb, kPrecedeNoun, kSucceedNoun,
};

struct KeywordEntry {
    const wchar_t* name;
    Keyword kind;
};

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

void CPolyphoneRuleParser::printError(const char* format, ...) {
    if (lineNumber == lastErrorLine) return;
    lastErrorLine = lineNumber;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fprintf(stderr, " at col %d, in line %d \n", static_cast<int>(position), static_cast<int>(lineNumber));
}

int CPolyphoneRuleParser::parseFile(std::wistream& in, RuleMap& charRules, RuleMap& wordRules,
                                    const std::vector<std::string>& inventory) {
    lastErrorLine = static_cast<size_t>(-1);
    lineNumber = 0;
    bool open = false;
    int type = 0;
    std::wstring head;
    std::vector<TPolyphoneRule> pending;
    while (std::getline(in, line, in.widen('\n'))) {
        ++lineNumber;
        vyn::str::trim(line, L" \t\u3000\n\r");
        position = 0;
        if (line.empty() || line[0] == L';') continue;
        if (!open) {
            const int t = checkForBegin(head);
            if (t == 0) continue;
            if ((t == kCharRule && charRules.count(head)) || (t == kWordRule && wordRules.count(head)))
                printError("duplicate rule (type %d) for %s", t, narrow(head).c_str());
            open = true;
            type = t;
            pending.clear();
            continue;
        }
        TPolyphoneRule rule;
        rule.type = type;
        parseRule(rule, inventory);
        if (rule.condition) {
            pending.push_back(std::move(rule));
        } else if (rule.type != 0) {  // "end": the first section with a head keeps it
            RuleMap& table = type == kCharRule ? charRules : wordRules;
            table.emplace(head, std::move(pending));
            pending.clear();
            open = false;
        }
    }
    lastErrorLine = static_cast<size_t>(-1);
    return 0;
}

int CPolyphoneRuleParser::checkForBegin(std::wstring& head) {
    std::wstring word;
    readWord(word);
    if (word != L"begin") {
        printError("\"begin\" expected ");
        return 0;
    }
    readWord(word);
    int type = 0;
    if (word == L"char") {
        type = kCharRule;
    } else if (word == L"word") {
        type = kWordRule;
    } else {
        printError("\"char\" or \"word\" expected ");
        return 0;
    }
    std::wstring text;
    if (readString(text) < 0) {
        printError("illegal string");
        return 0;
    }
    head = text;
    return type;
}

void CPolyphoneRuleParser::parseRule(TPolyphoneRule& rule, const std::vector<std::string>& inventory) {
    auto drop = [&rule] {
        rule.condition.reset();
        rule.type = 0;
    };
    ConditionPtr condition;
    if (!parseCond(condition)) return drop();
    if (!condition) return;  // "end"
    rule.condition = std::move(condition);
    if (!checkChar(L':', "")) return drop();
    if (!readPinyin(rule.pinyin, inventory)) return drop();
    if (rule.pinyin.empty()) {
        printError("illegal pinyin");
        return drop();
    }
    if (checkChar(L'/', nullptr) && !readPinyin(rule.alternative, inventory)) return drop();
}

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
            if ((mode != 0 && mode != want) || !pending) {
                printError("%s", message);
                return false;
            }
            mode = want;
            children.push_back(std::move(pending));
            continue;
        }
        ConditionPtr operand;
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
    if (c == L'&' || c == L'|' || c == L':' || c == L')') return false;
    std::wstring word;
    readWord(word);
    if (word == L"end") {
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

ConditionPtr CPolyphoneRuleParser::parseSimpleCond(const std::wstring& keyword) {
    skipBlanks();
    for (const KeywordEntry& k : kKeywords) {
        if (keyword != k.name) continue;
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
    printError("unknown verb \"%s\"", narrow(keyword).c_str());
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
    c->minimum = kind == kWordLenLessThan ? 0 : n;
    c->maximum = kind == kWordLenGreaterThan ? -1 : n;
    return c;
}

ConditionPtr CPolyphoneRuleParser::parseRange(int kind) {
    if (!checkChar(L'(', "")) return nullptr;
    const int from = readInt();
    if (!checkChar(L',', "")) return nullptr;
    const int to = readInt();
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
    if (!readList(items, kind != kPOS)) return nullptr;
    if (!checkChar(L')', "")) return nullptr;
    if (kind == kPOS) {
        auto c = std::make_unique<CPolyphoneConditionMatchPOS>();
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
    auto set = [offset](auto c) {
        c->offset = offset;
        return ConditionPtr(std::move(c));
    };
    switch (kind) {
        case kRealEnd: return set(std::make_unique<CPolyphoneConditionRealEnd>());
        case kPrecedeVerb: return set(std::make_unique<CPolyphoneConditionPrecedeVerb>());
        case kSucceedVerb: return set(std::make_unique<CPolyphoneConditionSucceedVerb>());
        case kPrecedeNoun: return set(std::make_unique<CPolyphoneConditionPrecedeNoun>());
        default: return set(std::make_unique<CPolyphoneConditionSucceedNoun>());
    }
}

bool CPolyphoneRuleParser::readPinyin(std::vector<core_type::syllable>& out, const std::vector<std::string>& inventory) {
    for (;;) {
        skipBlanks();
        while (position < line.size() && line[position] != L'\0' && std::wcschr(L" \t\n\v\f\r-", line[position]))
            ++position;
        const size_t start = position;
        if (isLetter(peek())) {
            while (isLetter(peek())) ++position;
            if (isDigit(peek())) ++position;
        } else if (peek() == L'_') {
            ++position;
            while (isLetter(peek())) ++position;
        }
        if (position == start) return true;
        const wchar_t last = line[position - 1];
        if (!isDigit(last) || last == L'0' || last > L'6') {
            const std::string token = narrow(line.substr(start, position - start));
            position = start;
            printError("tone digit expected in \"%s\"", token.c_str());
            return false;
        }
        // The token is ASCII (letters, '_', the tone digit): narrowed character by character.
        const size_t end = position - 1;
        std::string text(end - start, '\0');
        for (size_t k = start; k < end; ++k) text[k - start] = static_cast<char>(line[k]);
        const auto it = std::find(inventory.begin(), inventory.end(), text);
        if (it == inventory.end()) {
            const std::string token = narrow(line.substr(start, position - start));
            position = start;
            printError("unknown pinyin \"%s\"", token.c_str());
            return false;
        }
        core_type::syllable syl;
        syl.pinyin = static_cast<uint16_t>(it - inventory.begin());
        syl.tone = static_cast<uint8_t>(last - L'0');
        out.push_back(std::move(syl));
    }
}

int CPolyphoneRuleParser::readWord(std::wstring& word) {
    word.clear();
    const size_t start = position;
    skipBlanks();
    while (isLetter(peek())) word += line[position++];
    return static_cast<int>(position - start);
}

int CPolyphoneRuleParser::readString(std::wstring& text) {
    text.clear();
    const size_t start = position;
    skipBlanks();
    if (peek() != L'"') return -1;
    const size_t close = line.find(L'"', position + 1);
    if (close == std::wstring::npos) return -1;
    text = line.substr(position + 1, close - position - 1);
    position = close + 1;
    return static_cast<int>(position - start);
}

bool CPolyphoneRuleParser::readList(std::vector<std::wstring>& items, bool nonEmpty) {
    std::wstring text;
    if (readString(text) < 0 || (nonEmpty && text.empty())) {
        printError("illegal string");
        return false;
    }
    items.clear();
    size_t i = 0;
    for (;;) {
        const size_t comma = text.find(L',', i);
        std::wstring item = text.substr(i, comma == std::wstring::npos ? std::wstring::npos : comma - i);
        items.push_back(vyn::str::trim(item, kBlanks));
        if (comma == std::wstring::npos || comma + 1 == text.size()) break;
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
        return INT_MIN;
    }
    long long value = 0;
    while (isDigit(peek())) {
        value = value * 10 + (line[position] - L'0');
        ++position;
        if (value > static_cast<long long>(INT_MAX) + 1) {
            printError("integer out of range");
            intFailed = true;
            while (isDigit(peek())) ++position;
            return INT_MIN;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) {
        printError("integer out of range");
        intFailed = true;
        return INT_MIN;
    }
    return static_cast<int>(value);
}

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
