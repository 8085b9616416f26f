// Long and hostile inputs finish in time that grows with their length and in bounded memory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "normalize_line.h"

#if defined(__SANITIZE_ADDRESS__)
#define TN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TN_TEST_ASAN 1
#endif
#endif

namespace {

// The address sanitizer keeps freed memory in quarantine; the bound holds for ordinary builds.
#ifdef TN_TEST_ASAN
constexpr long kMaxGrowthKb = 4L * 1024 * 1024;
#else
constexpr long kMaxGrowthKb = 512L * 1024;
#endif

long maxResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// News-like text with numbers, dates, times, money and units, of about `bytes` bytes of UTF-8.
std::wstring mixedText(size_t bytes) {
    const wchar_t* const parts[] = {
        L"据报道，", L"截至2019/10/31，", L"本市共有1,234,567人参加了活动，", L"比去年增长12.5%。",
        L"会议于14:30开始，", L"票价为￥120，", L"咨询电话010-12345678，", L"气温-5℃～3℃，",
        L"他花了2小时跑完42.195km，", L"比分3:2，", L"该车型售价25.8万元，", L"2008年北京奥运会",
        L"第3季度营收达到$1.2亿，", L"拨打12345反映问题，", L"约3/4的受访者表示满意，", L"G123次列车于8:05发车，",
        L"请访问www.example.com了解详情。", L"今天天气很好，我们一起去公园散步吧。", L"每公斤价格为3.5元，"};
    std::wstring text;
    size_t size = 0;
    for (unsigned state = 1; size < bytes;) {
        state = state * 1103515245u + 12345u;
        const std::wstring part = parts[(state >> 16) % (sizeof parts / sizeof parts[0])];
        text += part;
        size += vyn::str::wcstombs(part, vyn::str::eUTF8).size();
    }
    return text;
}

TEST(LongInput, DigitRunIsReadDigitByDigit) {
    const std::wstring digits(100000, L'7');
    const auto pieces = tn_test::readPieces(digits);
    std::wstring spoken;
    for (const auto& p : pieces) spoken += p.type.empty() ? p.text : p.reading;
    EXPECT_EQ(spoken, std::wstring(100000, L'七'));
}

TEST(LongInput, MixedTextOfOneMegabyte) {
    const long before = maxResidentKb();
    const std::wstring text = mixedText(1 << 20);
    const auto pieces = tn_test::readPieces(text);
    std::wstring joined;
    size_t typed = 0;
    for (const auto& p : pieces) {
        joined += p.text;
        if (!p.type.empty()) ++typed;
    }
    EXPECT_EQ(joined, tn_test::fold(text));
    EXPECT_GT(typed, 10000u);
    EXPECT_LT(maxResidentKb() - before, kMaxGrowthKb);
}

TEST(LongInput, RunsNoRuleClassifies) {
    // Every prefix of such a run is tried; the work stays linear in the length of the text.
    for (const wchar_t* unit : {L"§", L"1.", L"a-"}) {
        std::wstring text;
        while (text.size() < 20000) text += unit;
        const auto pieces = tn_test::readPieces(text);
        std::wstring joined;
        for (const auto& p : pieces) joined += p.text;
        EXPECT_EQ(joined, tn_test::fold(text));
    }
}

}  // namespace
