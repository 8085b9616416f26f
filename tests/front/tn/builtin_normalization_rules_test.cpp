/*
 * Parses the built-in normalization text and pins its structure: no parser messages, then exact
 * counts of definitions, interpret rules and format sections. Interpret rules are grouped by type
 * and their results are looked up by name among the format rules, which the last loop checks.
 * Adding or removing a rule in the text means updating the counts here.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "front/tn/builtin_normalization_rules.h"
#include "normalize_line.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::NNormalization::CNormalizationRules;

TEST(BuiltinNormalizationRules, ParseSilentlyWithTheirStructure) {
    const std::string utf8(vyn::tts::Putonghua::builtinNormalizationRules());
    CNormalizationRules rules;
    EXPECT_EQ(tn_test::parseNormalization(vyn::str::mbstowcs(utf8, vyn::str::eUTF8), rules), "");

    // Named expressions: the lines before the first section.
    std::istringstream lines(utf8);
    std::string line;
    int definitions = 0;
    while (std::getline(lines, line) && line.rfind("begin", 0) != 0)
        if (!line.empty() && line.rfind("//", 0) != 0) ++definitions;
    EXPECT_EQ(definitions, 32);

    size_t interpretRules = 0;
    for (const auto& [type, list] : rules.interpretRules) {
        interpretRules += list.size();
        ASSERT_FALSE(list.empty()) << std::string(type.begin(), type.end());
        // With no text to satisfy a condition, only an unconditional rule holds. The assertion
        // above guards back() against an empty list.
        EXPECT_EQ(list.back().condition->evaluate({{}}, 0, 0), true);  // ends in an unconditional rule
    }
    EXPECT_EQ(rules.interpretRules.size(), 29u);
    EXPECT_EQ(interpretRules, 244u);

    size_t sections = 0, formatRules = 0, emptySections = 0;
    for (const auto& [name, list] : rules.formatRules) {
        sections += list.size();
        for (const auto& section : list) {
            formatRules += section.rules.size();
            // The one empty section is that of ignore, checked below: it matches everything and
            // has no rules.
            if (section.rules.empty()) ++emptySections;
        }
    }
    EXPECT_EQ(rules.formatRules.size(), 56u);
    EXPECT_EQ(sections, 179u);
    EXPECT_EQ(formatRules, 506u);
    EXPECT_EQ(emptySections, 1u);
    ASSERT_EQ(rules.formatRules.count(L"ignore"), 1u);
    EXPECT_EQ(rules.formatRules.at(L"ignore").front().pattern, L".*");
    EXPECT_TRUE(rules.formatRules.at(L"ignore").front().rules.empty());
    EXPECT_EQ(rules.formatRules.at(L"readOne").front().rules.size(), 155u);

    // Every interpret result names a format, except the three that keep the text.
    for (const auto& [type, list] : rules.interpretRules)
        for (const auto& rule : list)
            if (rule.result != L"str" && rule.result != L"w" && rule.result != L"m") {
                // A misspelt format name in the text would show up here.
                EXPECT_EQ(rules.formatRules.count(rule.result), 1u) << std::string(rule.result.begin(), rule.result.end());
            }
}

}  // namespace
