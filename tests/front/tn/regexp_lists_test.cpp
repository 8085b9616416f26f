// Bracket lists of the rule patterns: each long list of a program answers for its own characters,
// whichever other lists, repetitions and groups stand before it, and a list that the character 0 cuts
// short answers for the characters before the 0 only.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "front/tn/engine/cmn/regexp.h"

namespace {

using vyn::RegExp::regexp;

struct ListCase {
    const char* name;
    std::wstring body;                   // between the brackets
    std::function<bool(wchar_t)> holds;  // the characters the list holds
};

bool within(wchar_t c, wchar_t lo, wchar_t hi) { return c >= lo && c <= hi; }

// Three long lists in one program, a short one and a group between them; list k of the program is
// tested with a text in which the other lists see characters they surely take or refuse.
TEST(RegexpLists, EveryListOfAProgramAnswersForItself) {
    const ListCase first = {"ranges overlapping, written out of order", L"x-zm-pa-fb-d0-9\u4e00-\u4e10_",
                            [](wchar_t c) {
                                return within(c, L'x', L'z') || within(c, L'm', L'p') || within(c, L'a', L'f') ||
                                       within(c, L'0', L'9') || within(c, 0x4e00, 0x4e10) || c == L'_';
                            }};
    const ListCase second = {"single characters and a range ending on one of them",
                             L"QRSTUVWXYZ\u3000\u3001\u3002A-QKLM!", [](wchar_t c) {
                                 return within(c, L'A', L'Z') || within(c, 0x3000, 0x3002) || c == L'!';
                             }};
    const ListCase third = {"a chain of ranges", L"\u4e00-\u4e20-\u4e40\u9fa0-\u9fbb", [](wchar_t c) {
                                return within(c, 0x4e00, 0x4e40) || within(c, 0x9fa0, 0x9fbb);
                            }};
    const std::wstring pattern =
        L"^[" + first.body + L"]*=[#%]?([" + second.body + L"])+=[^" + third.body + L"]=$";
    const regexp re(pattern.c_str());
    ASSERT_TRUE(re.compiled());
    const wchar_t inSecond = L'A';
    const wchar_t outOfThird = L'a';
    for (wchar_t c = 1; c < 0xA000; ++c) {
        if (c == L'=' || c == L'#' || c == L'%') continue;
        const std::wstring one = std::wstring(1, c) + L"=" + inSecond + L"=" + outOfThird + L"=";
        const std::wstring two = std::wstring(L"=") + c + L"=" + outOfThird + L"=";
        const std::wstring three = std::wstring(L"=") + inSecond + L"=" + c + L"=";
        ASSERT_EQ(re.match(one.c_str()), first.holds(c)) << first.name << " " << static_cast<int>(c);
        ASSERT_EQ(re.match(two.c_str()), second.holds(c)) << second.name << " " << static_cast<int>(c);
        ASSERT_EQ(re.match(three.c_str()), !third.holds(c)) << third.name << " " << static_cast<int>(c);
    }
}

TEST(RegexpLists, ARangeOverZeroEndsTheListThere) {
    const std::wstring pattern = std::wstring(L"^[") + static_cast<wchar_t>(-40) + L"-z]$";
    const regexp re(pattern.c_str());
    ASSERT_TRUE(re.compiled());
    for (int c = -40; c <= 'z' + 1; ++c) {
        if (c == 0) continue;
        const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
        EXPECT_EQ(re.match(text), c < 0) << c;
    }
}

}  // namespace
