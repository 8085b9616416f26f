// The Korean front end end to end on the compiled Korean dictionary: the Korean sentence corpus and
// sentences with numbers, punctuation and English. Every label's phone must be one the Korean question
// set asks about and one the FastSpeech builder knows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/src/image_files.h"
#include "front/prosody/fastspeech_feat.h"
#include "inference/question_sets.h"
#include "writers/gru_model_writer.h"

namespace {

class KoreanCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto part = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
        std::string error;
        auto model = Krfront::gru_init(part.data(), part.size(), &error);
        ASSERT_TRUE(model) << error;
        images_ = KrMeCab::load_image_directory(KRFRONT_KOREAN_DIC, &error, model);
        if (!images_) return;
        InitEng();
        std::set<std::string> patterns;
        const inference::kor_qs qs;
        for (const std::string& q : qs.questions) {
            std::stringstream parts(q);
            std::string p;
            while (std::getline(parts, p, ',')) patterns.insert(p);
        }
        patterns_ = new std::set<std::string>(std::move(patterns));
    }
    static void TearDownTestSuite() {
        if (images_) FreeEng();
        images_.reset();
        delete patterns_;
        patterns_ = nullptr;
    }
    void SetUp() override {
        if (!images_)
            GTEST_SKIP() << "no compiled Korean dictionary in " KRFRONT_KOREAN_DIC
                            " (target korean_dic, Debian mecab-utils)";
    }

    // Checks the labels of one text; returns them.
    static std::vector<std::string> check(const std::string& text) {
        std::vector<std::string> labels;
        Krfront::korean_parse_on(text, images_, labels);
        EXPECT_GE(labels.size(), 3u) << text;
        for (const std::string& l : labels) {
            const std::string phone = l.substr(1, l.find('+') - 1);
            EXPECT_TRUE(patterns_->count("*-" + phone + "+*")) << "no question for " << phone << " in " << text;
            EXPECT_NE(fastspeechPhoneId('k', phone), -1) << phone << " in " << text;
        }
        std::vector<FastSpeechFeat> feats;
        gen_korea_fastspeech_feat(labels, feats);
        std::set<int> boundaries;
        for (const char* b : {"-", "*", "#", "/", "~"}) boundaries.insert(fastspeechPhoneId('k', b));
        std::size_t phones = 0;
        for (const auto& f : feats) phones += boundaries.count(f.phone_id) == 0;
        // One record per phone between the silences; the end record may take the place of the last one.
        EXPECT_GE(phones + 1, labels.size() - 2) << text;
        EXPECT_LE(phones, labels.size() - 2) << text;
        return labels;
    }

    static std::shared_ptr<const KrMeCab::ImageSet> images_;
    static std::set<std::string>* patterns_;
};

std::shared_ptr<const KrMeCab::ImageSet> KoreanCorpus::images_;
std::set<std::string>* KoreanCorpus::patterns_ = nullptr;

TEST_F(KoreanCorpus, SentenceCorpus) {
    std::ifstream in(TTS_TEST_DATA_DIR "/data/sentences/ko.txt");
    ASSERT_TRUE(in) << "tests/data/sentences/ko.txt";
    std::string line;
    int sentences = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        check(line);
        ++sentences;
    }
    EXPECT_GT(sentences, 1000);
}

TEST_F(KoreanCorpus, NumbersPunctuationAndEnglish) {
    const char* texts[] = {
        "2024년 3월 15일에 서울에서 회의가 열렸다.",
        "가격은 1,500원이고, 할인율은 3.5%입니다!",
        "오늘 AI 기술에 대한 뉴스를 봤어요?",
        "전화번호는 010-1234-5678입니다.",
        "\"인용문\" (괄호) 그리고 마지막;",
        "hello world",
        "삼성 Galaxy 스마트폰과 Apple iPhone을 비교했다.",
        "첫째 줄\n둘째 줄\r\n셋째 줄",
        "12345678901234",
    };
    for (const char* t : texts) check(t);

    // Numbers come out as Hangul readings; English words as English phones.
    const auto labels = check("사과 3개와 apple");
    std::string phones;
    for (const auto& l : labels) phones += l.substr(1, l.find('+') - 1) + " ";
    EXPECT_NE(phones.find("s a MX g ae ua"), std::string::npos) << phones;  // 삼 개 와
    EXPECT_NE(phones.find("eng_"), std::string::npos) << phones;
    EXPECT_EQ(labels.back().substr(0, 5), "-sil+");
}

}  // namespace
