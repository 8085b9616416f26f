// Every sentence of the Japanese corpus through the whole road: each label has the format's fields,
// the fields agree with each other, and every centre phone is one the voices' questions know.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front/prosody/fastspeech_feat.h"
#include "htsvoice_file.h"
#include "inference/question_sets.h"
#include "label_fixture.h"
#include "road_fixture.h"

namespace {

// Runs each sentence of the corpus through Open_JTalk_Parse and checks the labels against one
// another, with no stored results. A regular expression splits a label into 47 groups, and the
// numbers used in the checks are those noted beside the expression. The phones allowed come from
// the question set, narrowed to those the voice file also names when it can be read. All sentences
// share one loaded record, and a fatal failure in one sentence ends the run.
const char* const kCorpus = TTS_TEST_DATA_DIR "/data/sentences/ja.txt";
const char* const kVoice = TTS_TEST_DATA_DIR "/../../shared/data/tohoku-f01/tohoku-f01-neutral.htsvoice";

// A file that cannot be opened gives an empty list, just as an empty file does, and the test then
// skips.
std::vector<std::string> corpus() {
    std::vector<std::string> lines;
    std::ifstream in(kCorpus);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// One label: every field of the format, "xx" where a value may be absent.
const std::regex& labelFormat() {
    // This one admits a minus sign, the next does not. Both admit xx, which std::stoi cannot
    // convert, so a check has to rule out xx before it calls num. The three counts after /K: are
    // digits in every label that matches.
    static const std::string n = "(xx|-?[0-9]+)";
    static const std::string code = "(xx|[0-9]+)";
    static const std::string p = "([A-Za-z_]+)";
    static const std::regex re("^" + p + "\\^" + p + "-" + p + "\\+" + p + "=" + p +             // phones
                               "/A:" + n + "\\+" + n + "\\+" + n +                                 // 6-8
                               "/B:" + code + "-" + code + "_" + code +                            // 9-11
                               "/C:" + code + "_" + code + "\\+" + code +                          // 12-14
                               "/D:" + code + "\\+" + code + "_" + code +                          // 15-17
                               "/E:" + n + "_" + n + "!" + n + "_xx-" + n +                        // 18-21
                               "/F:" + n + "_" + n + "#" + n + "_xx@" + n + "_" + n + "\\|" + n + "_" + n +  // 22-28
                               "/G:" + n + "_" + n + "%" + n + "_xx_" + n +                        // 29-32
                               "/H:" + n + "_" + n +                                               // 33-34
                               "/I:" + n + "-" + n + "@" + n + "\\+" + n + "&" + n + "-" + n + "\\|" + n + "\\+" + n +  // 35-42
                               "/J:" + n + "_" + n +                                               // 43-44
                               "/K:([0-9]+)\\+([0-9]+)-([0-9]+)$");                                // 45-47
    return re;
}

// The match holds iterators into text, so text must not change or move once it is matched. This is
// why checkUtterance sizes its vector first and then matches each element in place; a copied
// Fields would still refer to the old string.
struct Fields {
    std::smatch m;
    std::string text;
    std::string at(int i) const { return m[i].str(); }
    int num(int i) const { return std::stoi(m[i].str()); }
    bool xx(int i) const { return m[i].str() == "xx"; }
    std::string phone() const { return at(3); }
};

// Centre phones named by questions of the form *-X+*.
void centrePhones(const std::string& pattern, std::set<std::string>* out) {
    // From "*-sil+*", 7 characters, it takes 3 from position 2: sil. The length test has to come
    // first, since for a single character size - 2 would wrap and compare would throw.
    if (pattern.size() > 3 && pattern.compare(0, 2, "*-") == 0 && pattern.compare(pattern.size() - 2, 2, "+*") == 0)
        out->insert(pattern.substr(2, pattern.size() - 4));
}

std::set<std::string> questionSetPhones() {
    std::set<std::string> out;
    const inference::jap_qs qs;
    for (const std::string& line : qs.questions) {
        std::size_t start = 0;
        while (start <= line.size()) {
            const std::size_t comma = line.find(',', start);
            // For the last piece comma is npos, and substr cuts the oversized count at the end of
            // the line. Pieces of another form add nothing.
            centrePhones(line.substr(start, comma - start), &out);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return out;
}

// An unreadable voice is reported through found, so that the caller can tell it from a voice whose
// questions name no phone.
std::set<std::string> voicePhones(bool* found) {
    std::set<std::string> out;
    tts::htsvoice::VoiceFile voice;
    std::string error;
    *found = std::ifstream(kVoice).good() && tts::htsvoice::readVoiceFile(kVoice, voice, error);
    if (!*found) return out;
    auto collect = [&](const tts::htsvoice::Model& model) {
        for (const auto& q : model.questions)
            for (const std::string& pattern : q.patterns) centrePhones(pattern, &out);
    };
    collect(voice.duration);
    for (const auto& stream : voice.streams) collect(stream.model);
    return out;
}

// The checks of one sentence's labels; failures name the sentence.
void checkUtterance(const std::string& sentence, const std::vector<std::string>& labels,
                    const std::set<std::string>& known) {
    SCOPED_TRACE(sentence);
    // Two silences and at least one phone between them. It also makes the indexes 1 and size - 2
    // below valid.
    ASSERT_GE(labels.size(), 3u);
    std::vector<Fields> f(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        f[i].text = labels[i];
        ASSERT_TRUE(std::regex_match(f[i].text, f[i].m, labelFormat())) << labels[i];
    }
    // Silences at both ends only; pauses neither first, last nor twice in a row.
    EXPECT_EQ(f.front().phone(), "sil");
    EXPECT_EQ(f.back().phone(), "sil");
    EXPECT_NE(f[1].phone(), "pau");
    EXPECT_NE(f[f.size() - 2].phone(), "pau");
    for (std::size_t i = 1; i + 1 < f.size(); ++i) {
        const std::string ph = f[i].phone();
        EXPECT_NE(ph, "sil") << labels[i];
        if (ph == "pau") {
            EXPECT_NE(f[i + 1].phone(), "pau") << labels[i];
        }
        // A search at position 0 alone tests for a prefix. Phones with the English prefix are not
        // looked up in the set, which is built from the Japanese questions.
        if (ph.rfind("eng_", 0) != 0) {
            EXPECT_TRUE(known.count(ph)) << ph << " in " << labels[i];
        }
    }
    const int breathGroups = f[0].num(45), phrases = f[0].num(46), morae = f[0].num(47);
    const Fields* previous = nullptr;  // the last label of a mora, pause and English pause excepted
    bool pauseSince = false;
    for (std::size_t i = 1; i + 1 < f.size(); ++i) {
        const Fields& l = f[i];
        EXPECT_EQ(l.at(45) + "+" + l.at(46) + "-" + l.at(47), f[0].at(45) + "+" + f[0].at(46) + "-" + f[0].at(47));
        if (l.phone() == "pau") {
            pauseSince = true;
            continue;
        }
        // Leaves previous and pauseSince as they are, so the labels on both sides are still
        // compared as neighbours. It also keeps xx away from num.
        if (l.xx(22)) continue;  // eng_sp
        // position + remaining - 1 = count, below the clamps
        if (l.num(22) < 49) {
            // The second mora of a five-mora phrase has position 2 and 4 remaining: 2 + 4 - 1 = 5.
            // A count of 49 may stand for a longer phrase, so the sum is not checked from there
            // on.
            EXPECT_EQ(l.num(7) + l.num(8) - 1, l.num(22)) << l.text;
        }
        if (l.num(35) < 49) {
            EXPECT_EQ(l.num(25) + l.num(26) - 1, l.num(35)) << l.text;
        }
        if (l.num(36) < 99) {
            EXPECT_EQ(l.num(27) + l.num(28) - 1, l.num(36)) << l.text;
        }
        if (breathGroups < 19) {
            EXPECT_EQ(l.num(37) + l.num(38) - 1, breathGroups) << l.text;
        }
        if (phrases < 49) {
            EXPECT_EQ(l.num(39) + l.num(40) - 1, phrases) << l.text;
        }
        if (morae < 199) {
            EXPECT_EQ(l.num(41) + l.num(42) - 1, morae) << l.text;
        }
        if (previous) {
            // Either position may mark the change: field 39 counts phrases through the utterance
            // and can stand still at its limit, while field 25 counts within the breath group.
            const bool newPhrase = previous->at(39) != l.at(39) || previous->at(25) != l.at(25);
            if (newPhrase) {
                // The neighbours describe each other as the phrase describes itself.
                EXPECT_EQ(l.at(18) + "_" + l.at(19) + "!" + l.at(20), previous->at(22) + "_" + previous->at(23) + "!" + previous->at(24)) << l.text;
                EXPECT_EQ(previous->at(29) + "_" + previous->at(30) + "%" + previous->at(31), l.at(22) + "_" + l.at(23) + "%" + l.at(24)) << l.text;
                // A pause between two phrases gives 0 on both sides of it, in field 21 of the
                // later phrase and field 32 of the earlier one; phrases that adjoin have 1.
                EXPECT_EQ(l.at(21), pauseSince ? "0" : "1") << l.text;
                EXPECT_EQ(previous->at(32), pauseSince ? "0" : "1") << previous->text;
            } else {
                // Within a phrase, what its labels say about the phrase itself must not vary.
                EXPECT_EQ(l.at(22) + l.at(23) + l.at(24), previous->at(22) + previous->at(23) + previous->at(24));
            }
        } else {
            EXPECT_TRUE(l.xx(18)) << l.text;  // the first phrase has none before it
        }
        previous = &l;
        pauseSince = false;
    }
    if (previous) {
        EXPECT_EQ(previous->at(29), "xx") << previous->text;  // nor the last one after it
    }
    std::vector<FastSpeechFeat> feats;
    testing::internal::CaptureStdout();  // the builder notes each boundary record it takes back
    gen_japan_fastspeech_feat(labels, feats);
    testing::internal::GetCapturedStdout();
    // At least one record for each label between the two silences.
    EXPECT_GE(feats.size(), labels.size() - 2);
}

TEST(JtalkCorpus, EverySentencesLabelsAgree) {
    ROAD_REQUIRE_DICTIONARY();
    const std::vector<std::string> sentences = corpus();
    if (sentences.empty()) GTEST_SKIP() << "needs the sentence corpus " << kCorpus;
    ROAD_REQUIRE_ENGLISH();
    std::set<std::string> known = questionSetPhones();
    // Checks the parsing of the questions first: an empty or partial set would otherwise show up
    // as a failure in nearly every sentence.
    ASSERT_TRUE(known.count("a") && known.count("sil") && known.count("pau") && known.count("cl"));
    bool haveVoice = false;
    const std::set<std::string> voice = voicePhones(&haveVoice);
    if (haveVoice) {
        std::set<std::string> both;
        for (const std::string& p : known)
            if (voice.count(p)) both.insert(p);
        // A phone now has to be known to the question set and to the voice.
        known = both;
    }
    road_test::LoadedRecord r;
    ASSERT_TRUE(r.loaded);
    testing::internal::CaptureStderr();
    for (const std::string& sentence : sentences) {
        checkUtterance(sentence, Open_JTalk_Parse(&r.record, sentence.c_str()), known);
        // A failed ASSERT returns from checkUtterance alone, so the loop has to look for it here.
        if (HasFatalFailure()) break;
    }
    testing::internal::GetCapturedStderr();
    // The sentences have been checked by now; the skip marks the result as partial, and failures
    // recorded above still count.
    if (!haveVoice) GTEST_SKIP() << "checked against the Japanese question set only: the tohoku-f01 voice's questions need " << kVoice;
}

}  // namespace
