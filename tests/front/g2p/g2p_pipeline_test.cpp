#include "front/g2p/g2p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "g2p_test_util.h"
#include "writers/g2p_block_writer.h"
#include "writers/trie_image_writer.h"

namespace {

using g2p::g2p_model;
using g2p::Sentence;
using g2p_test::spell;
using g2p_test::W;
using tts::tools::G2pBlock;
using tts::tools::MaxentBlob;

const std::vector<std::string> kInventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());

tts::tools::G2pReading R(const std::string& text) {
    tts::tools::G2pReading r;
    EXPECT_TRUE(tts::tools::parseG2pReading(text, kInventory, r)) << text;
    return r;
}

// A small block: 行 and 阿 are polyphonic with classifiers, 长 polyphonic without one.
G2pBlock fixture() {
    G2pBlock b;
    for (const auto& [ch, r] : std::vector<std::pair<std::string, std::string>>{
             {"行", "xing2 hang2"}, {"银", "yin2"}, {"人", "ren2"}, {"业", "ye4"}, {"花", "hua1"}, {"儿", "er2"},
             {"很", "hen3"}, {"好", "hao3"}, {"不", "bu4"}, {"对", "dui4"}, {"一", "yi1"}, {"阿", "e1 a1"},
             {"姨", "yi2"}, {"呦", "you1"}, {"长", "chang2 zhang3"}, {"大", "da4"}, {"婴", "ying1"}, {"我", "wo3"}})
        b.chars[ch] = R(r);
    b.words["银行"] = R("yin2 hang2");
    b.words["行人"] = R("xing2 ren2");
    b.words["行行"] = {};  // an empty reading: the walk must still move on
    b.ruleText = "begin word \"长大\"\nMatchWord(-1,-1,\"我\") : zhang3da4\nend\n";
    MaxentBlob hang;
    hang.name = "行";
    hang.classes = {"xing2", "hang2"};
    hang.features.push_back({2, "业", {{1, 3.0f}}});  // LC+1=业 -> hang2
    hang.features.push_back({0, "default", {{0, 1.0f}}});
    MaxentBlob a;
    a.name = "阿姨";
    a.classes = {"a1", "e1"};
    a.features.push_back({0, "default", {{0, 2.0f}}});
    b.classifiers = {hang, a};
    return b;
}

std::string blockBytes(const G2pBlock& b) {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeG2pBlock(w, b));
    return w.str();
}

std::unique_ptr<g2p_model> load(const std::string& bytes, const char* version = "v3.0.0") {
    tts::Cursor c(bytes);
    auto m = std::make_unique<g2p_model>(c, version);
    EXPECT_TRUE(m->ok());
    EXPECT_TRUE(c.atEnd());
    return m;
}

TEST(G2pModel, ReadsTheBlock) {
    const auto m = load(blockBytes(fixture()));
    EXPECT_EQ(m->pinyin_inventory().size(), 411u);
    EXPECT_EQ(m->maxent_models().size(), 2u);
    EXPECT_EQ(m->maxent_models().count("阿"), 1u);
    EXPECT_EQ(m->polyphone_rules().wordRules().size(), 1u);
    EXPECT_EQ(m->get_num_syllables("银行x很"), 3);
    const int v = m->char_dict().exactMatchSearch(std::string_view("行"));
    ASSERT_GE(v, 0);
    EXPECT_EQ(m->char_readings()[static_cast<size_t>(v)].size(), 2u);
}

TEST(G2pModel, OtherVersionsUseTheBuiltInRules) {
    G2pBlock b = fixture();
    b.ruleText.reset();
    const std::string bytes = blockBytes(b) + "trailing";
    tts::Cursor c(bytes);
    testing::internal::CaptureStderr();
    g2p_model m(c, "v0.5.0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.ok());
    EXPECT_EQ(c.remaining(), 8u);
    EXPECT_TRUE(m.maxent_models().empty());
    EXPECT_EQ(m.polyphone_rules().charRules().size(), 28u);
    EXPECT_EQ(m.polyphone_rules().wordRules().size(), 84u);
    EXPECT_EQ(m.polyphone_rules().ruleCount(), 186u);
}

TEST(G2pModel, ReadingCodesAndClassifierLengths) {
    // Codes 0, 31, -1 and a list left open: one list {a1, ba2}.
    tts::tools::ByteWriter w;
    w.u32(0);
    tts::DartsImage t;
    ASSERT_TRUE(t.build({"a"}, {0}));
    tts::tools::writeTrieImage(w, t.units());
    w.i32(4).i16(0).i16(31).i16(-1).i16(6);
    tts::tools::writeTrieImage(w, t.units());
    w.i32(0);
    w.block32("");
    w.i32(3);
    // Two classifiers named alike (the later kept), each followed by padding inside its length.
    for (const char* label : {"a1", "a2"}) {
        MaxentBlob blob;
        blob.name = "阿";
        blob.classes = {label};
        tts::tools::ByteWriter one;
        ASSERT_TRUE(tts::tools::writeMaxentBlob(one, blob));
        w.block32(one.str() + "pad");
    }
    w.block32("damaged");  // left out, the rest stays usable
    const auto m = load(w.str());
    ASSERT_EQ(m->char_readings().size(), 1u);
    EXPECT_EQ(spell([&] {
                  core_type::word x;
                  x.syllables = m->char_readings()[0].toVector();
                  return x;
              }()),
              "a1 ba2");
    ASSERT_EQ(m->maxent_models().size(), 1u);
    EXPECT_EQ(m->maxent_models().at("阿").classes(), (std::vector<std::string>{"a2"}));
}

TEST(G2pModel, DamagedBlocksFailCleanly) {
    const std::string good = blockBytes(fixture());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        tts::Cursor c(good.data(), cut);
        g2p_model m(c, "v3.0.0");
        EXPECT_FALSE(m.ok()) << "cut at " << cut;
    }
    tts::tools::ByteWriter w;
    w.u32(0);
    tts::DartsImage t;
    ASSERT_TRUE(t.build({"a"}, {0}));
    tts::tools::writeTrieImage(w, t.units());
    // A code out of range at any place of a run of codes (which are checked several at a time), next
    // to the largest code and -1, which are in range: the same block with the largest code there loads.
    for (int16_t bad : {int16_t(2466), int16_t(-2), int16_t(0x7fff), int16_t(2465)}) {
        for (size_t n : {size_t{2}, size_t{8}, size_t{19}}) {
            for (size_t at = 0; at < n; ++at) {
                tts::tools::ByteWriter x = w;
                x.i32(static_cast<int32_t>(n));
                for (size_t k = 0; k < n; ++k) x.i16(k == at ? bad : k % 2 ? int16_t(-1) : int16_t(2465));
                x.u32(0).i32(0);  // an empty word dictionary and its empty run
                const std::string bytes = x.str();
                tts::Cursor c(bytes);
                EXPECT_EQ(g2p_model(c, "v0.5.0").ok(), bad == 2465) << bad << " at " << at << " of " << n;
            }
        }
    }
    tts::tools::ByteWriter neg = w;
    neg.i32(-1);
    const std::string bytes = neg.str();
    tts::Cursor c(bytes);
    EXPECT_FALSE(g2p_model(c, "v0.5.0").ok());
}

struct Fixture : testing::Test {
    std::unique_ptr<g2p_model> model = load(blockBytes(fixture()));
};

TEST_F(Fixture, DictionaryClassifierAndWalk) {
    std::vector<Sentence> s = {{W("银行"), W("行"), W("业"), W("行人"), W("阿姨"), W("x行"), W("行行好", "v"),
                                W("长"), W("我", "r"), W("长大", "v"), W("银x人"), W("银行行"), W("业")}};
    testing::internal::CaptureStderr();
    model->get_phonemes(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<std::string> got;
    for (const auto& w : s[0]) got.push_back(spell(w));
    EXPECT_EQ(got, (std::vector<std::string>{"yin2 hang2", "hang2", "ye4", "xing2 ren2", "a1 yi2", "", "hao3", "chang2",
                                             "wo6", "zhang3 da4", "yin2 ren2", "yin2 hang2 hang2", "ye4"}));
    EXPECT_EQ(s[0][9].pron_fixed, 1);
    EXPECT_EQ(s[0][0].pron_fixed, 0);
    // phonemes: y-less yin2 -> 0 initial dropped; hang2 -> h + ang
    ASSERT_EQ(s[0][1].phonemes.size(), 2u);
    EXPECT_EQ(s[0][1].phonemes[0].text, "h");
    EXPECT_EQ(s[0][1].phonemes[1].text, "ang");
    EXPECT_EQ(s[0][1].phonemes[1].tone, 2);
    ASSERT_EQ(s[0][0].syllables[0].phonemes.size(), 1u);
    EXPECT_EQ(s[0][0].syllables[0].phonemes[0].text, "in");
}

TEST_F(Fixture, ErhuaSandhiAndSpecialWords) {
    std::vector<Sentence> s = {{W("花"), W("儿"), W("很", "d"), W("好", "a"), W("婴儿"), W("花儿"), W("呦", "e")},
                               {W("儿")}};
    model->get_phonemes(s);
    ASSERT_EQ(s[0].size(), 6u);
    EXPECT_EQ(s[0][0].text, "花儿");
    EXPECT_EQ(s[0][0].char_count, 2);
    EXPECT_EQ(spell(s[0][0]), "hua1 er_0");
    ASSERT_EQ(s[0][0].phonemes.size(), 2u);
    EXPECT_EQ(s[0][0].phonemes[1].text, "uar");
    EXPECT_EQ(s[0][0].phonemes[1].tone, 1);
    EXPECT_TRUE(s[0][0].syllables[1].phonemes.empty());
    EXPECT_EQ(spell(s[0][1]) + "|" + spell(s[0][2]), "hen6|hao3");
    EXPECT_EQ(spell(s[0][3]), "ying1 er2");
    EXPECT_EQ(spell(s[0][4]), "hua1 er_2");  // the tone stays
    EXPECT_EQ(spell(s[0][5]), "you5");
    EXPECT_EQ(spell(s[1][0]), "er2");  // the first word of a sentence stays
}

// A dictionary word is read from the dictionary, also inside a longer word of the segmenter; the
// classifier only decides a polyphonic character that no dictionary word covers. The classifier of 为
// here reads wei4 after 作 and wei2 everywhere else, against each dictionary word.
TEST(G2pDictionaryWords, DecideBeforeTheClassifier) {
    G2pBlock b;
    for (const auto& [ch, r] : std::vector<std::pair<std::string, std::string>>{
             {"为", "wei4 wei2"}, {"了", "le5 liao3"}, {"因", "yin1"}, {"作", "zuo4"}, {"是", "shi4"},
             {"解", "jie3"}, {"决", "jue2"}})
        b.chars[ch] = R(r);
    b.words["为了"] = R("wei4 le5");
    b.words["因为"] = R("yin1 wei4");
    b.words["作为"] = R("zuo4 wei2");
    MaxentBlob wei;
    wei.name = "为";
    wei.classes = {"wei4", "wei2"};
    wei.features.push_back({1, "作", {{0, 5.0f}}});  // LC-1=作 -> wei4
    wei.features.push_back({0, "default", {{1, 2.0f}}});
    b.ruleText = "";  // no rules: only the dictionary and the classifier read
    b.classifiers = {wei};
    const auto m = load(blockBytes(b));
    struct Case {
        std::vector<core_type::word> words;
        const char* readings;  // per word, "|" between words
    };
    const Case cases[] = {
        {{W("为了"), W("解决")}, "wei4 le5|jie3 jue2"},
        {{W("为"), W("了")}, "wei2|le5"},  // the classifier's, no word covers 为
        {{W("是因为", "c")}, "shi4 yin1 wei4"},
        {{W("为了解决", "v")}, "wei4 le5 jie3 jue2"},
        {{W("作为", "p")}, "zuo4 wei2"},
        {{W("作"), W("为")}, "zuo4|wei4"},  // the classifier's
        {{W("因"), W("为")}, "yin1|wei2"},
    };
    for (const Case& k : cases) {
        std::vector<Sentence> s = {k.words};
        m->get_phonemes(s);
        std::string got;
        for (const auto& w : s[0]) got += (got.empty() ? "" : "|") + spell(w);
        EXPECT_EQ(got, k.readings);
    }
}

// 一 before a neutral syllable changes as before the tone that syllable's character has alone (个 ge4,
// 下 xia4, 口 kou3); the neutral syllable keeps its own tone, also where a tone 3 follows it.
TEST(G2pNeutralTones, YiBeforeANeutralSyllable) {
    G2pBlock b;
    for (const auto& [ch, r] : std::vector<std::pair<std::string, std::string>>{
             {"一", "yi1"}, {"个", "ge4 ge3"}, {"下", "xia4 xia5"}, {"了", "le5 liao3"}, {"这", "zhe4"}, {"人", "ren2"},
             {"口", "kou3 kou5"}, {"好", "hao3"}})
        b.chars[ch] = R(r);
    for (const auto& [w, r] : std::vector<std::pair<std::string, std::string>>{
             {"一个", "yi1 ge5"}, {"一下", "yi1 xia5"}, {"这个", "zhe4 ge5"}, {"一了", "yi1 le5"}, {"一口", "yi1 kou5"}})
        b.words[w] = R(r);
    b.ruleText = "";
    const auto model = load(blockBytes(b));
    core_type::word neutralGe = W("个", "q");
    neutralGe.syllables = {g2p_test::S("ge", 5)};
    struct Case {
        Sentence words;
        const char* expected;
    };
    const Case cases[] = {
        {{W("一个", "m"), W("人")}, "yi2 ge5|ren2"},
        {{W("一", "m"), neutralGe, W("人")}, "yi2|ge5|ren2"},  // across a word boundary
        {{W("一下", "m")}, "yi2 xia5"},
        {{W("一口", "m"), W("好", "a")}, "yi4 kou5|hao3"},
        {{W("这个", "r"), W("人")}, "zhe4 ge5|ren2"},
        {{W("一了", "m")}, "yi1 le5"},  // 了 has no other tone: 一 stays
    };
    for (const Case& k : cases) {
        std::vector<Sentence> s = {k.words};
        model->get_phonemes(s);
        std::string got;
        for (const auto& w : s[0]) got += (got.empty() ? "" : "|") + spell(w);
        EXPECT_EQ(got, k.expected);
    }
}

TEST_F(Fixture, EmptyAndIrregularInput) {
    std::vector<Sentence> none;
    model->get_phonemes(none);
    std::vector<Sentence> blank = {{}, {W("")}};
    model->get_phonemes(blank);
    EXPECT_TRUE(blank[1][0].syllables.empty());
    // A user word keeps its syllables and still gets phonemes.
    core_type::word user = W("行");
    user.syllables = {g2p_test::S("hang", 2)};
    std::vector<Sentence> u = {{user}};
    model->get_phonemes(u);
    EXPECT_EQ(u[0][0].phonemes.size(), 2u);
}

TEST_F(Fixture, SsmlOverrides) {
    auto records = [](const std::vector<std::wstring>& pys, int flag = 1) {
        g2p::SsmlRecords r(pys.size());
        for (size_t i = 0; i < pys.size(); ++i) {
            r[i].phoneme.py = pys[i];
            r[i].phoneme.begin = r[i].phoneme.active = static_cast<uint8_t>(flag);
            r[i].prosody.pitch = L"+10%";
        }
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::wstring> py;
        int flag;
        const char* expected;
        bool fixed;
    };
    const Case cases[] = {
        {"hang2 on 行", {L"", L"hang2"}, 1, "yin2 hang2", true},
        {"neutral tone", {L"", L"hang5"}, 1, "yin2 hang5", true},
        {"a1 is a reading", {L"a1", L""}, 1, "a1 hang2", true},
        {"two syllables on one character", {L"", L"yin2 hang2"}, 1, "yin2 hang2", false},
        {"no tone digit", {L"", L"xing"}, 1, "yin2 hang2", false},
        {"flag not set", {L"", L"xing2"}, 0, "yin2 hang2", false},
    };
    for (const Case& k : cases) {
        std::vector<Sentence> s = {{W("银行")}};
        std::vector<g2p::SsmlRecords> infos = {records(k.py, k.flag)};
        testing::internal::CaptureStdout();
        EXPECT_TRUE(model->get_phonemes(s, infos)) << k.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(spell(s[0][0]), k.expected) << k.what;
        EXPECT_EQ(s[0][0].pron_fixed != 0, k.fixed) << k.what;
        EXPECT_EQ(s[0][0].phonemes[0].extra1, "+10%") << k.what;
    }
    // One record too many: the warning, the override still applies, and the length check fails.
    std::vector<Sentence> s = {{W("银行")}};
    std::vector<g2p::SsmlRecords> infos = {records({L"", L"xing2", L""})};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model->get_phonemes(s, infos));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("sentence_char_num : 2 is not equal to sentence_syls_ssml_info size: 3!!!\n\n"), std::string::npos);
    EXPECT_NE(out.find("check_length error"), std::string::npos);
    EXPECT_NE(out.find("src/front/g2p/g2p"), std::string::npos);
    EXPECT_EQ(spell(s[0][0]), "yin2 xing2");
}

// Each syllable's phonemes carry the SSML values of its own character, also after an erhua and a
// punctuation word of several characters.
TEST_F(Fixture, SsmlValuesFollowTheCharacters) {
    std::vector<Sentence> s = {{W("花"), W("儿"), W("……", "ws"), W("银行")}};
    g2p::SsmlRecords r(6);
    for (size_t i = 0; i < r.size(); ++i) {
        r[i].prosody.pitch = std::to_wstring(i);
        r[i].actionType = L"act" + std::to_wstring(i);
        r[i].brk.strength = L"weak";
    }
    std::vector<g2p::SsmlRecords> infos = {r};
    EXPECT_TRUE(model->get_phonemes(s, infos));
    ASSERT_EQ(s[0].size(), 3u);
    EXPECT_EQ(s[0][0].phonemes[0].extra1, "0");
    ASSERT_EQ(s[0][2].phonemes.size(), 3u);  // yin: one final; hang: initial and final
    EXPECT_EQ(s[0][2].phonemes[0].extra1, "4");
    EXPECT_EQ(s[0][2].phonemes[2].extra1, "5");
    EXPECT_EQ(s[0][2].phonemes[2].extra6, "act5");
    EXPECT_EQ(s[0][2].phonemes[2].extra4, "");  // the pipeline leaves the break texts empty
    // The separate phoneme pass takes the break texts as well.
    for (auto& w : s[0]) w.phonemes.clear();
    model->all_separate_pinyin(s, infos);
    EXPECT_EQ(s[0][2].phonemes[2].extra1, "5");
    EXPECT_EQ(s[0][2].phonemes[2].extra4, "weak");
    EXPECT_EQ(s[0][0].phonemes.size(), 2u);
    EXPECT_EQ(s[0][0].phonemes[1].text, "uar");
}

TEST(G2pContext, Windows) {
    const auto m = load(blockBytes(fixture()));
    Sentence words;
    std::vector<std::string> chars, wp, ip;
    m->gen_seq_words_chars({{W("我", "r"), W("银行", "n")}, {W("好", "a")}}, words, chars, wp, ip);
    EXPECT_EQ(chars, (std::vector<std::string>{"_", "_", "我", "银", "行", "好", "_", "_"}));
    EXPECT_EQ(wp, (std::vector<std::string>{"S", "B", "E", "S"}));
    EXPECT_EQ(ip, (std::vector<std::string>{"B", "I", "I", "E"}));
    std::vector<std::string> f;
    g2p_model::gen_mecontext(words, chars, 2, 2, wp, ip, f);
    ASSERT_EQ(f.size(), 41u);
    EXPECT_EQ(f[0], "LC-2=_");
    EXPECT_EQ(f[4], "LW-1=_");
    EXPECT_EQ(f[14], "LEN-2=_");
    EXPECT_EQ(f[15], "LEN-1=_");
    EXPECT_EQ(f[17], "LEN+1=2");
    EXPECT_EQ(f[18], "LEN+2=1");
    EXPECT_EQ(f[22], "LW-1,LW-2=_,_");
    EXPECT_EQ(f[28], "POS-2,POS-1=_,_");
    EXPECT_EQ(f[40], "default=default");
    f.clear();
    g2p_model::gen_mecontext(words, chars, 3, 4, wp, ip, f);  // 行, the end of 银行
    EXPECT_EQ(f[6], "LW0=银行");
    EXPECT_EQ(f[14], "LEN-2=_");
    EXPECT_EQ(f[15], "LEN-1=1");
    EXPECT_EQ(f[16], "LEN0=2");
    EXPECT_EQ(f[18], "LEN+2=_");
    EXPECT_EQ(f[19], "POSINWORD=E");
    EXPECT_EQ(f[31], "POS-1,POS0,POS+1=r,n,a");
    // Every feature names one of the classifier templates, each template once.
    std::set<std::string> names;
    for (const std::string& feature : f) {
        const std::string name = feature.substr(0, feature.find('='));
        EXPECT_NE(std::find(feature_str.begin(), feature_str.end(), name), feature_str.end()) << feature;
        EXPECT_TRUE(names.insert(name).second) << feature;
    }
    EXPECT_EQ(names.size(), kFeatureTemplateCount);
    for (int wi : {0, 1, 5}) {
        f.clear();
        g2p_model::gen_mecontext(words, chars, wi, 2, wp, ip, f);
        EXPECT_EQ(f, (std::vector<std::string>{"default=default"})) << wi;
    }
    // One character: S and S.
    Sentence w1;
    std::vector<std::string> c1, wp1, ip1;
    m->gen_seq_words_chars({{W("好")}}, w1, c1, wp1, ip1);
    EXPECT_EQ(wp1, std::vector<std::string>{"S"});
    EXPECT_EQ(ip1, std::vector<std::string>{"S"});
}

TEST(G2pMerge, CarriesSyllablesToAnotherSegmentation) {
    const auto m = load(blockBytes(fixture()));
    std::vector<Sentence> s = {{W("银行", "n"), W("x", "x"), W("很", "d"), W("好", "a")}};
    m->get_phonemes(s);
    Sentence out = {W("银"), W("行x很"), W("好")};
    m->merge_core_type(s[0], out);
    EXPECT_EQ(spell(out[0]) + "|" + spell(out[1]) + "|" + spell(out[2]), "yin2|hang2 hen6|hao3");
    EXPECT_EQ(out[1].pos, "d");
    EXPECT_EQ(out[1].phonemes.size(), 4u);
}

}  // namespace
