/*
 * Checks how digit strings turn into spoken Chinese numbers. numberToDecimal gives place-value
 * readings, readAlgorism first deals with signs and separators, and numberToTelegram reads digit
 * by digit. All calls share one rule set that was never filled from a text, so the expected
 * readings depend on the input and the flags alone. Cases are written in ASCII and folded to full
 * width first, because half-width digits are skipped by the digit table.
 */
#include <gtest/gtest.h>

#include <string>

#include "fold.h"
#include "front/tn/do_normalization.h"

namespace {

using vyn::tts::Putonghua::CDoNormalization;
using tn_test::fold;

const vyn::tts::Putonghua::NNormalization::CNormalizationRules& noRules() {
    static const vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    return rules;
}

struct Case {
    const wchar_t* digits;  // ASCII, folded to full width
    // Bits that combine. In the decimal table 1 turns 200 into 两百, 2 turns a lone 2 into 两, 4
    // drops trailing zeros and a bare point after the number, 8 speaks leading zeros as one 零 (007
    // gives 零七), and 16 keeps the 一 of 一十.
    int flags;
    const wchar_t* reading;
};

TEST(NumberToDecimal, ReadsGroupsZerosAndTwos) {
    // Twelve integer digits are the most that are read with place values. With thirteen the digits
    // are read singly, and flag 4 then no longer trims: the .50 stays 点五零. Leading zeros are not
    // counted, so 0001234567890123 still has thirteen.
    const Case cases[] = {
        {L"", 0, L"零"}, {L"0", 0, L"零"}, {L"00", 0, L"零"}, {L"0.5", 0, L"零点五"}, {L".5", 0, L"零点五"},
        {L".", 0, L"零点"}, {L".", 4, L"零"}, {L"10", 0, L"十"}, {L"10", 16, L"一十"}, {L"12", 0, L"十二"},
        {L"110", 0, L"一百一十"}, {L"100", 0, L"一百"}, {L"10000", 0, L"一万"}, {L"100000", 0, L"十万"},
        {L"100000000", 0, L"一亿"}, {L"1000000000", 0, L"十亿"}, {L"100000000000", 0, L"一千亿"},
        {L"1001", 0, L"一千零一"}, {L"1010", 0, L"一千零一十"}, {L"10001", 0, L"一万零一"},
        {L"10010000", 0, L"一千零一万"}, {L"10001000", 0, L"一千万一千"}, {L"100000100", 0, L"一亿零一百"},
        {L"100001000", 0, L"一亿一千"},
        {L"123456789012", 0, L"一千二百三十四亿五千六百七十八万九千零一十二"},
        {L"2", 0, L"二"}, {L"2", 2, L"两"}, {L"2.5", 2, L"二点五"}, {L"22", 3, L"二十二"}, {L"200", 1, L"两百"},
        {L"2222", 1, L"两千两百二十二"}, {L"20000", 1, L"两万"}, {L"320000", 1, L"三十两万"},
        {L"200000000", 1, L"二亿"}, {L"200000000", 2, L"两亿"}, {L"2000000000", 1, L"两十亿"},
        {L"007", 0, L"七"}, {L"007", 8, L"零七"}, {L"012", 8, L"零一十二"}, {L"1.50", 4, L"一点五"},
        {L"1.50", 0, L"一点五零"}, {L"1.00", 4, L"一"}, {L"1.00", 0, L"一点零零"}, {L"5.", 4, L"五"},
        {L"5.", 0, L"五点"}, {L"1234567890123", 0, L"一二三四五六七八九零一二三"},
        {L"1234567890123.50", 4, L"一二三四五六七八九零一二三点五零"},
        {L"0001234567890123", 0, L"一二三四五六七八九零一二三"},
        // a second point reads 点 again
        {L"1.2.3", 0, L"一点二点三"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDoNormalization::numberToDecimal(noRules(), fold(c.digits).c_str(), c.flags), c.reading)
            << "digits " << std::wstring(c.digits).size() << " flags " << c.flags;
}

TEST(ReadAlgorism, CleansSeparatorsAndReadsSigns) {
    // Commas, blanks, tabs and slashes vanish, which is why 1/2 reads as twelve, while a middle
    // dot becomes a point. A lone minus leaves no digits, and an empty number reads 零, hence 负零.
    const Case cases[] = {
        {L"1,234.5", 0, L"一千二百三十四点五"}, {L"-3", 0, L"负三"}, {L"+3", 0, L"正三"},
        {L"\u00B13", 0, L"正负三"}, {L"1\u00B75", 0, L"一点五"}, {L"1\u30002", 0, L"十二"}, {L"1 2\t", 0, L"十二"},
        {L"1/2", 0, L"十二"}, {L"-", 0, L"负零"}, {L"-2", 2, L"负两"}, {L"-0.50", 4, L"负零点五"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDoNormalization::readAlgorism(noRules(), fold(c.digits), c.flags), c.reading);
    // Half-width points are unified before reading.
    EXPECT_EQ(CDoNormalization::readAlgorism(noRules(), L"\uFF11.\uFF15", 0), L"一点五");
}

TEST(NumberToTelegram, ReadsDigitByDigit) {
    EXPECT_EQ(CDoNormalization::numberToTelegram(noRules(), fold(L"1.2").c_str(), 0), L"一点二");
    // For this function flag 1 means 幺 for the digit 1, not 两 as in the decimal reading. Empty
    // input gives empty output here, where numberToDecimal gives 零.
    EXPECT_EQ(CDoNormalization::numberToTelegram(noRules(), fold(L"110").c_str(), 1), L"幺幺零");
    EXPECT_EQ(CDoNormalization::numberToTelegram(noRules(), fold(L"2").c_str(), 2), L"两");
    EXPECT_EQ(CDoNormalization::numberToTelegram(noRules(), L"", 0), L"");
}

TEST(NumberReading, CharactersOutsideTheDigitTableAreSkipped) {
    // Half-width digits, letters and characters just below and above the full-width digits.
    const std::wstring odd = L"1a\uFF0F\uFF1A\uFF11\uFF10\u0000";
    EXPECT_EQ(CDoNormalization::numberToTelegram(noRules(), odd.c_str(), 0), L"一零");
    // Skipped characters do not split a number: the digits on both sides of x join to 12.
    EXPECT_EQ(CDoNormalization::numberToDecimal(noRules(), L"\uFF11x\uFF12", 0), L"十二");
    EXPECT_EQ(CDoNormalization::numberToDecimal(noRules(), L"\uFF0F\uFF1A", 0), L"零");
    // A null pointer reads like an empty string.
    EXPECT_EQ(CDoNormalization::numberToDecimal(noRules(), nullptr, 0), L"零");
}

}  // namespace
