// Compiled regular expressions and the conversions are shared by threads without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/engine/cmn/str_encoding.h"

namespace {

TEST(TextThreads, OneRegexpManyThreads) {
    const vyn::RegExp::regexp date(L"([\uff10-\uff19]+)\u5e74([\uff10-\uff19]+)\u6708");
    ASSERT_TRUE(date.compiled());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The t leading letters shift the match, so threads expect different offsets and a
            // result leaking between them would show. For t = 2 the match starts at 2, group 1 has
            // 2 digits, and group 2 starts at 2 + 2 digits + 1 separator = 5.
            const std::wstring text = std::wstring(static_cast<size_t>(t), L'x') + L"\uff12\uff10\u5e74\uff13\u6708";
            const std::string utf8 = vyn::str::wcstombs(text, vyn::str::eUTF8);
            for (int i = 0; i < 500; ++i) {
                // Each thread writes to its own result; only the const expression and the atomic
                // counter are shared.
                vyn::RegExp::match_result r;
                if (!date.match(text.c_str(), &r) || r.substart(0) != t || r.sublength(1) != 2 || r.substart(2) != t + 3)
                    ++failures;
                if (vyn::str::mbstowcs(utf8, vyn::str::eUTF8) != text) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
