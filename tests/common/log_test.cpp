#include "common/log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, SourcePathStartsAtSrc) {
    EXPECT_STREQ(tts::log::sourcePath("/home/x/ttsengine/src/wrapper/tts_wrapper.cpp"), "src/wrapper/tts_wrapper.cpp");
    EXPECT_STREQ(tts::log::sourcePath("/a/mysrc/src/b.cpp"), "src/b.cpp");
    EXPECT_STREQ(tts::log::sourcePath("other.cpp"), "other.cpp");
}

TEST(Log, ProgressLineHasColouredPrefixAndVerboseNeedsLevelFour) {
    testing::internal::CaptureStdout();
    tts::log::progress("/x/src/a/b.cpp", "fn", 12, "value %d", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\033[1;32msrc/a/b.cpp\033[0m,\033[1;31mfn()\033[0m,\033[1;33m12\033[0m: value 3\n");

    const int saved = sg_log_level;
    testing::internal::CaptureStdout();
    sg_log_level = 3;
    tts::log::verbose("/x/src/a/b.cpp", "fn", 12, "quiet");
    sg_log_level = 4;
    tts::log::verbose("/x/src/a/b.cpp", "fn", 13, "loud %s", "yes");
    sg_log_level = saved;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "src/a/b.cpp,fn(),13:loud yes\n");
}

}  // namespace
