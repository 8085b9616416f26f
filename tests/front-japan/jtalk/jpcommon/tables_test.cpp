/*
 * Checks the label tables as plain data, without building a label: their row counts, the row order
 * that a first-match scan of the mora table depends on, and that the names given out by the name
 * tables have a row in the matching code table. The mora keys are also held against the
 * pronunciation pass's own kana table, so a key added, dropped or moved in one of them has to be
 * changed in the other too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "front-japan/jtalk/jpcommon/label_tables.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon_tables.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation_table.h"

namespace {

template <typename Row>
std::size_t count(jpcommon::Table<Row> t) {
    return t.count;
}

// The first UTF-8 character of `text`.
std::string_view firstCharacter(std::string_view text) {
    // The first byte is read unchecked, so `text` must not be empty. Where char is signed, a lead
    // byte would compare as negative without the cast.
    const auto lead = static_cast<unsigned char>(text[0]);
    // グヮ starts with byte 0xE3, so 3 of its 6 bytes come back: グ.
    return text.substr(0, lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1);
}

TEST(JtalkLabelTables, RowCounts) {
    EXPECT_EQ(count(jpcommon::posCodes()), 33u);
    EXPECT_EQ(count(jpcommon::ctypeCodes()), 12u);
    EXPECT_EQ(count(jpcommon::cformCodes()), 8u);
    EXPECT_EQ(count(jpcommon::moraRows()), 162u);
    EXPECT_EQ(count(jpcommon::posNames()), 72u);
    EXPECT_EQ(count(jpcommon::ctypeNames()), 58u);
    EXPECT_EQ(count(jpcommon::cformNames()), 28u);
    EXPECT_EQ(count(jpcommon::devoicedVowels()), 5u);
}

TEST(JtalkLabelTables, MoraTableIsThePronunciationKeysAndFourMore) {
    // The pronunciation pass's katakana keys in their order, plus ヮ, ヶ, グヮ and クヮ.
    const std::set<std::string_view> extra = {"ヮ", "ヶ", "グヮ", "クヮ"};
    std::vector<std::string_view> rest;
    for (const jpcommon::MoraRow& row : jpcommon::moraRows())
        if (!extra.count(row.text)) rest.push_back(row.text);
    // Has to stop the test on a mismatch, since the loop below uses positions in `rest` as indexes
    // into kKanaTable.
    ASSERT_EQ(rest.size(), njd::kKatakanaRowCount);
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i], njd::kKanaTable[i].key) << i;

    // A first match is the longest: a two-character key stands before its first character alone.
    std::set<std::string_view> seen;
    for (const jpcommon::MoraRow& row : jpcommon::moraRows()) {
        const std::string_view text = row.text;
        const std::string_view first = firstCharacter(text);
        if (first.size() < text.size()) {
            // With グ ahead of グヮ, a first-match scan would stop at グ and leave ヮ over.
            EXPECT_FALSE(seen.count(first)) << text << " after " << first;
        }
        seen.insert(text);
        EXPECT_NE(row.phone1, nullptr);
    }
}

TEST(JtalkLabelTables, EveryLabelLevelNameHasACode) {
    auto hasCode = [](jpcommon::Table<jpcommon::WordCode> codes, std::string_view name) {
        for (const jpcommon::WordCode& c : codes)
            if (name == c.name) return true;
        return false;
    };
    for (const jpcommon::PosRow& row : jpcommon::posNames()) EXPECT_TRUE(hasCode(jpcommon::posCodes(), row.name)) << row.name;
    for (const jpcommon::NameRow& row : jpcommon::ctypeNames())
        EXPECT_TRUE(hasCode(jpcommon::ctypeCodes(), row.name)) << row.name;
    for (const jpcommon::NameRow& row : jpcommon::cformNames())
        EXPECT_TRUE(hasCode(jpcommon::cformCodes(), row.name)) << row.name;
    // Keys are unique, so the first match is the only one.
    std::set<std::string> posKeys;
    // insert() reports false for a key already there; the commas keep the four parts apart, so
    // "a","bc" and "ab","c" differ.
    for (const jpcommon::PosRow& row : jpcommon::posNames())
        EXPECT_TRUE(posKeys.insert(std::string(row.keys[0]) + "," + row.keys[1] + "," + row.keys[2] + "," + row.keys[3])
                        .second);
    EXPECT_STREQ(jpcommon::posCodes().begin()->name, "その他");
    EXPECT_STREQ(jpcommon::ctypeCodes().begin()->code, "xx");
}

}  // namespace
