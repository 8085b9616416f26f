// The voice builder's dictionary and front model: the committed dictionary reads, damaged ones do not,
// and the built front models give the dictionary's readings through the text analyser.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "acoustic_model_builder.h"
#include "front/interface/interface.h"
#include "front_model_builder.h"
#include "mandarin_dictionary.h"
#include "voice_set.h"
#include "writers/byte_writer.h"

namespace {

using tts::voices::MandarinDictionary;

const std::string kVoices = TTS_VOICES_DIR;

TEST(MandarinDictionary, CommittedFileReadsWithDefaultReadingsFirst) {
    MandarinDictionary d;
    std::string error;
    ASSERT_TRUE(tts::voices::readMandarinDictionary(TTS_MANDARIN_DICT, d, &error)) << error;
    EXPECT_GT(d.chars.size(), 5000u);
    EXPECT_GT(d.words.size(), 50000u);
    // Gives a copy of the first matching entry's syllables, or an empty list when the text is
    // absent. Callers must therefore check the size or use at(), which throws on an empty list
    // where [] would be undefined.
    auto find = [](const std::vector<tts::voices::DictionaryEntry>& list, const std::string& text) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.text == text; });
        return it == list.end() ? std::vector<std::string>{} : it->syllables;
    };
    // Polyphones: the common reading first, the others after it.
    const std::vector<std::string> xing = find(d.chars, "行");
    ASSERT_GE(xing.size(), 2u);
    EXPECT_EQ(xing[0], "xing2");
    EXPECT_NE(std::find(xing.begin(), xing.end(), "hang2"), xing.end());
    EXPECT_EQ(find(d.chars, "长").at(0), "chang2");
    // The word entry carries its own reading: 行 alone starts with xing2, but here it is hang2.
    EXPECT_EQ(find(d.words, "银行"), (std::vector<std::string>{"yin2", "hang2"}));
    EXPECT_EQ(find(d.words, "长大"), (std::vector<std::string>{"zhang3", "da4"}));
}

TEST(MandarinDictionary, DamagedTextAndFramesAreRefused) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"# comment\nc\t行\txing2 hang2\tv\nw\t银行\tyin2 hang2\tn\n", true},
        {"c\t行\txing2\n", false},           // no tag
        {"x\t行\txing2\tn\n", false},        // unknown kind
        {"c\t\txing2\tn\n", false},          // no text
        {"w\t银行\t\tn\n", false},           // no reading
    };
    for (const Case& c : cases) {
        MandarinDictionary d;
        std::string error;
        EXPECT_EQ(tts::voices::parseMandarinDictionary(c.text, d, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        }
    }
    // A frame cut short or with bytes after it must not give a part of the dictionary.
    std::vector<char> frame;
    ASSERT_TRUE(tts::tools::readFile(TTS_MANDARIN_DICT, frame));
    const std::string path = testing::TempDir() + "/damaged_dict.zst";
    // Half the frame, one byte short, and three bytes too many. For the last, min() keeps the copy
    // inside frame and resize() adds three 'x' bytes; for the other two, resize() changes nothing.
    for (size_t keep : {frame.size() / 2, frame.size() - 1, frame.size() + 3}) {
        std::vector<char> damaged(frame.begin(), frame.begin() + static_cast<long>(std::min(keep, frame.size())));
        damaged.resize(keep, 'x');
        ASSERT_TRUE(tts::tools::writeFile(path, damaged));
        MandarinDictionary d;
        EXPECT_FALSE(tts::voices::readMandarinDictionary(path, d, nullptr)) << keep << " of " << frame.size();
    }
}

TEST(VoiceBuilder, UnknownSyllablesAndTagsAreReported) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"c\t行\txeng2\tn\n", "行"},
        {"c\t行\txing2\tzz\n", "unknown tag"},
        {"c\t行\txing2\tn\nw\t行\txing2\tn\n", "twice"},
    };
    for (const auto& c : cases) {
        MandarinDictionary d;
        // Parsing must succeed here: the syllable, the tag name and duplicates are checked only
        // when the model is built. In the last case a one-character word repeats an entry of the
        // character list.
        ASSERT_TRUE(tts::voices::parseMandarinDictionary(c.text, d, nullptr));
        std::vector<char> out;
        std::string error;
        EXPECT_FALSE(tts::voices::buildFrontModel(d, false, out, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(VoiceBuilder, NetworksAreDeterministic) {
    std::vector<std::vector<char>> built;
    for (char language : {'c', 'e', 'j', 'k'}) {
        const std::vector<char> a = tts::voices::buildNeuralModelData(language);
        EXPECT_GT(a.size(), 500000u) << "networks of realistic size";
        // Two builds in the same process must agree byte for byte, so no state or clock may leak
        // into the weights. The loop below then compares with the languages built before, which
        // catches two languages sharing one seed.
        EXPECT_EQ(tts::voices::buildNeuralModelData(language), a) << language;
        for (const std::vector<char>& other : built) EXPECT_NE(a, other) << language << ": a voice of its own";
        built.push_back(a);
    }
    EXPECT_TRUE(tts::voices::buildNeuralModelData('r').empty());
    // Sizes below what the hand-set units need are refused, not written past.
    const tts::voices::NetworkSizes smallest{3, 3, 27, 27};
    EXPECT_FALSE(tts::voices::buildNeuralModelData('c', smallest).empty());
    for (const tts::voices::NetworkSizes& s : {tts::voices::NetworkSizes{2, 3, 27, 27}, tts::voices::NetworkSizes{3, 2, 27, 27},
                                               tts::voices::NetworkSizes{3, 3, 26, 27}, tts::voices::NetworkSizes{3, 3, 27, 26}}) {
        EXPECT_TRUE(tts::voices::buildNeuralModelData('c', s).empty());
        EXPECT_TRUE(tts::voices::buildNeuralVoice('e', s).empty());
    }
}

// The two lists run in parallel, one record to each label; the Mandarin test asserts that their
// sizes agree.
struct Analysis {
    std::vector<std::string> labels;
    std::vector<front::Xlab> records;
};

Analysis analyse(text_analyzer& ta, std::string text, char lang) {
    Analysis r;
    // The call needs somewhere to put its fragments and alignment, but the tests look only at
    // labels and records, so these two are dropped on return.
    std::vector<core_type::fragment> fragments;
    front::Alignment alignment;
    ta.ta(text, 0, fragments, r.labels, lang, alignment, &r.records);
    return r;
}

std::vector<char> builtFile(const std::string& name) {
    std::vector<char> bytes;
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed read is recorded and
    // the calling test goes on with whatever bytes holds.
    EXPECT_TRUE(tts::tools::readFile(kVoices + "/" + name, bytes)) << name;
    return bytes;
}

TEST(BuiltVoices, FrontModelsLoadWithEveryBlock) {
    for (const char* name : {"mandarin.front", "english.front", "english-hmm.front"}) {
        // Declared before the analyser, which is given a pointer into it, so that the bytes are
        // destroyed after it.
        const std::vector<char> model = builtFile(name);
        text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
        ASSERT_TRUE(ta.ok()) << name;
        EXPECT_EQ(ta.version(), tts::voices::kFrontModelVersion) << name;
        EXPECT_TRUE(ta.has_crf()) << name;
    }
    const std::vector<char> model = builtFile("english.front");
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    EXPECT_GT(analyse(ta, "The cat sat on the mat.", 'e').labels.size(), 10u);
}

// Syllables of the analysis as initial + final + tone ("h ang 2"), pauses left out.
std::vector<std::string> syllables(const std::vector<front::Xlab>& records) {
    std::vector<std::string> out;
    // Holds an initial until its final arrives. Records "h" and then "ang" with tone 2 give "h ang
    // 2"; "in" with nothing pending gives "in 2". Clearing it after each final keeps one
    // syllable's initial from being put before the next.
    std::string pending;
    for (const front::Xlab& r : records) {
        if (front::is_pause_phone(r.phone)) continue;
        // An initial is followed by its final within the same syllable; finals carry the tone.
        if (r.phone.find_first_of("aeiouv") == std::string::npos) {
            pending = r.phone + " ";
            continue;
        }
        out.push_back(pending + r.phone + " " + std::to_string(r.tone));
        pending.clear();
    }
    return out;
}

TEST(BuiltVoices, MandarinSentenceGetsTheDictionarysReadingsAndPhrases) {
    const std::vector<char> model = builtFile("mandarin.front");
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    ASSERT_TRUE(ta.ok());
    const Analysis r = analyse(ta, "我们一起去银行办事，长大以后想当校长。", 'c');
    ASSERT_EQ(r.labels.size(), r.records.size());
    const std::vector<std::string> s = syllables(r.records);
    // An assertion rather than an expectation, since the lines below index up to s[16]. The text
    // has nine characters before the comma and eight after it.
    ASSERT_EQ(s.size(), 17u) << "one syllable per character";
    // Words choose the polyphones' readings: 银行 yin2 hang2 (not xing2), 长大 zhang3, 校长 zhang3.
    EXPECT_EQ(s[5], "in 2");  // 银: zero initial
    EXPECT_EQ(s[6], "h ang 2");
    EXPECT_EQ(s[9], "zh ang 3");
    EXPECT_EQ(s[16], "zh ang 3");
    // Tone sandhi on 一起 (yi1 qi3 -> yi4) comes from the engine, not the dictionary.
    EXPECT_EQ(s[2], "i 4");
    // The comma ends an intonational phrase: the syllable before it carries a higher break than those
    // inside the words.
    int beforeComma = -1, insideWord = -1, seen = 0;
    for (const front::Xlab& x : r.records) {
        if (front::is_pause_phone(x.phone) || x.tone < 0) continue;
        if (x.phone.find_first_of("aeiouv") == std::string::npos) continue;
        ++seen;
        if (seen == 9) beforeComma = x.break_level;  // 事
        if (seen == 6) insideWord = x.break_level;   // 银
    }
    EXPECT_GT(beforeComma, insideWord);
}


TEST(VoiceBuilder, TrainedMandarinWeightsReplaceTheSeededNetworks) {
    const std::string weights = std::string(TTS_SOURCE_DIR) + "/tools/train/weights/mandarin/model.data.zst";
    std::string data, error;
    if (!tts::voices::readTextFile(weights, data, &error)) GTEST_SKIP() << "no trained weights: " << error;
    const std::string dir = testing::TempDir() + "voiceset_trained";
    // Accepts a directory that is already there, such as one left by an earlier run that stopped
    // at an assertion.
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(tts::voices::writeVoiceSet(TTS_MANDARIN_DICT, dir, &error, {weights, "", ""})) << error;
    std::vector<char> acoustic;
    ASSERT_TRUE(tts::tools::readFile(dir + "/mandarin.acoustic", acoustic));
    const std::string bytes(acoustic.begin(), acoustic.end());
    EXPECT_NE(bytes.find("\"id\":\"trained-mandarin\""), std::string::npos);
    // Must come before the subtraction below, which is unsigned and would wrap if the container
    // were shorter than the weights. The comparison then takes the last data.size() bytes, so the
    // model data has to be the final part of the container.
    ASSERT_GE(bytes.size(), data.size());
    EXPECT_EQ(bytes.substr(bytes.size() - data.size()), data) << "the model data is the weights file's";
    // A missing weights file fails the whole set, naming the file.
    EXPECT_FALSE(tts::voices::writeVoiceSet(TTS_MANDARIN_DICT, dir, &error, {"", dir + "/missing.zst", ""}));
    EXPECT_NE(error.find("missing.zst"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
