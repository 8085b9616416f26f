// The plain UTF-8 decoder gives what the iconv road (vyn::str::mbstowcs, eUTF8) gives: the same code
// points, ended at the same place by a zero or by the first sequence that is not well-formed, and the
// same leading byte-order mark removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/tn/engine/cmn/str.h"
#include "front/tn/engine/cmn/str_utf8.h"

namespace {

using vyn::str::widenUtf8;

std::wstring throughIconv(const std::string& bytes) { return vyn::str::mbstowcs(bytes, vyn::str::eUTF8); }

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
};

TEST(WidenUtf8, TableOfValidAndInvalidInput) {
    const std::vector<Utf8Case> cases = {
        {"empty", "", L""},
        {"ascii", "ab c", L"ab c"},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", L"\u00E9\u4E2D\U0001F600"},
        {"lowest and highest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         L"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", L"\uD7FF\uE000"},
        {"leading byte-order mark removed", "\xEF\xBB\xBFok", L"ok"},
        {"only the first mark removed", "\xEF\xBB\xBF\xEF\xBB\xBFok", L"\uFEFFok"},
        {"reversed mark removed", "\xEF\xBF\xBEok", L"ok"},
        {"a later mark kept", "a\xEF\xBB\xBF", L"a\uFEFF"},
        {"zero ends the text", std::string("ab\0cd", 5), L"ab"},
        {"zero behind a mark", std::string("\xEF\xBB\xBF\0x", 5), L""},
        {"overlong two bytes", "a\xC0\x80z", L"a"},
        {"overlong C1", "a\xC1\xBFz", L"a"},
        {"overlong three bytes", "a\xE0\x9F\xBFz", L"a"},
        {"overlong four bytes", "a\xF0\x8F\xBF\xBFz", L"a"},
        {"surrogate", "a\xED\xA0\x80z", L"a"},
        {"above U+10FFFF", "a\xF4\x90\x80\x80z", L"a"},
        {"lead F5", "a\xF5\x80\x80\x80z", L"a"},
        {"lead FF", "a\xFFz", L"a"},
        {"stray continuation", "a\x80z", L"a"},
        {"missing continuation", "a\xE4\xB8z", L"a"},
        {"continuation missing in the last place", "a\xF0\x9F\x98z", L"a"},
        {"cut short at the end", "a\xE4\xB8", L"a"},
        {"invalid first", "\xC3", L""},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widenUtf8(c.bytes), c.wide);
        EXPECT_EQ(throughIconv(c.bytes), c.wide);
    }
}

// ASCII is read eight bytes at a time: a zero, a stray byte or a sequence at every place of a long
// ASCII run ends or interrupts it where it stands.
TEST(WidenUtf8, AgreesWithIconvAtEveryPlaceOfAnAsciiRun) {
    const std::string run = "abcdefghijklmnopqrstuvwxyz0123";
    for (const std::string& inset : {std::string(1, '\0'), std::string("\x80"), std::string("\xC3\xA9"),
                                     std::string("\xE4\xB8\xAD"), std::string("\xF0\x9F\x98\x80"), std::string("\xE4\xB8")}) {
        for (size_t at = 0; at <= run.size(); ++at) {
            std::string bytes = run;
            bytes.insert(at, inset);
            SCOPED_TRACE(testing::Message() << "inset of " << inset.size() << " bytes at " << at);
            EXPECT_EQ(widenUtf8(bytes), throughIconv(bytes));
            EXPECT_EQ(widenUtf8(bytes.substr(0, at + inset.size())), throughIconv(bytes.substr(0, at + inset.size())));
        }
    }
    EXPECT_EQ(widenUtf8(run + run), std::wstring(L"abcdefghijklmnopqrstuvwxyz0123abcdefghijklmnopqrstuvwxyz0123"));
}

// Every string of up to two bytes, and three-byte (and, behind a four-byte lead, four-byte) strings
// made of the bytes where the decoder's ranges begin and end, each behind and before an ASCII letter.
TEST(WidenUtf8, AgreesWithIconvOverEverySequenceBoundary) {
    const std::vector<int> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                    0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<int> leads = edges;
    for (int b = 0xC2; b <= 0xF7; ++b) leads.push_back(b);
    size_t compared = 0;
    const auto agree = [&](const std::string& s) {
        ++compared;
        for (const std::string& t : {s, "x" + s, s + "y"}) {
            if (widenUtf8(t) != throughIconv(t)) {
                std::string hex;
                for (const unsigned char ch : t) hex += " " + std::to_string(ch);
                ADD_FAILURE() << "bytes" << hex;
                return false;
            }
        }
        return true;
    };
    for (int a = 0; a < 256; ++a) {
        if (!agree(std::string(1, static_cast<char>(a)))) return;
        for (int b = 0; b < 256; ++b)
            if (!agree({static_cast<char>(a), static_cast<char>(b)})) return;
    }
    for (const int a : leads)
        for (const int b : edges)
            for (const int c : edges) {
                if (!agree({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)})) return;
                if (a < 0xF0) continue;
                for (const int d : edges)
                    if (!agree({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)}))
                        return;
            }
    EXPECT_GT(compared, 150000u);
}

}  // namespace
