// SSML on every road into the English front end: the front end that neural and HMM voices hold (the
// Mandarin driver, given the voice's language: 'e' for English voices, 'c' for Mandarin ones), and
// the English front end alone without a front model. Markup is never read; elements that set nothing
// pass their text through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front/interface/english_text.h"
#include "front/interface/front_end.h"
#include "front/interface/fragments.h"
#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

// The current phone of every label (between its first "-" and the next "+"), past any "AAA;".
std::vector<std::string> phonesOf(const std::vector<std::string>& labels) {
    std::vector<std::string> phones;
    for (std::string l : labels) {
        const size_t aaa = l.find("AAA;");
        // The prefix is cut first, so that a hyphen inside it is not taken for the mark before the
        // phone.
        if (aaa != std::string::npos) l.erase(0, aaa + 4);
        const size_t minus = l.find('-');
        // A label without a hyphen leaves both positions at npos and gives no phone. For
        // "-ao+h#sil" the hyphen is at 0 and the plus at 3, which gives "ao".
        const size_t plus = minus == std::string::npos ? minus : l.find('+', minus);
        if (plus != std::string::npos) phones.push_back(l.substr(minus + 1, plus - minus - 1));
    }
    return phones;
}

// Runs the English front end with no front model and copies its C strings into labels. A null
// result gives an empty list, which the tests then report as missing phones or a missing break.
std::vector<std::string> englishAlone(const std::string& text) {
    int count = 0, tokenCount = 0;
    std::vector<int> tokenWords(1000);
    char** out = front::english_analyse(text, &count, tokenWords.data(), &tokenCount, 'e');
    std::vector<std::string> labels;
    for (int i = 0; out && i < count; ++i) labels.push_back(out[i]);
    // The array has four more entries to free than there are labels, so this loop runs to count +
    // 4 while the copy above stops at count. The strings go before the array that points to them.
    for (int i = 0; out && i < count + 4; ++i) std::free(out[i]);
    std::free(out);
    return labels;
}

// One way to turn text into labels, with a name for the failure messages, so that a single loop
// can put the same documents through each of them.
struct Road {
    const char* name;
    std::function<std::vector<std::string>(const std::string&)> labels;
};

// Builds the driver and the voice front end on one small model. model_ is declared before the
// objects made from its bytes, so it is set up before them and destroyed after them; keep that
// order.
class SsmlRoads : public testing::Test {
protected:
    void SetUp() override {
        ta_ = std::make_unique<text_analyzer>(model_.data(), static_cast<long>(model_.size()), nullptr);
        // A fatal failure here ends the set-up, and GoogleTest then does not run the test body, so
        // no test works on a half-built fixture.
        ASSERT_TRUE(ta_->ok());
        // The front end object that neural and HMM voices hold, called with the voice's language.
        voiceFront_ = front::makeMandarinFrontEnd(tts::Cursor(model_.data(), model_.size()));
        ASSERT_NE(voiceFront_, nullptr);
        // The language is captured by value because the parameter is gone once the inner function
        // is returned. The captured `this` ties the roads to the life of the fixture.
        auto voice = [this](char lang) {
            return [this, lang](const std::string& t) {
                std::vector<std::string> labels;
                voiceFront_->analyze(t, lang, labels);
                return labels;
            };
        };
        roads_ = {
            {"voice front end, English voice", voice('e')},
            {"voice front end, Mandarin voice", voice('c')},
            {"English front end alone", englishAlone},
        };
    }
    // Labels straight from the driver. The null last argument means that no context records are
    // asked for; the break test passes a list there for Mandarin.
    std::vector<std::string> driver(std::string text, char lang) {
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta_->ta(text, 0, fragments, labels, lang, alignment, nullptr);
        return labels;
    }

    const std::vector<char> model_ = small_model::frontModel(false);
    std::unique_ptr<text_analyzer> ta_;
    std::unique_ptr<tts::FrontEnd> voiceFront_;
    std::vector<Road> roads_;
};

// Each document is compared with its own plain content on the same road, so no phone list has to
// be kept here. Only phones are compared, because a label may also carry SSML values, such as a
// break time, that the plain text lacks.
TEST_F(SsmlRoads, DocumentsAreReadByTheirTextContent) {
    struct Case {
        const char* ssml;
        const char* content;
    } cases[] = {
        {"<speak>hello world</speak>", "hello world"},
        {"<?xml version=\"1.0\"?><speak version=\"1.0\" xml:lang=\"en-US\"><p><s>good morning</s></p></speak>",
         "good morning"},
        {"<speak>hello <sub alias=\"world wide web\">www</sub></speak>", "hello www"},
        {"<speak>hello <emphasis>there</emphasis> my <audio src=\"a.wav\">friend</audio><mark name=\"m\"/></speak>",
         "hello there my friend"},
        {"<speak>hello <break time=\"500ms\"/> world</speak>", "hello world"},
        {"<speak><prosody rate=\"slow\">hello</prosody> world</speak>", "hello world"},
        {"<speak>say <say-as interpret-as=\"cardinal\">12</say-as></speak>", "say 12"},
        // The traversal refuses English text inside a phoneme element: its content is read plainly.
        {"<speak><phoneme alphabet=\"ipa\" ph=\"x\">tomato</phoneme> soup</speak>", "tomato soup"},
        {"<speak>\n  hello world\n</speak>", "hello world"},
    };
    for (const Road& road : roads_) {
        for (const Case& c : cases) {
            const std::vector<std::string> want = phonesOf(road.labels(c.content));
            // Without this check a road that gives no labels at all would pass, since two empty
            // lists are equal.
            ASSERT_FALSE(want.empty()) << road.name << ": " << c.content;
            EXPECT_EQ(phonesOf(road.labels(c.ssml)), want) << road.name << ": " << c.ssml;
        }
    }
}

// The break shows up in two places: as text inside a label for the English voice and the English
// front end alone, and as a field of a context record when the language is 'c'.
TEST_F(SsmlRoads, BreaksReachThePauseOnEveryRoad) {
    const std::string text = "<speak>hello,<break time=\"500ms\"/> world</speak>";
    auto tagged = [](const std::vector<std::string>& labels) {
        for (const std::string& l : labels)
            if (l.find("ssml_break_time:500ms;") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(tagged(driver(text, 'e'))) << "English voice: the label carries the break";
    EXPECT_TRUE(tagged(englishAlone(text))) << "English front end alone";
    // Mandarin and HMM voices: the context record of the English pause carries it.
    std::string request = text;
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    front::Alignment alignment;
    std::vector<front::Xlab> records;
    ta_->ta(request, 0, fragments, labels, 'c', alignment, &records);
    bool found = false;
    for (const front::Xlab& r : records) found = found || r.ssml_break_time == "500ms";
    EXPECT_TRUE(found);
}

TEST_F(SsmlRoads, TextThatIsNoDocumentStaysPlain) {
    // The three cases are loose angle brackets, a tag outside a speak element, and a speak element
    // that is not closed. The text must come back unchanged and without a node list.
    for (const char* text : {"a < b and c > d", "<b>bold</b> text", "<speak>unclosed"}) {
        EXPECT_FALSE(front::is_ssml_document(text)) << text;
        front::EnglishInput input;
        front::english_input(text, input);
        EXPECT_EQ(input.text, text);
        EXPECT_EQ(input.list, nullptr);
    }
}

// The accented letter takes two bytes in UTF-8, and both leave the text along with their nodes.
// "caf ok" is 6 bytes, so the list must have 6 nodes; a node left behind would shift the prosody
// values onto the wrong letters.
TEST_F(SsmlRoads, EnglishInputKeepsOneNodePerByte) {
    front::EnglishInput input;
    front::english_input("<speak>caf\xC3\xA9 <prosody rate=\"fast\">ok</prosody></speak>", input);
    EXPECT_EQ(input.text, "caf ok") << "characters outside ASCII go with their nodes";
    ASSERT_EQ(get_len(input.list), static_cast<int>(input.text.size()));
    const SSMLInfoStruct* node = input.list;
    // Four steps pass 'c', 'a', 'f' and the space and stop at the 'o' of "ok", the first byte
    // inside the prosody element. The first node lies outside it and has an empty rate.
    for (int i = 0; i < 4; ++i) node = node->next;
    EXPECT_STREQ(node->rate, "fast");
    EXPECT_STREQ(input.list->rate, "");
}

}  // namespace
