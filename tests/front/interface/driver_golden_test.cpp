// Whole requests through the text analyser, compared with the label files in golden/: plain
// Mandarin, numbers, SSML break, prosody, w and say-as, Mandarin with English words, an English
// voice. After a deliberate change of the labels, TTS_UPDATE_GOLDEN=1 rewrites the files; review
// the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front/interface/interface.h"
#include "sample_front_model.h"

namespace {

struct Request {
    const char* name;
    char lang;
    const char* text;
};

const Request kRequests[] = {
    {"plain_mandarin", 'c', "我们一起去银行办事。"},
    {"numbers", 'c', "一年有12个月，一月最冷。"},
    {"ssml_break", 'c', "<speak>我们一起去银行<break strength=\"strong\" time=\"300ms\"/>办事。</speak>"},
    {"ssml_prosody", 'c', "<speak><prosody rate=\"fast\">他不会说英语</prosody>，但是很好学。</speak>"},
    {"ssml_w", 'c', "<speak>这个<w>小孩儿</w>长大以后想当校长。</speak>"},
    {"ssml_say_as", 'c', "<speak>一年有<say-as interpret-as=\"number\">12</say-as>个月。</speak>"},
    {"mixed", 'c', "他们都在学习English，觉得很快乐。"},
    {"ssml_mixed", 'c', "<speak>他们都在学习<prosody rate=\"slow\">English</prosody>。</speak>"},
    {"english_voice", 'e', "Hello world. The quick brown fox jumps over the lazy dog."},
};

std::string goldenPath(const char* name) {
    return std::string(TTS_TEST_DATA_DIR) + "/front/interface/golden/" + name + ".labels";
}

std::string joined(const std::vector<std::string>& labels) {
    std::string out;
    for (const auto& l : labels) out += l + "\n";
    return out;
}

TEST(DriverGolden, RequestsGiveTheirLabelFiles) {
    const std::vector<char> model = sample_model::frontModel();
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    ASSERT_TRUE(ta.ok());
    const bool update = std::getenv("TTS_UPDATE_GOLDEN") != nullptr;
    for (const Request& r : kRequests) {
        std::string text = r.text;
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, labels, r.lang, alignment, nullptr);
        const std::string got = joined(labels);
        if (update) {
            std::ofstream(goldenPath(r.name), std::ios::binary) << got;
            continue;
        }
        std::ifstream in(goldenPath(r.name), std::ios::binary);
        ASSERT_TRUE(in) << goldenPath(r.name);
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(got, want.str()) << r.name;
    }
}

}  // namespace
