#include "front-english/eng_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "front-english/eng_entry.h"
#include "text_fixture.h"

namespace {

using english_text_test::NoTrees;
using english_text_test::TestLexicon;

std::vector<std::string> entryStrings(const char* text, char mode) {
    int count = 0, tokenCount = 0;
    int tokenWords[1000] = {};
    char** out = Flite_HTS_Engine_synthesize(nullptr, text, &count, tokenWords, &tokenCount, mode);
    std::vector<std::string> s;
    for (int i = 0; out && i < count; ++i) {
        s.push_back(out[i]);
        std::free(out[i]);
    }
    std::free(out);
    return s;
}

class LabelWriter : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(InitEng(), nullptr); }
    TestLexicon lex_;
    NoTrees trees_;
};

TEST_F(LabelWriter, HandWrittenFixture) {
    std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/front-english/data/the_cat_sat_labels.txt");
    ASSERT_TRUE(in.good());
    std::vector<std::string> labels, records, *to = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[labels]") to = &labels;
        else if (line == "[records]") to = &records;
        else if (to) to->push_back(line);
    }
    EXPECT_EQ(entryStrings("the cat sat, on the mat.", 'e'), labels);
    EXPECT_EQ(entryStrings("the cat sat, on the mat.", 'c'), records);
}

TEST_F(LabelWriter, EdgesOfTheLabel) {
    // Two words the break network keeps in one phrase, so the edges are those of the writer alone.
    const auto labels = entryStrings("the dog", 'e');
    ASSERT_EQ(labels.size(), 7u);  // pau dh ax d aa g pau
    for (const std::string& l : labels) EXPECT_NE(l.find("AAA;"), std::string::npos);
    // The first phone: nothing two places back, the initial pause before it.
    EXPECT_EQ(labels[1].substr(labels[1].find("AAA;") + 4, 6), "x^pau-");
    // The onset "d" finds its vowel ahead of it.
    EXPECT_NE(labels[3].find("|aa/C:"), std::string::npos);
    // Last phrase: no next phrase; first word: no previous word.
    EXPECT_NE(labels[5].find("/I:x=x/"), std::string::npos);
    EXPECT_NE(labels[1].find("/D:x_x/"), std::string::npos);
}

TEST_F(LabelWriter, OverlongValuesAreCutAtTheStringsEnd) {
    // An end tone far longer than any label: the writer stays inside its 600 bytes.
    int tokenCount = 0;
    int tokenWords[1000] = {};
    cst_utterance* u = flite_synth_text_ttsinfo("the cat", getEngV(), tokenWords, &tokenCount);
    ASSERT_NE(u, nullptr);
    const std::string huge(2000, 'p');
    char buf[ENG_LABEL_SIZE + 16];
    std::memset(buf, '#', sizeof buf);
    cst_item* seg = item_next(relation_head(utt_relation(u, "Segment")));
    item_set_string(path_to_item(seg, "R:SylStructure.parent.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern"),
                    "endtone", huge.c_str());
    eng_write_label(seg, buf, 0, 0, 'e');
    // The value is cut to the writer's field size; the label keeps all its groups.
    const std::string label(buf);
    EXPECT_LT(label.size(), static_cast<size_t>(ENG_LABEL_SIZE));
    EXPECT_NE(label.find("|" + std::string(99, 'p') + "/I:"), std::string::npos) << label;
    EXPECT_NE(label.find("/J:"), std::string::npos);
    for (size_t i = ENG_LABEL_SIZE; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#');
    delete_utterance(u);
}

}  // namespace
