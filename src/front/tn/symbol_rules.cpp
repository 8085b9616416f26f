/*
 * Turns the line-oriented rule text into two tables, named patterns and blocks of entries, and
 * serves lookups from them. A small state machine in parse gathers one definition or block at a
 * time and stores it once a later line, or the end of the text, shows that it is complete.
 * References and entry names are resolved as their line is read, so a definition has to come
 * before its use. During initialize one pattern cache serves both the entries and the named
 * patterns, which lets them share compiled expressions.
 */
#include "front/tn/symbol_rules.h"

#include <sstream>

#include "front/tn/engine/cmn/cmn_textfile.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/rule_lines.h"

namespace vyn::tts::Putonghua::NSymbol {

namespace {

// What the parser has just read.
enum State { kStart = 0, kDefinition = 2, kContinuation = 3, kBlockStart = 4, kEntry = 5, kBlockEnd = 6 };

// Blanks cut from the ends of a line; U+3000 is the ideographic space, which Chinese text may
// contain.
const std::wstring& lineBlanks() {
    static const std::wstring blanks = std::wstring(L" \t\n\r") + static_cast<wchar_t>(0x3000);
    return blanks;
}

std::wstring stripQuotes(std::wstring s) { return vyn::str::trim(s, L"\""); }

// The i-th name of the list for i below count, then an empty name.
std::vector<std::wstring> splitFormats(const std::wstring& list, size_t count) {
    std::vector<std::wstring> formats;
    formats.reserve(count + 1);
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        // Past the end means the list is used up, while pos equal to the size is still one empty
        // name after a trailing comma. With "a,b" and count 3, pos goes 0, 2, 4; 4 exceeds the
        // size 3, so the third name is empty, and the closing one makes four.
        if (pos > list.size()) {
            formats.emplace_back();
            continue;
        }
        const size_t comma = list.find(L',', pos);
        if (comma == std::wstring::npos) {
            formats.push_back(list.substr(pos));
            pos = list.size() + 1;
        } else {
            formats.push_back(list.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }
    formats.emplace_back();
    return formats;
}

// Builds an entry from the definition as it stands now. An undefined name is accepted: count stays
// 0 and the closing uncompiled pattern is the only one, so detectFormat leaves the entry at once.
TSymbolDetectRule makeRule(const NamedPatterns& named, const std::wstring& definition, std::wstring type,
                           const std::wstring& formatList, CompiledPatterns& compiled) {
    TSymbolDetectRule rule;
    const auto it = named.find(definition);
    if (it != named.end()) {
        const std::vector<CompiledPatterns::Pattern>& patterns = compiled.getAll(it->second);
        rule.count = patterns.size();
        rule.patterns.reserve(rule.count + 1);
        rule.patterns.assign(patterns.begin(), patterns.end());
    }
    rule.patterns.push_back(compiled.notCompiled());
    rule.type = std::move(type);
    rule.formats = splitFormats(formatList, rule.count);
    return rule;
}

}  // namespace

CSymbolDetectRules::~CSymbolDetectRules() { clear(); }

bool CSymbolDetectRules::initialize(std::wistream& in) {
    clear();
    CompiledPatterns compiled;
    const bool ok = parse(in, named_, blocks_, compiled);
    // Runs even after a failed parse, so that the definitions stored before the bad line can still
    // be looked up by getRegexp.
    compileNamed(compiled);
    return ok;
}

bool CSymbolDetectRules::initialize(const wchar_t* path) {
    std::wstring text;
    // An unreadable file returns before clear is reached, so the blocks loaded earlier survive.
    if (!vyn::cmn::readTextFile(path, text)) return false;
    std::wistringstream in(text);
    return initialize(in);
}

bool CSymbolDetectRules::clear() {
    blocks_.clear();
    return true;
}

void CSymbolDetectRules::compileNamed(CompiledPatterns& compiled) {
    for (const auto& [name, patterns] : named_) {
        // A name compiled by an earlier initialize is skipped, just as parse keeps the first
        // definition of a name; this keeps both maps in agreement.
        if (compiledNamed_.count(name)) continue;
        compiledNamed_[name] = compiled.getAll(patterns);
    }
}

const std::vector<TSymbolDetectRule>& CSymbolDetectRules::getRules(const std::wstring& name) const {
    // Static, because the caller receives a reference that has to outlive this call.
    static const std::vector<TSymbolDetectRule> none;
    const auto it = blocks_.find(name);
    return it == blocks_.end() ? none : it->second;
}

const vyn::cmn::CRegexp& CSymbolDetectRules::getRegexp(const std::wstring& name, size_t index) const {
    static const vyn::cmn::CRegexp notCompiled;
    const auto it = compiledNamed_.find(name);
    if (it == compiledNamed_.end() || index >= it->second.size()) return notCompiled;
    return *it->second[index];
}

std::vector<vyn::cmn::CRegexp> CSymbolDetectRules::getRegexps(const std::wstring& name) const {
    const auto it = compiledNamed_.find(name);
    if (it == compiledNamed_.end()) return {};
    std::vector<vyn::cmn::CRegexp> out;
    out.reserve(it->second.size());
    for (const CompiledPatterns::Pattern& p : it->second) out.push_back(*p);
    return out;
}

std::wstring CSymbolDetectRules::getRealRegexp(std::wstring_view text, const NamedPatterns& named) {
    return expandPatternReferences(text, named);
}

bool CSymbolDetectRules::parse(std::wistream& in, NamedPatterns& named, RuleBlocks& blocks) {
    // This cache ends with the call; the entries stay valid because they hold shared pointers to
    // their patterns.
    CompiledPatterns compiled;
    return parse(in, named, blocks, compiled);
}

bool CSymbolDetectRules::parse(std::wistream& in, NamedPatterns& named, RuleBlocks& blocks,
                               CompiledPatterns& compiled) {
    State state = kStart;
    std::wstring pendingName;
    std::vector<std::wstring> pendingPatterns;
    std::vector<TSymbolDetectRule> pendingRules;
    const auto storeDefinition = [&] {
        // emplace leaves a name already present unchanged, so the first definition wins. The clear
        // then gives a known empty list whether or not the patterns were moved out.
        named.emplace(pendingName, std::move(pendingPatterns));
        pendingPatterns.clear();
    };
    const auto storeBlock = [&] {
        blocks.emplace(pendingName, std::move(pendingRules));
        pendingRules.clear();
    };

    std::wstring line;
    std::wstring field[3];  // of an entry line
    while (readRuleLine(in, line)) {
        vyn::str::trim(line, lineBlanks());
        // Blank and comment lines leave the state alone, so a definition may continue after them.
        if (line.empty() || line.compare(0, 2, L"//") == 0) continue;
        const bool inBlock = state == kBlockStart || state == kEntry;
        const bool inDefinition = state == kDefinition || state == kContinuation;
        size_t nameEnd = 0, textStart = 0;
        // The order of these tests matters. Inside a block no line is tried as a definition, so a
        // name followed by quoted text there is left to the block and entry tests.
        if (!inBlock && matchDefinitionLine(line, nameEnd, textStart)) {
            if (inDefinition) storeDefinition();
            pendingName.assign(line, 0, nameEnd);
            // The preceding definition was stored just above, so this pattern may refer to it. The
            // new name itself is not in the table until its last continuation line has been read.
            pendingPatterns.assign(1, getRealRegexp(std::wstring_view(line).substr(textStart), named));
            state = kDefinition;
        } else if (inDefinition && matchContinuationLine(line)) {
            pendingPatterns.push_back(getRealRegexp(std::wstring_view(line).substr(1), named));
            state = kContinuation;
        } else if (matchBlockStartLine(line, nameEnd)) {
            if (inDefinition) storeDefinition();
            pendingName.assign(line, 0, nameEnd);
            state = kBlockStart;
        } else if (matchEntryLine(line, field[0], field[1], field[2])) {
            pendingRules.push_back(makeRule(named, field[0], stripQuotes(field[1]), stripQuotes(field[2]), compiled));
            state = kEntry;
        } else if (inBlock && line[0] == L'}') {
            storeBlock();
            state = kBlockEnd;
        } else {
            // A definition or block still being gathered is discarded here, since only stored ones
            // reach the tables.
            return false;
        }
    }
    // A text may end without the line that would store what it read last: keep it.
    if (state == kDefinition || state == kContinuation) storeDefinition();
    if (state == kBlockStart || state == kEntry) storeBlock();
    return true;
}

}  // namespace vyn::tts::Putonghua::NSymbol
