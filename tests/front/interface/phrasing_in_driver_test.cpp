// Both phrasing models inside the analyser: front models made by the writers, whose CRF or deep tagger
// gives every word or character one boundary class, and the break levels that class leaves in the
// context records and labels (the CRF's repairs included, the deep tagger's without them); and the
// FastSpeech records of an analysis.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front/interface/interface.h"
#include "front/prosody/fastspeech_feat.h"
#include "small_front_model.h"
#include "writers/prosody_block_writer.h"

namespace {

using tts::tools::ByteWriter;

// The deep tagger's analyser segments with a lexicon of punctuation alone: the characters between
// punctuation form one word that the tagger may cut (the small model's lexicon words are fixed ones,
// which it never cuts inside).
std::vector<char> container(const std::string& version, const std::string& prosodyName, const std::string& prosody,
                            bool zstd) {
    tts::tools::FrontModelBlocks b;
    b.version = version;
    b.t2s = small_model::t2sBlock();
    if (!version.empty()) b.normalisation = small_model::normalisationBlock(version);
    b.segmentation = prosodyName.empty() ? small_model::cwsBlock()
                                          : small_model::lexiconCwsBlock({{"，", 0, 60}, {"。", 0, 60}});
    b.prosodyName = prosodyName;
    b.prosody = prosody;
    b.pronunciation = small_model::g2pBlock(version);
    ByteWriter w;
    small_model::require(tts::tools::writeFrontModel(w, b, zstd), "container " + version);
    return w.take();
}

// A CRF with one template that matches every word; its feature favours class `cls` (B0 B1 B2 PU).
std::string crfForcing(int cls) {
    tts::tools::CrfModelParts s;
    s.classes = {"B0", "B1", "B2", "PU"};
    s.templates = {"U01:any"};
    s.features = {{"U01:any", 16}};
    s.weights.assign(16 + 4, 0.0f);
    s.weights[16 + static_cast<size_t>(cls)] = 1.0f;
    ByteWriter w;
    tts::tools::writeCrfBlock(w, s);
    return w.str();
}

// A full-size deep tagger with seeded weights whose output layer gives class `cls` (#0 #1 #3 O) to
// every character: its weights are zero and its bias favours the class.
struct DeepModel {
    std::string name, block;
};
DeepModel deepForcing(int cls, bool compressed, bool withThreshold, float threshold) {
    tts::tools::ProsodyModelParts parts;
    parts.compressed = compressed;
    parts.with_threshold = withThreshold;
    parts.threshold = threshold;
    int id = 10;
    for (const char* c : {"你", "好", "世", "界", "，", "。"}) parts.vocab.push_back({c, id++});
    parts.vocab.push_back({"<unk>", 1});
    parts.vocab.push_back({"<s>", 2});
    parts.vocab.push_back({"</s>", 3});
    parts.labels = {{0, "#0"}, {1, "#1"}, {2, "#3"}, {3, "O"}, {4, "#0"}, {5, "#0"}, {6, "#0"}, {7, "#0"}};
    std::vector<char> bytes = tts::tools::writeProsodyBlock(parts);
    // The output layer is the last record (128 x 8 weights, 8 biases), before the threshold.
    const size_t outRecord = (128 * 8 + 8) * sizeof(float);
    const size_t at = bytes.size() - (withThreshold ? 4 : 0) - outRecord;
    std::vector<float> record(128 * 8 + 8, 0.0f);
    record[128 * 8 + static_cast<size_t>(cls)] = 20.0f;
    std::memcpy(bytes.data() + at, record.data(), outRecord);
    return {tts::tools::prosodyModelName(parts), std::string(bytes.begin(), bytes.end())};
}

struct Analysis {
    std::vector<std::string> labels;
    std::vector<front::Xlab> records;
};

Analysis analyse(text_analyzer& ta, std::string text) {
    Analysis r;
    std::vector<core_type::fragment> fragments;
    std::vector<core_type::norm_piece> pieces;
    front::Alignment alignment;
    ta.ta(text, 0, fragments, pieces, r.labels, 'c', alignment, &r.records);
    return r;
}

// One character per record: S for "sil", P for "pau", the break level of a syllable's final (initials,
// at level 0, are left out).
std::string breaks(const Analysis& r) {
    std::string s;
    for (const front::Xlab& x : r.records) {
        if (x.phone == "sil") {
            s += 'S';
        } else if (x.phone == "pau") {
            s += 'P';
        } else if (x.break_level > 0) {
            s += static_cast<char>('0' + x.break_level);
        }
    }
    return s;
}

// Six words of two characters for the CRF's segmenter (one word of twelve for the deep tagger's) and a
// full stop.
const char* const kText = "你好世界你好世界你好世界。";
const char* const kSsml = "<speak>你好<break strength=\"strong\"/>世界你好世界你好世界。</speak>";

void expectLabelsOfRecords(const Analysis& r, const std::string& what) {
    ASSERT_EQ(r.labels.size(), r.records.size()) << what;
    for (size_t i = 0; i < r.labels.size(); ++i) EXPECT_EQ(r.labels[i], r.records[i].label) << what << " " << i;
}

TEST(PhrasingInDriver, CrfClassesAfterTheirRepairs) {
    struct Case {
        int cls;
        std::string expected;
    };
    const Case cases[] = {
        {0, "S111111111115S"},
        {1, "S121212121215S"},
        // A phrase of fewer than six characters, or with fewer than six before the full stop, is
        // demoted: only the boundary after the sixth character stands.
        {2, "S121214P121215S"},
        // A sentence end not followed by punctuation is demoted.
        {3, "S121212121215S"},
    };
    bool zstd = false;
    for (const char* version : {"", "v1.0.0", "v2.0.0"}) {
        for (const Case& c : cases) {
            const auto model = container(version, "", crfForcing(c.cls), zstd = !zstd);
            text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
            ASSERT_TRUE(ta.ok()) << version;
            ASSERT_TRUE(ta.has_crf());
            const std::string what = std::string(version) + " class " + std::to_string(c.cls);
            const Analysis r = analyse(ta, kText);
            EXPECT_EQ(breaks(r), c.expected) << what;
            expectLabelsOfRecords(r, what);
        }
    }
    // A strong break after the first word outlasts the repairs and becomes a pause.
    const auto model = container("v1.0.0", "", crfForcing(0), false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    EXPECT_EQ(breaks(analyse(ta, kSsml)), "S14P1111111115S");
}

TEST(PhrasingInDriver, DeepModelClassesWithoutCrfRepairs) {
    struct Case {
        int cls;
        std::string expected;
    };
    const Case cases[] = {
        {0, "S111111111115S"},
        // Every character ends a prosodic word: the word is cut between its characters.
        {1, "S222222222225S"},
        // Phrase boundaries two characters apart stand (the first of each pair of close marks), the
        // one after the first character included: no repair demotes short phrases.
        {2, "S4P24P24P24P24P24P5S"},
        // "O" cuts nothing.
        {3, "S111111111115S"},
    };
    for (bool compressed : {true, false}) {
        for (const Case& c : cases) {
            const DeepModel deep = deepForcing(c.cls, compressed, false, 0.0f);
            const auto model = container("v3.0.0", deep.name, deep.block, compressed);
            text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
            ASSERT_TRUE(ta.ok());
            ASSERT_TRUE(ta.has_deep_model());
            ASSERT_FALSE(ta.has_crf());
            const std::string what = std::string(compressed ? "compressed" : "plain") + " class " + std::to_string(c.cls);
            const Analysis r = analyse(ta, kText);
            EXPECT_EQ(breaks(r), c.expected) << what;
            expectLabelsOfRecords(r, what);
        }
    }
    // v3.1.0 reads its threshold: a "#3" below it is read as "#1".
    for (const auto& [threshold, expected] :
         {std::pair<float, std::string>{0.5f, "S4P24P24P24P24P24P5S"}, {2.0f, "S222222222225S"}}) {
        const DeepModel deep = deepForcing(2, true, true, threshold);
        const auto model = container("v3.1.0", deep.name, deep.block, false);
        text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
        ASSERT_TRUE(ta.ok());
        EXPECT_EQ(breaks(analyse(ta, kText)), expected) << threshold;
    }
    // SSML: the strong break after the second character, through the deep model's own adjustments.
    const DeepModel deep = deepForcing(1, true, false, 0.0f);
    const auto model = container("v3.0.0", deep.name, deep.block, false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    EXPECT_EQ(breaks(analyse(ta, kSsml)), "S24P2222222225S");
}

TEST(PhrasingInDriver, FastSpeechRecordsOfAnAnalysis) {
    const DeepModel deep = deepForcing(2, true, false, 0.0f);
    const auto model = container("v3.0.0", deep.name, deep.block, false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    ASSERT_TRUE(ta.ok());
    const Analysis r = analyse(ta, kText);

    auto fastspeech = [&ta](std::string text, int mode, char lang, std::vector<FastSpeechFeat> feats,
                            std::vector<front::Xlab>* records = nullptr) {
        std::vector<core_type::fragment> fragments;
        std::vector<core_type::norm_piece> pieces;
        front::Alignment alignment;
        ta.ta_fastspeech(text, mode, fragments, pieces, feats, lang, records, alignment);
        return feats;
    };
    const FastSpeechFeat earlier{0, 99, 99};
    // Mandarin: the records of the analysis's labels after the caller's; the first is the leading
    // silence, the last the end record, and each phrase boundary that the "#3" tagger set (a pause
    // in the records) is a "#" record.
    std::vector<front::Xlab> records;
    const std::vector<FastSpeechFeat> feats = fastspeech(kText, 0, 'c', {earlier}, &records);
    std::vector<FastSpeechFeat> expected = {earlier};
    gen_fastspeech_feat(r.labels, expected);
    EXPECT_EQ(feats, expected);
    ASSERT_GE(feats.size(), 3u);
    EXPECT_EQ(feats[1], (FastSpeechFeat{0, fastspeechPhoneId('c', "sil"), fastspeechToneId("0")}));
    EXPECT_EQ(feats.back(), (FastSpeechFeat{0, 1, 8}));
    EXPECT_EQ(records.size(), r.records.size());
    size_t phraseEnds = 0;
    for (const FastSpeechFeat& f : feats) phraseEnds += f.phone_id == fastspeechPhoneId('c', "#") ? 1 : 0;
    size_t pauses = 0;
    for (const front::Xlab& x : r.records) pauses += x.phone == "pau" ? 1 : 0;
    EXPECT_EQ(phraseEnds, pauses);
    EXPECT_GT(pauses, 0u);

    // Mode 1 gives no labels: the Mandarin builder adds the end record alone.
    EXPECT_EQ(fastspeech(kText, 1, 'c', {earlier}), (std::vector<FastSpeechFeat>{earlier, {0, 1, 8}}));
    // An English voice: its label through the English builder, whose end step rewrites the last
    // record given to it (the caller's when there are no labels).
    std::vector<std::string> englishLabels;
    {
        std::string text = kText;
        std::vector<core_type::fragment> fragments;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, englishLabels, 'e', alignment);
    }
    expected = {earlier};
    gen_eng_fastspeech_feat(englishLabels, expected);
    EXPECT_EQ(fastspeech(kText, 0, 'e', {earlier}), expected);
    EXPECT_EQ(fastspeech(kText, 1, 'e', {earlier}), (std::vector<FastSpeechFeat>{{0, 1, 8}}));
    EXPECT_EQ(fastspeech(kText, 1, 'e', {}), (std::vector<FastSpeechFeat>{{0, 1, 8}}));
}

}  // namespace
