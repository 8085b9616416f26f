/*
 * Checks how log lines are built and when they are printed. The first tests call the formatting
 * functions directly and compare whole strings. The LogLevel tests set the global sg_log_level and
 * capture the standard streams, so they use a fixture that puts the level back.
 */
#include "common/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the host's level whatever a test sets.
class LogLevel : public testing::Test {
protected:
    void TearDown() override { sg_log_level = saved_; }

private:
    // Read when the fixture is constructed; GoogleTest builds a new one for each test, before its
    // body changes the level.
    int saved_ = sg_log_level;
};

TEST(Log, SourcePathStartsAtSrc) {
    EXPECT_STREQ(tts::log::sourcePath("/home/x/ttsengine/src/wrapper/tts_wrapper.cpp"), "src/wrapper/tts_wrapper.cpp");
    // The directory must be named exactly src: the end of mysrc does not count. A path without one
    // is returned whole.
    EXPECT_STREQ(tts::log::sourcePath("/a/mysrc/src/b.cpp"), "src/b.cpp");
    EXPECT_STREQ(tts::log::sourcePath("other.cpp"), "other.cpp");
}

TEST(Log, ProgressPrefixIsColouredOnlyForATerminal) {
    EXPECT_EQ(tts::log::progressLine("/x/src/a/b.cpp", "fn", 12, "value 3", true),
              "\033[1;32msrc/a/b.cpp\033[0m,\033[1;31mfn()\033[0m,\033[1;33m12\033[0m: value 3\n");
    EXPECT_EQ(tts::log::progressLine("/x/src/a/b.cpp", "fn", 12, "value 3", false), "src/a/b.cpp,fn(),12: value 3\n");
}

TEST(Log, LongMessagesAndPathsAreNotCut) {
    const std::string path = "/x/src/" + std::string(2000, 'p') + ".cpp";
    const std::string message(5000, 'm');
    const std::string line = tts::log::progressLine(path.c_str(), "fn", 1, message, false);
    // substr(3) drops the leading "/x/". The lengths of 2000 and 5000 would expose a fixed-size
    // line buffer.
    EXPECT_EQ(line, path.substr(3) + ",fn(),1: " + message + "\n");
}

TEST_F(LogLevel, LinesGoToStandardErrorAndNotToStandardOutput) {
    // Level 0 is enough for progress lines to appear.
    sg_log_level = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    tts::log::progress("/x/src/a/b.cpp", "fn", 12, "value %d", 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The test's standard error is a file, not a terminal: no colour codes.
    EXPECT_EQ(err, "src/a/b.cpp,fn(),12: value 3\n");
}

TEST_F(LogLevel, LevelSelectsTheLinesPrinted) {
    struct Case {
        int level;
        const char* expected;
    };
    // Progress lines need level 0 or more. Verbose lines are still absent at 3 and appear at 4,
    // with no space after the colon.
    const Case cases[] = {
        {-1, ""},
        {0, "src/a/b.cpp,fn(),1: p\n"},
        {3, "src/a/b.cpp,fn(),1: p\n"},
        {4, "src/a/b.cpp,fn(),1: p\nsrc/a/b.cpp,fn(),2:v yes\n"},
    };
    for (const Case& c : cases) {
        sg_log_level = c.level;
        // Capturing anew for each level keeps one case's lines out of the next comparison.
        testing::internal::CaptureStderr();
        tts::log::progress("/x/src/a/b.cpp", "fn", 1, "p");
        tts::log::verbose("/x/src/a/b.cpp", "fn", 2, "v %s", "yes");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << "level " << c.level;
    }
}

}  // namespace
