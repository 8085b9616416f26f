// Readings of the built Mandarin voice, read back from its labels, on sentences that show the classes
// of misses found against the reading teacher on held-out text.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "front/interface/interface.h"
#include "label_syllables.h"

namespace {

const std::string kFront = std::string(TTS_VOICES_DIR) + "/mandarin.front";

std::string readings(text_analyzer& analyser, const std::string& text) {
    std::string out;
    for (const std::string& s : tts::readings::readings_of(analyser, text).syllables) out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST(BuiltMandarinReadings, SentencesOfEachClassOfMisses) {
    if (!std::ifstream(kFront).good()) GTEST_SKIP() << "the built Mandarin voice is missing: " << kFront;
    text_analyzer analyser(kFront.c_str(), nullptr);
    ASSERT_TRUE(analyser.ok());
    struct Case {
        const char* text;
        const char* syllables;  // a run of the readings
    };
    const Case cases[] = {
        // 一 before the neutral 个 changes as before its tone 4
        {"请在此输入一个名字。", "ru4 yi2 ge5 ming2"},
        {"创建一个新的宏。", "jian4 yi2 ge5 xin1"},
        // 你好|奇 is cut 你|好奇
        {"你好奇吗？", "ni3 hao4 qi2 ma5"},
        // characters whose dictionary default is not the reading the text uses (听 yin3, 比 bi1, 离 chi1)
        {"请听一下。", "qing3 ting1"},
        {"如果选择的单元格区域比剪贴板中的单元格区域宽。", "yu4 bi6 jian3"},
        {"离开这里。", "li2 kai1"},
    };
    for (const Case& k : cases) {
        const std::string got = " " + readings(analyser, k.text) + " ";
        EXPECT_NE(got.find(" " + std::string(k.syllables) + " "), std::string::npos) << k.text << ":" << got;
    }
}

// The hand-checked table of 为 by its role: the copula and "as" wei2, "for" and "because" wei4.
TEST(BuiltMandarinReadings, WeiByItsRole) {
    if (!std::ifstream(kFront).good()) GTEST_SKIP() << "the built Mandarin voice is missing: " << kFront;
    text_analyzer analyser(kFront.c_str(), nullptr);
    ASSERT_TRUE(analyser.ok());
    std::ifstream table(std::string(TTS_ZH_READINGS_DIR) + "/wei_readings.tsv");
    ASSERT_TRUE(table.good());
    std::string line;
    int rows = 0, n = 0;
    while (std::getline(table, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) {
            ADD_FAILURE() << "wei_readings.tsv line " << n << ": not three fields";
            continue;
        }
        const std::string text = line.substr(0, a), run = line.substr(a + 1, b - a - 1);
        const std::string got = " " + readings(analyser, text) + " ";
        EXPECT_NE(got.find(" " + run + " "), std::string::npos)
            << "line " << n << " " << text << " (" << line.substr(b + 1) << "):" << got;
        ++rows;
    }
    EXPECT_GE(rows, 20);
}

}  // namespace
