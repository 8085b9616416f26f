// The Korean front end end to end on the compiled Korean dictionary: the Korean sentence corpus,
// sentences with numbers, punctuation and English, and numbers written with commas, points and
// percent signs. Every label's phone must be one the Korean question set asks about and one the
// FastSpeech builder knows.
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

// Grouped digits, decimals and percent signs as people write them, in every place of a sentence and
// in either width; lists and sentence ends stay as they were. Tokens are shown joined.
TEST_F(KoreanCorpus, WrittenNumbersAndPercent) {
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"가격은 12,345원입니다", "가격은 만이천삼백사십오원입니다"},
        {"1,000,000원", "백만원"},
        {"3.14", "삼점일사"},
        {"할인율은 15%입니다", "할인율은 십오퍼센트입니다"},
        {"12,345원이 들었다.", "만이천삼백사십오원이 들었다."},
        {"합계는 12,345", "합계는 만이천삼백사십오"},
        {"합계는 12,345.", "합계는 만이천삼백사십오."},
        {"값은 12,345원, 6,789원", "값은 만이천삼백사십오원,육천칠백팔십구원"},
        {"값은 3.14이다.", "값은 삼점일사이다."},
        {"35,019.37 통화", "삼만오천십구점삼칠 통화"},
        {"0.5", "공점오"},
        {"번호 1,2,3", "번호 일,이,삼"},
        {"1, 2, 3", "일,이,삼"},
        {"숫자 8,10,15,200", "숫자 팔,십,십오,이백"},
        {"1.2.4 절", "일.이.사 절"},
        {"끝났다. 3시", "끝났다.삼시"},
        {"100%", "백퍼센트"},
        {"15%, 20%", "십오퍼센트,이십퍼센트"},
        {"(15%)", "십오퍼센트"},
        {"3.5%입니다!", "삼점오퍼센트입니다."},
        {"N%", "N?"},
        {"１５％", "십오퍼센트"},
        {"１２，３４５원", "만이천삼백사십오원"},
        {"３．１４", "삼점일사"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        Krfront::KoreanStages stages;
        Krfront::korean_parse_on(c.text, images_, labels, &stages);
        std::string tokens;
        for (const std::string& t : stages.tokens) tokens += t;
        EXPECT_EQ(tokens, c.tokens) << c.text;
        check(c.text);
    }

    // A sign reads as the word written out; a full-width form as its ASCII form; grouped digits as the
    // digits without their commas.
    const struct {
        const char* text;
        const char* same_as;
    } pairs[] = {
        {"할인율은 15%입니다", "할인율은 15퍼센트입니다"},
        {"１５％", "15%"},
        {"１２，３４５원", "12,345원"},
        {"가격은 12,345원입니다", "가격은 12345원입니다"},
        {"1,000,000원", "1000000원"},
    };
    for (const auto& p : pairs) {
        std::vector<std::string> labels, expected;
        Krfront::korean_parse_on(p.text, images_, labels);
        Krfront::korean_parse_on(p.same_as, images_, expected);
        EXPECT_EQ(labels, expected) << p.text;
    }
}

}  // namespace
