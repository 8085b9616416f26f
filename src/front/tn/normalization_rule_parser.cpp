// The upper half of the normalisation rule parser: whole texts, named expressions, sections, rule lines.
#include "front/tn/normalization_rule_parser.h"

#include <algorithm>

#include "front/tn/engine/cmn/str.h"
#include "front/tn/rule_lines.h"

namespace vyn::tts::Putonghua::NNormalization {

namespace {

// Built once on first use. Carriage return is in the set so that lines ending in CR LF compare
// like any others.
const std::wstring& lineBlanks() {
    static const std::wstring blanks = std::wstring(L" \t\n\r") + static_cast<wchar_t>(0x3000);
    return blanks;
}

// Expects a line already trimmed by readLine, so blank lines are empty here and indented comments
// start at the first character.
bool isSkipped(const std::wstring& line) { return line.empty() || line.compare(0, 2, L"//") == 0; }

}  // namespace

std::wstring CNormalizationRuleParser::getRealRegexp(std::wstring_view text, const NamedPatterns& definitions) {
    return expandPatternReferences(text, definitions);
}

bool CNormalizationRuleParser::readLine(std::wistream& in) {
    // The two buffers take turns, so that reading a line allocates only when it is the longest yet.
    if (!readRuleLine(in, spareLine_)) return false;
    // Each line read is counted, skipped ones included, so messages give 1-based line numbers. The
    // change of number also lets printError speak again.
    ++lineNumber;
    vyn::str::trim(spareLine_, lineBlanks());
    line.swap(spareLine_);
    column = 0;
    return true;
}

// Returns 3 for an interpret section, 4 for a format section and 0 after an error. In a format
// header column is left behind the name, where parseFile goes on to read the pattern.
int CNormalizationRuleParser::checkForBegin(std::wstring& name) {
    using namespace std::string_view_literals;
    if (readWordView() != L"begin"sv) {
        printError("\"begin\" expected ");
        return 0;
    }
    const std::wstring_view word = readWordView();
    int kind = 0;
    if (word == L"interpret"sv) {
        kind = 3;
    } else if (word == L"format"sv) {
        kind = 4;
    } else {
        printError("\"interpret\" or \"format\" expected ");
        return 0;
    }
    readWord(name);
    return kind;
}

// parseFile ignores the return value and looks only at rule.condition. That is set as the last
// step, so a line that fails halfway looks the same as "end" and never yields a partly filled
// rule.
bool CNormalizationRuleParser::parseRule(TNormalizationRule& rule) {
    ConditionPtr condition;
    if (!parseCond(condition)) return false;
    if (!condition) return true;  // the end line of a section
    if (!checkChar(L':', "rule")) return false;
    readString(rule.result);  // an unquoted result may run to the end of the line
    if (rule.result.empty()) {
        printError("illegal format");
        return false;
    }
    skipBlanks();
    // An unquoted result runs to the next blank, so "a/b" is all result, while "a /b" gives result
    // "a" and alternative "b".
    if (!atEnd() && peek() == L'/') {
        ++column;
        readString(rule.alternative);
    }
    rule.condition = std::move(condition);
    return true;
}

// Adds to the two maps without clearing them, so sections from an earlier call remain and count
// when duplicates are looked for.
int CNormalizationRuleParser::parseFile(std::wistream& in, InterpretRuleMap& interpretRules,
                                        FormatRuleMap& formatRules) {
    lineNumber = 0;
    // No line has the number -1, so the first error is printed whichever line it occurs on.
    lastErrorLine = -1;
    depth_ = 0;

    // Definitions: NAME "pattern", continued by "pattern" lines. The first definition of a name stands.
    NamedPatterns definitions;
    bool pending = false;
    std::wstring pendingName;
    std::vector<std::wstring> pendingPatterns;
    // A definition is stored only when the next one or a "begin" line shows that no continuation
    // can follow. The clear makes the moved-from vector usable again.
    const auto storePending = [&] {
        if (pending) definitions.emplace(pendingName, std::move(pendingPatterns));
        pending = false;
        pendingPatterns.clear();
    };

    bool haveHeaderLine = false;
    while (readLine(in)) {
        if (isSkipped(line)) continue;
        size_t nameEnd = 0, textStart = 0;
        if (matchDefinitionLine(line, nameEnd, textStart)) {
            // Storing the previous definition first lets the new pattern refer to it. The new name
            // is not yet in definitions, so a pattern cannot refer to itself.
            storePending();
            pendingName.assign(line, 0, nameEnd);
            pendingPatterns.push_back(getRealRegexp(std::wstring_view(line).substr(textStart), definitions));
            pending = true;
            continue;
        }
        if (pending && matchContinuationLine(line)) {
            pendingPatterns.push_back(getRealRegexp(std::wstring_view(line).substr(1), definitions));
            continue;
        }
        if (line.compare(0, 5, L"begin") == 0) {
            storePending();
        } else {
            // The unfinished definition is discarded and the definitions end here. The section
            // loop then reads this same line as a header and rejects it without a second message.
            printError("illegal string in regular expression rule %ls", line.c_str());
            pending = false;
            pendingPatterns.clear();
        }
        haveHeaderLine = true;
        break;
    }
    if (!haveHeaderLine) {
        lastErrorLine = -1;
        return 0;
    }

    // Sections. The line that ended the definitions is read first, as a header.
    bool inside = false;
    bool skipped = false;
    int kind = 0;
    std::wstring name;
    std::wstring pattern;
    std::vector<TNormalizationRule> rules;
    // In this loop `continue` jumps to the readLine in the loop condition, so each `continue`
    // below moves on to the next line.
    do {
        if (isSkipped(line)) continue;
        if (!inside) {
            std::wstring sectionName;
            const int k = checkForBegin(sectionName);
            if (k == 0) continue;
            kind = k;
            name = std::move(sectionName);
            rules.clear();
            skipped = false;
            if (kind == 3) {
                if (interpretRules.count(name)) {
                    printError("duplicate interpret rule for %ls", name.c_str());
                    // The first section of a name stands. A skipped section is still parsed to its
                    // end, so its rule lines are not mistaken for headers and their errors are
                    // reported.
                    skipped = true;
                }
            } else {
                std::wstring raw;
                if (readString(raw) == -1) {
                    printError("illegal string in format rule %ls", name.c_str());
                    skipped = true;
                } else {
                    pattern = getRealRegexp(raw, definitions);
                    // A format name may have several sections, kept in the order read, as long as
                    // their patterns differ. The comparison uses the pattern after its references
                    // are expanded.
                    const auto it = formatRules.find(name);
                    if (it != formatRules.end() &&
                        std::any_of(it->second.begin(), it->second.end(),
                                    [&](const TNormalizationRuleWithName& s) { return s.pattern == pattern; })) {
                        printError("duplicate format rule for %ls : %ls", name.c_str(), pattern.c_str());
                        skipped = true;
                    }
                }
            }
            inside = true;
            continue;
        }
        TNormalizationRule rule;
        rule.kind = kind;
        parseRule(rule);
        // Null for both "end" and a failed line. Rules read before a failed line are kept, and the
        // lines after it are then tried as headers.
        if (rule.condition) {
            if (!skipped) rules.push_back(std::move(rule));
            continue;
        }
        // "end", or a line that failed: the section ends here.
        if (!skipped) {
            if (kind == 3) {
                interpretRules.emplace(name, std::move(rules));
            } else {
                TNormalizationRuleWithName section;
                // The compiled form must be made before the next line moves pattern away.
                section.wholeMatch = patterns_.get(L"^" + pattern + L"$");
                section.pattern = std::move(pattern);
                section.rules = std::move(rules);
                formatRules[name].push_back(std::move(section));
            }
        }
        rules.clear();
        pattern.clear();
        inside = false;
    } while (readLine(in));

    // A section still open at the end is dropped.
    lastErrorLine = -1;
    return 0;
}

}  // namespace vyn::tts::Putonghua::NNormalization
