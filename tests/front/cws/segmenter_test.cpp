#include "front/cws/rnn_cws.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/utils/tiny_utf8.h"
#include "writers/cws_block_writer.h"

namespace {

using rnn_cws::cws_model;
using tts::tools::CwsBlock;
using tts::tools::GruCellFloats;

constexpr int kTagN = 26, kTagNs = 35, kTagW = 60, kTagV = 52;

// A model whose scores depend only on the current unit, so tests choose classes through the embedding:
// embedding column j drives class kDriven[j] (the update gates are shut, so each state is the
// candidate of the current input; the backward half of the output layer is zero).
// Unknown units (row 1) embed as zeros and score only the bias: "n" slightly above the rest.
constexpr int kDriven[3] = {0, 27, 61};  // continue, "n", "w"

CwsBlock fixtureBlock() {
    CwsBlock b;
    b.embeddingSize = 3;
    b.hidden = 3;
    b.classes = 66;
    // rows: 0 unused, 1 unknown, then one row per driven class, then a marker row (zeros)
    const std::vector<std::vector<uint8_t>> rows = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    b.vocabRows = static_cast<uint32_t>(rows.size());
    for (const auto& r : rows) b.codes.insert(b.codes.end(), r.begin(), r.end());
    b.scale = {1.f, 1.f, 1.f};
    b.offset = {-0.5f, -0.5f, -0.5f};  // code k embeds as k
    b.outputWeights.assign(2 * 3 * 66, 0.f);
    for (int j = 0; j < 3; ++j) b.outputWeights[static_cast<size_t>(j * 66 + kDriven[j])] = 10.f;
    b.outputBias.assign(66, 0.f);
    b.outputBias[27] = 0.5f;
    for (std::vector<float>* cell : {&b.forwardCell, &b.backwardCell}) {
        GruCellFloats g(3, 3);
        for (int j = 0; j < 3; ++j) {
            g.gateBias(3 + j) = -40.f;  // update gate shut: h = candidate
            g.candidateKernel(j, j) = 5.f;
        }
        *cell = g.values;
    }
    b.vocab = {{"甲", 2}, {"乙", 3}, {"丙", 4}, {"_w", 5}, {"_n", 5}, {"_ns", 5}, {"_def", 5}};
    b.lexicon = {{"中国", 0, kTagNs}, {"中国人", 0, kTagN}, {"，", 0, kTagW}, {"看", 0, kTagV}};
    return b;
}

std::vector<char> blockBytes(const CwsBlock& b) {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeCwsBlock(w, b));
    return w.take();
}

struct Loaded {
    std::vector<char> bytes;
    std::unique_ptr<cws_model> model;
};

Loaded load(const CwsBlock& b) {
    Loaded l;
    l.bytes = blockBytes(b);
    tts::Cursor c(l.bytes.data(), l.bytes.size());
    l.model = std::make_unique<cws_model>(c);
    EXPECT_TRUE(c.ok());
    EXPECT_TRUE(l.model->ok());
    return l;
}

// "text/tag*" per word, '*' marking fixed words; sentences separated by " | ".
std::string render(const std::vector<rnn_cws::Sentence>& sentences) {
    std::string out;
    for (size_t s = 0; s < sentences.size(); ++s) {
        if (s) out += " | ";
        for (size_t i = 0; i < sentences[s].size(); ++i) {
            const core_type::word& w = sentences[s][i];
            if (i) out += " ";
            out += w.text + "/" + w.pos + (w.spare ? "*" : "");
            EXPECT_EQ(w.char_count, tiny_utf8::tiny_utf8_len(w.text.c_str())) << w.text;
        }
    }
    return out;
}

std::string segment(cws_model& m, std::string text) {
    std::vector<rnn_cws::Sentence> out;
    EXPECT_TRUE(m.segment(text, out));
    return render(out);
}

TEST(Segmenter, DecodesUnitsIntoWords) {
    Loaded l = load(fixtureBlock());
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"", ""},
        // the last unit cannot continue a word
        {"甲甲", "甲甲/n"},
        {"甲乙丁", "甲乙/n 丁/n"},
        // nothing continues into a fixed unit; lexicon words are fixed and keep their tags
        {"甲中国", "甲/n 中国/ns*"},
        {"中国人看", "中国人/n* 看/v*"},
        // a character scored as punctuation is tagged "n"; only lexicon words keep "w"
        {"丙", "丙/n"},
        {"乙，", "乙/n ，/w*"},
        // blanks are fixed units of their own but do not end sentences
        {"  ", " /w*  /w*"},
        {"乙\u3000乙", "乙/n \u3000/w* 乙/n"},
        // sentence punctuation closes a sentence and stays in it, runs of it together
        {"乙。。乙！", "乙/n 。/n 。/n | 乙/n ！/n"},
        // characters missing from the vocabulary still get words
        {"天地", "天/n 地/n"},
    };
    for (const Case& k : cases) EXPECT_EQ(segment(*l.model, k.text), k.want) << k.text;
}

// Where the longest lexicon word overlaps one that reaches further, a leftover character that the
// lexicon lists alone decides between the two cuts, else the tagger's odds do (甲 continues a word,
// 乙 and unknown characters end one).
TEST(Segmenter, OverlappingLexiconWordsAreDecidedBetweenTheTwoCuts) {
    constexpr int kTagR = 43, kTagA = 0;
    CwsBlock b = fixtureBlock();
    for (const auto& [word, tag] : std::vector<std::pair<std::string, int>>{
             {"丁甲", kTagN}, {"甲乙", kTagV}, {"甲丁", kTagN}, {"丁乙", kTagV}, {"乙甲", kTagN}, {"甲己", kTagV},
             {"己", kTagR}, {"你好", kTagN}, {"好奇", kTagA}, {"你", kTagR}, {"乙丁甲", kTagV}, {"乙丁", kTagN}})
        b.lexicon.push_back({word, 0, static_cast<uint8_t>(tag)});
    Loaded l = load(b);
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"丁甲乙", "丁/n 甲乙/v*"},           // the tagger ends a word at 丁 and continues at 甲: cut
        {"甲丁乙", "甲丁/n* 乙/n"},           // it continues at 甲: the longest word stays
        {"乙甲己", "乙甲/n* 己/r*"},          // keeping leaves 己, which stands alone: kept against the tagger
        {"你好奇", "你/r* 好奇/a*"},          // cutting leaves 你, which stands alone
        {"乙丁甲乙", "乙丁/n* 甲乙/v*"},      // the cut side keeps the longest word that ends by the cut
        {"中国人看", "中国人/n* 看/v*"},      // no overlap: the longest match as before
    };
    for (const Case& k : cases) EXPECT_EQ(segment(*l.model, k.text), k.want) << k.text;
}

TEST(Segmenter, SplitsSentencesAtPunctuationRuns) {
    Loaded l = load(fixtureBlock());
    std::vector<std::vector<std::string>> s;
    std::string text = "你好。。他，好";
    l.model->split_sentence(text, s);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], (std::vector<std::string>{"你", "好", "。", "。"}));
    EXPECT_EQ(s[1], (std::vector<std::string>{"他", "，"}));
    EXPECT_EQ(s[2], (std::vector<std::string>{"好"}));
}

TEST(Segmenter, UserWordsWinOverLongerLexiconWordsOnceBuiltAndOpen) {
    Loaded l = load(fixtureBlock());
    cws_model& m = *l.model;
    std::vector<std::string> zg = {"中国", "zhong1-guo2"};
    std::vector<std::string> er = {"乙儿", "yi3-er_"};
    EXPECT_FALSE(m.add_words(zg)) << "lexicon words are never added";
    std::vector<std::string> zh = {"中", "zhong1"};
    ASSERT_TRUE(m.add_words(zh));
    ASSERT_TRUE(m.add_words(er));
    EXPECT_EQ(segment(m, "中国人"), "中国人/n*") << "not built yet";
    m.build_user_dict();
    EXPECT_EQ(segment(m, "中国人"), "中国人/n*") << "built but not open";
    m.open_user_dict();
    std::string text = "中国人乙儿";
    std::vector<rnn_cws::Sentence> out;
    m.segment(text, out);
    EXPECT_EQ(render(out), "中/n* 国/n 人/n 乙儿/n*");
    ASSERT_EQ(out[0][0].syllables.size(), 1u);
    EXPECT_EQ(rnn_cws::kSyllables[out[0][0].syllables[0].pinyin], std::string("zhong"));
    EXPECT_EQ(out[0][0].syllables[0].tone, 1);
    ASSERT_EQ(out[0][3].syllables.size(), 2u);
    EXPECT_EQ(out[0][3].syllables[1].pinyin, rnn_cws::kErhuaSyllable);
    EXPECT_EQ(out[0][3].syllables[1].tone, 0);
    EXPECT_TRUE(out[0][1].syllables.empty());

    m.clear_user_dict();
    m.build_user_dict();
    m.open_user_dict();
    EXPECT_FALSE(m.user_dict_active());
    EXPECT_EQ(segment(m, "中国人"), "中国人/n*");
}

TEST(Segmenter, AddWordsRefusesWhatCannotBeSpoken) {
    Loaded l = load(fixtureBlock());
    const std::string longWord(256 * 3, '\0');
    std::string w255, w256;
    for (int i = 0; i < 255; ++i) w255 += "字";
    w256 = w255 + "字";
    struct Case {
        std::vector<std::string> fields;
        bool accepted;
    };
    const Case cases[] = {
        {{"你好", "ni3-hao3"}, true},
        {{"你好"}, false},  // added already
        {{"再见"}, true},
        {{"看"}, false},  // a lexicon word
        {{"看", "kan4"}, false},
        {{"早安", "zao3--an1"}, false},
        {{"早安", "zao3-"}, false},
        {{"早安", "zao3-an"}, false},   // no tone digit
        {{"晚安", "hao"}, false},       // base "ha" known, but no tone digit
        {{"晚安", "xyz"}, false},
        {{"晚安", "xia1"}, true},
        {{"花儿", "hua1-er_"}, true},
        {{"好的", "hao7-de5"}, false},  // tone outside 1-6
        {{"好了", "qqq3-le5"}, false},  // toned but not in the inventory
        {{w255}, true},
        {{w256}, false},
        {{""}, false},
    };
    for (const Case& k : cases) {
        std::vector<std::string> f = k.fields;
        EXPECT_EQ(l.model->add_words(f), k.accepted) << k.fields[0].substr(0, 12) << " " << (f.size() > 1 ? f[1] : "");
    }
    l.model->build_user_dict();
    l.model->open_user_dict();
    // the 255-character word is matched whole
    std::vector<rnn_cws::Sentence> out;
    std::string text = w255;
    l.model->segment(text, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_EQ(out[0][0].char_count, 255);
}

TEST(Segmenter, IsPuncAsksTheLexicon) {
    Loaded l = load(fixtureBlock());
    EXPECT_TRUE(l.model->is_punc("，"));
    EXPECT_FALSE(l.model->is_punc("看"));
    EXPECT_FALSE(l.model->is_punc("。"));
}

using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

std::vector<SSMLInfo> records(const std::string& text, const std::string& wFlags) {
    // wFlags per character: '.' outside, 'B' first character of a w element, 'w' inside one
    std::vector<SSMLInfo> out;
    size_t i = 0;
    for (size_t o = 0; o < text.size(); o += static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[o])), ++i) {
        SSMLInfo r;
        const char f = i < wFlags.size() ? wFlags[i] : '.';
        r.wBegin = f == 'B';
        r.wActive = f == 'B' || f == 'w';
        out.push_back(r);
    }
    return out;
}

TEST(Segmenter, SsmlWordElementsStayWhole) {
    Loaded l = load(fixtureBlock());
    struct Case {
        const char* text;
        const char* flags;
        const char* want;
    };
    const Case cases[] = {
        {"甲中国人", ".Bww", "甲/n 中国人/def*"},
        {"中国乙丙", "BwBw", "中国/def* 乙丙/def*"},
        {"乙甲乙", "..B", "乙/n 甲/n 乙/def*"},
        {"乙。乙", "B.B", "乙/def* 。/n | 乙/def*"},
    };
    for (const Case& k : cases) {
        std::string text = k.text;
        std::vector<SSMLInfo> infos = records(text, k.flags);
        std::vector<rnn_cws::Sentence> out;
        std::vector<std::vector<SSMLInfo>> perSentence;
        ASSERT_TRUE(l.model->segment(text, out, infos, perSentence)) << k.text;
        EXPECT_EQ(render(out), k.want) << k.text;
        ASSERT_EQ(perSentence.size(), out.size());
    }
}

TEST(Segmenter, SsmlRecordCountMismatchFails) {
    Loaded l = load(fixtureBlock());
    std::string text = "乙乙";
    std::vector<SSMLInfo> infos(3);
    std::vector<rnn_cws::Sentence> out;
    std::vector<std::vector<SSMLInfo>> perSentence;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(l.model->segment(text, out, infos, perSentence));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("WARNINIG: sysl_ssml_info length:3 is not equal to sentence length:2"), std::string::npos);
    EXPECT_TRUE(out.empty());
    std::string empty;
    std::vector<SSMLInfo> none;
    EXPECT_TRUE(l.model->segment(empty, out, none, perSentence));
    EXPECT_TRUE(out.empty());
}

TEST(Segmenter, BlockReaderStopsAtTheBlockEndAndRefusesBadBlocks) {
    CwsBlock b = fixtureBlock();
    b.trailing = "xyz";
    {
        std::vector<char> bytes = blockBytes(b);
        bytes.push_back('!');
        tts::Cursor c(bytes.data(), bytes.size());
        cws_model m(c);
        EXPECT_TRUE(m.ok());
        EXPECT_EQ(c.position(), bytes.size() - 1) << "cursor at the end of the block";
    }
    struct Case {
        const char* name;
        void (*edit)(CwsBlock&);
    };
    const Case cases[] = {
        {"one class", [](CwsBlock& x) { x.classes = 1; }},
        {"67 classes", [](CwsBlock& x) { x.classes = 67; }},
        {"one vocabulary row", [](CwsBlock& x) { x.vocabRows = 1; x.codes.resize(3); }},
        {"vocabulary value past the rows", [](CwsBlock& x) { x.vocab.push_back({"丁", 6}); }},
        {"tag index 65", [](CwsBlock& x) { x.lexicon.push_back({"天", 0, 65}); }},
        {"negative embedding width", [](CwsBlock& x) { x.embeddingSize = -3; }},
        {"zero hidden units", [](CwsBlock& x) { x.hidden = 0; }},
    };
    for (const Case& k : cases) {
        CwsBlock bad = fixtureBlock();
        k.edit(bad);
        const std::vector<char> bytes = blockBytes(bad);
        tts::Cursor c(bytes.data(), bytes.size());
        cws_model m(c);
        EXPECT_FALSE(m.ok()) << k.name;
        EXPECT_TRUE(c.failed()) << k.name;
        std::string text = "中国";
        std::vector<rnn_cws::Sentence> out;
        EXPECT_TRUE(m.segment(text, out)) << k.name;
        EXPECT_TRUE(out.empty()) << k.name;
    }
    const std::vector<char> bytes = blockBytes(fixtureBlock());
    for (size_t cut : {size_t(0), size_t(3), size_t(4), bytes.size() / 2, bytes.size() - 1}) {
        tts::Cursor c(bytes.data(), cut);
        cws_model m(c);
        EXPECT_FALSE(m.ok()) << cut;
    }
}

}  // namespace

namespace {

TEST(Segmenter, LexiconEntryLongerThanTheRestIsNotUsed) {
    CwsBlock b = fixtureBlock();
    b.lexicon.push_back({"天", 7, kTagV});  // claims seven characters
    Loaded l = load(b);
    EXPECT_EQ(segment(*l.model, "天乙"), "天/n 乙/n");
}

}  // namespace

namespace {

// The lexicon's entries are checked several at a time and the last few one by one: an empty length
// or an unknown tag is found at every position, and the last known tag (64) passes.
TEST(Segmenter, EveryLexiconEntryIsChecked) {
    CwsBlock b = fixtureBlock();
    b.lexicon.clear();
    for (int k = 0; k < 21; ++k) {
        const std::string word = std::string("\xE5\x80") + static_cast<char>(0x80 + k);  // U+5000 + k
        b.lexicon.push_back({word, 0, static_cast<uint8_t>(k % 2 ? 64 : 3)});
    }
    const std::vector<char> good = blockBytes(b);
    const size_t entries = good.size() - 2 * b.lexicon.size();  // the entries end the block
    auto loads = [](const std::vector<char>& bytes) {
        tts::Cursor c(bytes.data(), bytes.size());
        return cws_model(c).ok();
    };
    ASSERT_TRUE(loads(good));
    for (size_t p = 0; p < b.lexicon.size(); ++p) {
        std::vector<char> bad = good;
        bad[entries + 2 * p] = 0;
        EXPECT_FALSE(loads(bad)) << "empty length at " << p;
        bad = good;
        bad[entries + 2 * p + 1] = static_cast<char>(rnn_cws::kPosTagCount);
        EXPECT_FALSE(loads(bad)) << "unknown tag at " << p;
        bad[entries + 2 * p + 1] = static_cast<char>(0xff);
        EXPECT_FALSE(loads(bad)) << "tag 255 at " << p;
    }
}

}  // namespace
