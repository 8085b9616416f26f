/*
 * Runs requests through text_analyzer from raw text to labels, using small models built in memory
 * by frontModel. A request is trimmed, filtered and cut into fragments; Mandarin and English parts
 * then yield labels and Xlab records, while the alignment table leads back to positions in the
 * request. The tests also fix what happens to the caller's output when there is nothing to say, a
 * mode stops early or the model is unreadable. The English front end is shared by the analysers
 * and lives as long as one of them does, so tests that call it directly need a living analyser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <cstdlib>

#include "front-english/eng_entry.h"
#include "front/interface/english_fragments.h"
#include "front/interface/front_end.h"
#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

using small_model::frontModel;

// Gathers the outputs of one ta call, so a test can compare them with each other.
struct Analysis {
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    front::Alignment alignment;
    std::vector<front::Xlab> records;
};

// Takes the text by value because ta may rewrite it. Tests that check what the caller's string
// looks like afterwards call ta themselves.
Analysis analyse(text_analyzer& ta, std::string text, char lang = 'c', int mode = 0) {
    Analysis r;
    ta.ta(text, mode, r.fragments, r.labels, lang, r.alignment, &r.records);
    return r;
}

TEST(TextAnalyzer, PlainMandarinSentence) {
    // The plain and the compressed container must lead to identical labels.
    for (bool zstd : {false, true}) {
        const auto model = frontModel(zstd);
        text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
        ASSERT_TRUE(ta.ok());
        EXPECT_TRUE(ta.has_crf());
        EXPECT_FALSE(ta.has_deep_model());
        // The expected labels show the current phone after the minus, the previous one after the
        // plus and the next one after the #. "-i+n#h" is thus the i of 你, between n and h. Two
        // syllables of two phones each, with a silence at either end, make six labels.
        const Analysis r = analyse(ta, "  你好。 ");
        // Tone sandhi of the pronunciation model reads the first of two third tones as tone 6.
        const std::vector<std::string> expected = {
            "-sil+sil#n+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|",
            "-n+sil#i+1$0+x&x+6!3+x|0+0;3+3=3+0@0+0^0+1_1+0-0#2$2#1&1#0!0#1|",
            "-i+n#h+1$0+x&x+6!3+x|2+0;3+3=3+0@0+0^0+1_1+0-0#2$2#1&1#0!0#1|",
            "-h+i#ao+0$0+x&6+3!x+x|0+2;3+3=3+1@1+0^0+0_0+0-0#2$2#1&1#0!0#1|",
            "-ao+h#sil+1$0+x&6+3!x+x|2+2;3+3=3+1@1+0^0+0_0+0-0#2$2#1&1#0!0#1|",
            "-sil+ao#sil+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|",
        };
        EXPECT_EQ(r.labels, expected) << zstd;
        EXPECT_EQ(r.records.size(), expected.size());
        ASSERT_EQ(r.fragments.size(), 1u);
        EXPECT_EQ(r.fragments[0].offset, 2) << "the trimmed blanks keep their request positions";
        // The request has six characters: two blanks, 你, 好, 。 and a last blank. Trimming leaves
        // three entries, the first of them with position 2.
        ASSERT_EQ(r.alignment.size(), 3u);
        EXPECT_EQ(r.alignment[0].second, 2);
    }
}

TEST(TextAnalyzer, VersionedContainersNormalise) {
    for (const char* version : {"v0.5.0", "v1.0.0", "v2.0.0"}) {
        const auto model = frontModel(true, version);
        text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
        ASSERT_TRUE(ta.ok()) << version;
        EXPECT_EQ(ta.version(), version);
        EXPECT_EQ(ta.has_crf(), std::string(version) != "v0.5.0");
        std::string text = "你好，2026。";
        std::vector<core_type::fragment> fragments;
        std::vector<core_type::norm_piece> pieces;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, pieces, labels, 'c', alignment, nullptr);
        EXPECT_FALSE(pieces.empty()) << version;
        ASSERT_FALSE(fragments.empty());
        EXPECT_EQ(fragments[0].text.find("2026"), std::string::npos) << fragments[0].text;
        // Normalisation rewrites the text for the fragments while the caller's string keeps its
        // digits.
        EXPECT_EQ(text, "你好，2026。");
        EXPECT_GE(labels.size(), 6u);
        EXPECT_EQ(labels[1].substr(0, 8), "-n+sil#i");
        // A negative position marks a discarded character, and there should be none here, even
        // though the digits were replaced by other text.
        for (const auto& a : alignment) EXPECT_GE(a.second, 0) << version;
    }
}

// A break in front of the full stop must not change the labels, so the document and the plain
// sentence are compared label by label.
TEST(TextAnalyzer, SsmlIsReadByItsText) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    const Analysis plain = analyse(ta, "你好。");
    std::string text = "<speak>你好<break time=\"200ms\"/>。</speak>";
    Analysis ssml;
    ta.ta(text, 0, ssml.fragments, ssml.labels, 'c', ssml.alignment, nullptr);
    EXPECT_EQ(ssml.labels, plain.labels);
    EXPECT_EQ(text, "你好。") << "the caller gets the text without markup";
    ASSERT_EQ(ssml.alignment.size(), 3u);
    // Positions count characters of the text without markup: 你 is 0, 好 is 1 and 。 is 2, although
    // the full stop stands much further back in the document.
    EXPECT_EQ(ssml.alignment[2].second, 2);
}

// Two breaks in different places take different ways: the one before any text is stored on the
// record of the leading silence, and the one between words adds a pau phone of its own.
TEST(TextAnalyzer, SsmlBreakBecomesAPause) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    const Analysis r = analyse(ta, "<speak><break time=\"300ms\"/>你好<break strength=\"strong\"/>世界。</speak>");
    std::vector<std::string> phones;
    for (const auto& x : r.records) phones.push_back(x.phone);
    ASSERT_EQ(r.labels.size(), r.records.size());
    const auto pau = std::find(phones.begin(), phones.end(), "pau");
    ASSERT_NE(pau, phones.end()) << r.labels.size();
    // The phone before the pause must be the last one of 好, which places the break behind 你好 and
    // not inside it or after 世界.
    EXPECT_EQ(r.records[static_cast<size_t>(pau - phones.begin()) - 1].phone, "ao");
    EXPECT_EQ(r.records[0].ssml_break_time, "300ms") << "the leading silence takes the document's break";
}

// The English words split the sentence into three fragments, but the result must still read as one
// utterance: silence at the two ends and no pause at the seams.
TEST(TextAnalyzer, MandarinAroundEnglishWords) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    const Analysis r = analyse(ta, "你好ＯＫ世界。");
    ASSERT_EQ(r.fragments.size(), 3u);
    EXPECT_TRUE(r.fragments[1].is_english);
    EXPECT_EQ(r.fragments[1].offset, 2);
    // No phrase break before the English words: the last final of 你好 ends a prosodic word only.
    ASSERT_GE(r.records.size(), 5u);
    // Record 0 is the leading silence and n, i, h follow, so record 4 is the final of 好.
    EXPECT_EQ(r.records[4].phone, "ao");
    EXPECT_EQ(r.records[4].break_level, 2);
    EXPECT_EQ(r.labels.front().substr(0, 10), "-sil+sil#n");
    EXPECT_EQ(r.labels.back().substr(0, 5), "-sil+");
    for (const auto& l : r.labels) EXPECT_EQ(l.find("-pau+"), std::string::npos) << l;
}

// split_sentence: the text trimmed and filtered in place, cut as it stands, the fragments' offsets and
// the rebuilt table pointing into the text given.
TEST(TextAnalyzer, SplitSentenceTrimsFiltersAndCuts) {
    struct Fragment {
        std::string text;
        bool english;
        int offset;
    };
    // positions gives, for every stored character, its place in the request before trimming and
    // filtering. In 你好\t😀ＯＫ\n世界 the tab and the emoji take 2 and 3 and the line feed takes 6, so
    // the table is 0, 1, 4, 5, 7, 8 and the fragments start at 0, 4 and 7.
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
        std::vector<Fragment> fragments;
        std::vector<int> positions;  // the table's position of every stored character
    } cases[] = {
        {"plain Mandarin", "你好世界。", "你好世界。", {{"你好世界。", false, 0}}, {0, 1, 2, 3, 4}},
        {"Mandarin with English", "你好ＯＫ世界", "你好ＯＫ世界",
         {{"你好", false, 0}, {"ＯＫ", true, 2}, {"世界", false, 4}}, {0, 1, 2, 3, 4, 5}},
        // The cutter reads full-width letters as English (what normalisation makes of ASCII in ta); ASCII
        // letters stay with the text around them.
        {"ASCII letters inside Mandarin", "你好ok世界", "你好ok世界", {{"你好ok世界", false, 0}}, {0, 1, 2, 3, 4, 5}},
        {"text not read as Mandarin", "hello world", "hello world", {{"hello world", true, 0}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"leading and trailing blanks", "  你好。 ", "你好。", {{"你好。", false, 2}}, {2, 3, 4}},
        {"dropped characters move the later offsets", "你好\t😀ＯＫ\n世界", "你好ＯＫ世界",
         {{"你好", false, 0}, {"ＯＫ", true, 4}, {"世界", false, 7}}, {0, 1, 4, 5, 7, 8}},
        {"text the filter empties", " \t😀\n ", "", {}, {}},
        {"punctuation only: kept, but nothing to say", "。", "。", {}, {0}},
    };
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    ASSERT_TRUE(ta.ok());
    // One analyser serves all the cases in turn, so anything it kept from an earlier text would
    // show up in a later one.
    for (const Case& c : cases) {
        std::string text = c.text;
        // What an earlier text left behind is replaced.
        std::vector<core_type::fragment> fragments(2);
        front::Alignment alignment(9, {L'x', 7});
        ta.split_sentence(text, fragments, alignment);
        EXPECT_EQ(text, c.stored) << c.name;
        ASSERT_EQ(fragments.size(), c.fragments.size()) << c.name;
        for (size_t i = 0; i < fragments.size(); ++i) {
            EXPECT_EQ(fragments[i].text, c.fragments[i].text) << c.name << ", fragment " << i;
            EXPECT_EQ(fragments[i].is_english != 0, c.fragments[i].english) << c.name << ", fragment " << i;
            EXPECT_EQ(fragments[i].offset, c.fragments[i].offset) << c.name << ", fragment " << i;
        }
        std::vector<int> positions;
        for (const auto& entry : alignment) positions.push_back(entry.second);
        EXPECT_EQ(positions, c.positions) << c.name;
    }
    // The same text through ta (mode 1 stops after the fragments) is cut alike.
    std::string text = "  你好ＯＫ世界。 ";
    std::vector<core_type::fragment> split, analysed;
    front::Alignment split_alignment, analysed_alignment;
    std::vector<std::string> labels;
    // split_sentence changes its text in place, so it works on a copy and ta receives the request
    // untouched. Otherwise ta would get trimmed text and its offsets would be smaller by the two
    // leading blanks.
    std::string copy = text;
    ta.split_sentence(copy, split, split_alignment);
    ta.ta(text, 1, analysed, labels, 'c', analysed_alignment, nullptr);
    ASSERT_EQ(split.size(), analysed.size());
    for (size_t i = 0; i < split.size(); ++i) {
        EXPECT_EQ(split[i].text, analysed[i].text);
        EXPECT_EQ(split[i].offset, analysed[i].offset);
    }
    EXPECT_EQ(split_alignment, analysed_alignment);

    // An analyser without a model gives no fragments.
    std::vector<char> cut = model;
    cut.resize(cut.size() / 2);
    text_analyzer broken(cut.data(), static_cast<long>(cut.size()), nullptr);
    ASSERT_FALSE(broken.ok());
    // The vector starts with one fragment, so an empty result shows that the broken analyser
    // cleared it and didn't just return.
    std::vector<core_type::fragment> none(1);
    std::string t = "你好";
    broken.split_sentence(t, none, split_alignment);
    EXPECT_TRUE(none.empty());
}

// Three cases treat old output differently. Blank text counts as a request with nothing to say, so
// labels and fragments are emptied. An empty string returns before anything is changed, and mode 1
// fills the fragments but leaves the labels alone.
TEST(TextAnalyzer, NothingToSayAndModes) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    Analysis blank;
    blank.labels = {"old"};
    blank.fragments.resize(2);
    std::string text = " \t ";
    ta.ta(text, 0, blank.fragments, blank.labels, 'c', blank.alignment, nullptr);
    EXPECT_TRUE(blank.labels.empty());
    EXPECT_TRUE(blank.fragments.empty());

    Analysis empty;
    empty.labels = {"old"};
    std::string nothing;
    ta.ta(nothing, 0, empty.fragments, empty.labels, 'c', empty.alignment, nullptr);
    EXPECT_EQ(empty.labels, std::vector<std::string>{"old"}) << "an empty request touches nothing";

    Analysis fragments_only;
    fragments_only.labels = {"old"};
    std::string t = "你好。";
    ta.ta(t, 1, fragments_only.fragments, fragments_only.labels, 'c', fragments_only.alignment, nullptr);
    EXPECT_EQ(fragments_only.labels, std::vector<std::string>{"old"});
    EXPECT_EQ(fragments_only.fragments.size(), 1u);

    // An English voice whose request keeps no English text gets the one default label.
    const Analysis no_english = analyse(ta, "你好。", 'e');
    ASSERT_EQ(no_english.labels.size(), 1u);
    EXPECT_EQ(no_english.labels[0].substr(0, 10), "ay^d-pau+x");
}

// The expected labels come from calling the English front end directly, so the analyser must
// neither add, lose nor reorder any. ta has to stay alive during those calls, because it keeps
// that front end running.
TEST(TextAnalyzer, EnglishVoiceTakesTheEnglishFrontEndsLabels) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    const Analysis r = analyse(ta, "Hello world. Good morning.", 'e');
    // The same sentences straight through the English front end, one call per sentence.
    std::vector<std::string> want;
    // The blank after the first full stop belongs to the second sentence, so it has to be passed
    // along with it.
    for (const char* sentence : {"Hello world.", " Good morning."}) {
        int count = 0, token_count = 0;
        std::vector<int> tokens(1000);
        char** out = Flite_HTS_Engine_synthesize(nullptr, sentence, &count, tokens.data(), &token_count, 'e');
        ASSERT_NE(out, nullptr) << sentence;
        front::append_english_labels(out, count, want);
        // The array has count + 4 slots. The last four are null, which std::free accepts, so one
        // loop can cover the whole array before the array itself is released.
        for (int i = 0; i < count + 4; ++i) std::free(out[i]);
        std::free(out);
    }
    EXPECT_EQ(r.labels, want);
    ASSERT_EQ(r.records.size(), r.labels.size()) << "one record per phone";
    for (const auto& l : r.labels) EXPECT_EQ(l.find("AAA;"), std::string::npos) << l;
}

// The analysers share one English voice: the first one starts it, a second one gets the same
// pointer, and it is stopped when the last one is destroyed. Releasing the first analyser before
// the second shows that the voice isn't tied to the one that started it.
TEST(TextAnalyzer, EnglishFrontEndLivesWhileAnyAnalyserDoes) {
    const auto model = frontModel(false);
    // Holds as long as other tests destroy their analysers before they end; a static analyser in
    // this program would break it.
    ASSERT_EQ(getEngV(), nullptr) << "no analyser is alive between tests";
    auto first = std::make_unique<text_analyzer>(model.data(), static_cast<long>(model.size()), nullptr);
    cst_voice* const voice = getEngV();
    ASSERT_NE(voice, nullptr);
    auto second = std::make_unique<text_analyzer>(model.data(), static_cast<long>(model.size()), nullptr);
    EXPECT_EQ(getEngV(), voice) << "started once";
    first.reset();
    EXPECT_EQ(getEngV(), voice) << "the second analyser still needs it";
    EXPECT_GT(analyse(*second, "Good morning.", 'e').labels.size(), 5u);
    second.reset();
    EXPECT_EQ(getEngV(), nullptr) << "stopped with the last analyser";
    // A damaged container still counts: the English front end follows the analyser's life.
    {
        text_analyzer damaged("", 0, nullptr);
        EXPECT_FALSE(damaged.ok());
        EXPECT_NE(getEngV(), nullptr);
    }
    EXPECT_EQ(getEngV(), nullptr);
}

// Three kinds of damage are covered: a missing end, a cut inside an early block and a zstd tag
// without a usable frame. Each must leave ok() false.
TEST(TextAnalyzer, UnreadableContainersGiveNoLabels) {
    auto cut = frontModel(false);
    cut.resize(cut.size() - 10);
    std::vector<char> versioned = frontModel(false, "v1.0.0");
    versioned.resize(60);  // cut inside the normalisation block
    const std::vector<char> junk = {'z', 's', 't', 'd', 0, 1};
    const std::vector<char>* cases[] = {&cut, &versioned, &junk};
    for (const std::vector<char>* bytes : cases) {
        text_analyzer ta(bytes->data(), static_cast<long>(bytes->size()), nullptr);
        EXPECT_FALSE(ta.ok());
        Analysis r;
        // The old label must disappear. A caller that doesn't check ok() then gets no labels
        // instead of those of an earlier request.
        r.labels = {"old"};
        std::string text = "你好。";
        ta.ta(text, 0, r.fragments, r.labels, 'c', r.alignment, nullptr);
        EXPECT_TRUE(r.labels.empty());
    }
    // The constructor that takes a path must report a file that can't be read through ok() as
    // well.
    text_analyzer missing("/nonexistent/front.dat", nullptr);
    EXPECT_FALSE(missing.ok());
}

// Follows the user dictionary over a change of model. update() returns 0 on success and leaves the
// analyser usable with an empty dictionary, so words added earlier have to be added again by the
// caller.
TEST(TextAnalyzer, UpdateAndUserDictionary) {
    const auto model = frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    EXPECT_TRUE(ta.add_words("世你"));
    // The second line holds three words separated by blanks and makes the call return -1.
    EXPECT_EQ(ta.addUserDict("世你\n甲 乙 丙"), -1);
    EXPECT_EQ(ta.update(model.data(), static_cast<long>(model.size())), 0);
    EXPECT_TRUE(ta.ok());
    EXPECT_TRUE(ta.add_words("世你")) << "the dictionary starts empty after update";
}

}  // namespace

namespace {

// Uses the analyser through the narrower interface made by makeMandarinFrontEnd, which returns
// null for an unreadable container instead of an object whose ok() is false. Callers therefore
// have to test the pointer.
TEST(MandarinFrontEnd, SeamReplacesTheLabels) {
    const auto model = frontModel(true);
    auto fe = front::makeMandarinFrontEnd(tts::Cursor(model.data(), model.size()));
    ASSERT_NE(fe, nullptr);
    std::vector<std::string> labels = {"old"};
    fe->analyze("你好。", 'c', labels);
    EXPECT_EQ(labels.size(), 6u);
    // An empty text clears the labels here, whereas text_analyzer::ta leaves them as they were for
    // an empty request.
    fe->analyze("", 'c', labels);
    EXPECT_TRUE(labels.empty()) << "nothing to speak leaves no labels";
    fe->clearUserDict();
    fe->addWords("世你");
    fe->buildUserDict();
    const std::vector<char> junk = {1, 2, 3};
    EXPECT_EQ(front::makeMandarinFrontEnd(tts::Cursor(junk.data(), junk.size())), nullptr);
}

}  // namespace
