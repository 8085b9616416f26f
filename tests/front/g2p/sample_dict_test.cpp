// The pipeline on a model built from real readings (tests/front/g2p/data/sample_dict.txt) with the
// built-in polyphone rules: whole sentences, segmented as the word segmenter would cut them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "front/g2p/g2p.h"
#include "front/utils/util_strings.h"
#include "g2p_test_util.h"
#include "writers/g2p_block_writer.h"

namespace {

using g2p_test::W;

// Turns the sample text into a loaded model in three steps: the lines fill a G2pBlock, the writer
// serialises it, and the model parses those bytes through a Cursor. The dictionary therefore
// passes through writer and reader, and a mismatch between the two shows up here before any
// sentence is tested.
std::unique_ptr<g2p::g2p_model> sampleModel() {
    std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/front/g2p/data/sample_dict.txt");
    EXPECT_TRUE(in) << "sample_dict.txt";
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock block;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        // Three tab-separated fields are expected: the kind, the key and the reading. Kind "c"
        // files the key under characters; any other kind files it under words.
        util::split(f, line, "\t");
        EXPECT_EQ(f.size(), 3u) << line;
        tts::tools::G2pReading r;
        EXPECT_TRUE(tts::tools::parseG2pReading(f[2], inventory, r)) << line;
        if (f[0] == "c") {
            block.chars[f[1]] = r;
        } else {
            block.words[f[1]] = r;
        }
    }
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeG2pBlock(w, block));
    const std::string bytes = w.str();
    tts::Cursor c(bytes);
    auto m = std::make_unique<g2p::g2p_model>(c, "v0.5.0");
    EXPECT_TRUE(m->ok());
    return m;
}

// "word/tag" items separated by blanks; "|" after a word sets a phrase break (level 2).
g2p::Sentence sentence(const std::string& text) {
    g2p::Sentence s;
    std::vector<std::string> items;
    util::split(items, text, " ");
    for (const std::string& item : items) {
        std::string t = item;
        int boundary = 0;
        if (!t.empty() && t.back() == '|') {
            boundary = 2;
            t.pop_back();
        }
        // The bar has to be gone by now, or it would end up in the tag. The last slash splits the
        // item, so a slash inside the word text stays with the text.
        const size_t slash = t.rfind('/');
        s.push_back(W(t.substr(0, slash), t.substr(slash + 1), boundary));
    }
    return s;
}

// Joins the spelled words with " | ". Punctuation spells to nothing but still gets its separator,
// hence the trailing " | " in expectations that end in a mark. The separator depends on the output
// so far, so empty words at the very start would add none.
std::string readings(const g2p::Sentence& s) {
    std::string out;
    for (const auto& w : s) {
        if (!out.empty()) out += " | ";
        out += g2p_test::spell(w);
    }
    return out;
}

TEST(SampleDictionary, Sentences) {
    const auto model = sampleModel();
    struct Case {
        const char* words;
        const char* expected;
    };
    // A 6 is a third tone raised before another third tone: 我很想你 gives wo6 hen6 xiang6 ni3, where
    // the last syllable keeps its 3.
    const Case cases[] = {
        {"我们/r 一起/d 去/v 银行/n 办事/v 。/wj", "wo3 men5 | yi4 qi3 | qu4 | yin2 hang2 | ban4 shi4 | "},
        {"他/r 不/d 会/v 说/v 英语/nz ，/wd", "ta1 | bu2 | hui4 | shuo1 | ying1 yu3 | "},
        {"这个/r 小孩儿/n 长大/v 以后/f 想/v 当/v 校长/n 。/wj",
         "zhe4 ge5 | xiao3 hai2 er_2 | zhang3 da4 | yi3 hou4 | xiang3 | dang1 | xiao4 zhang3 | "},
        {"请/v 你/r 把/p 书/n 还给/v 我/r ，/wd 我/r 还/d 没/d 看/v 完/v 。/wj",
         "qing6 | ni6 | ba3 | shu1 | huan2 gei6 | wo3 |  | wo3 | hai2 | mei2 | kan4 | wan2 | "},
        {"一/m 年/q 有/v 十二/m 个/q 月/n ，/wd 一月/t 最/d 冷/a 。/wj",
         "yi4 | nian2 | you3 | shi2 er4 | ge4 | yue4 |  | yi2 yue4 | zui4 | leng3 | "},
        {"公园/n 里/f 的/u 花/n 儿/n 开/v 得/u 很/d 好看/a 。/wj",
         "gong1 yuan2 | li3 | de5 | hua1 er_0 | kai1 | de5 | hen6 | hao3 kan4 | "},
        {"我/r 很/d 想/v 你/r", "wo6 | hen6 | xiang6 | ni3"},
        {"第一/m 次/q 见面/v", "di4 yi1 | ci4 | jian4 mian4"},
    };
    for (const Case& k : cases) {
        std::vector<g2p::Sentence> s = {sentence(k.words)};
        // get_phonemes must print nothing, so a complaint on stderr fails the case even when the
        // readings match.
        testing::internal::CaptureStderr();
        model->get_phonemes(s);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(readings(s[0]), k.expected) << k.words;
        for (const auto& w : s[0])
            for (const auto& syl : w.syllables)
                if (syl.pinyin != g2p::kErhuaPinyin) {
                    // Syllables with kErhuaPinyin are exempt from this check; each other syllable
                    // must have received phonemes.
                    EXPECT_FALSE(syl.phonemes.empty()) << w.text;
                }
    }
}

}  // namespace
