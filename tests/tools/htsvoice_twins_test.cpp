#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_twins.h"

namespace {

using tts::htsvoice::japaneseTwins;

TEST(HtsVoiceTwins, JapanesePatternsGetOurLabelsForm) {
    struct Case {
        const char* pattern;
        std::vector<std::string> twins;
    };
    const Case cases[] = {
        // the pause flag before the next accent phrase: "_" before /H: in our labels
        {"*-xx/H:*", {"*_xx/H:*"}},
        {"*-1/H:*", {"*_1/H:*"}},
        // English phones that stand in for a Japanese phone, in each of the five slots
        {"ch^*", {"eng_ch^*"}},
        {"*^N-*", {"*^eng_en-*", "*^eng_ng-*"}},
        {"*-r+*", {"*-eng_dx+*", "*-eng_el+*", "*-eng_l+*", "*-eng_r+*"}},
        {"*+z=*", {"*+eng_dh=*", "*+eng_z=*"}},
        {"*=pau/A:*", {"*=eng_sp/A:*", "*=eng_pau/A:*"}},
        // nothing stands in for devoiced vowels, the silence, "cl" or a consonant English lacks
        {"*-A+*", {}}, {"*-sil+*", {}}, {"*+cl=*", {}}, {"*-ts+*", {}},
        // fields that our labels write as the voice's do
        {"*-xx/F:*", {}}, {"*-1/F:*", {}}, {"*/E:xx_*", {}}, {"*_xx%*", {}}, {"*_3!*", {}},
        {"*/A:-??+*", {}}, {"*-1?", {}}, {"*-12", {}}, {"*+2/B:*", {}}, {"*#1*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(japaneseTwins(c.pattern), c.twins) << c.pattern;
}

TEST(HtsVoiceTwins, MoraPositionQuestionsAreRewrittenByTheOffset) {
    using tts::htsvoice::shiftedMoraPosition;
    struct Case {
        const char* pattern;
        int offset;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        // distance from the nucleus and position from the start: the voice's value less the offset
        {"*/A:1+*", 1, {"*/A:0+*"}},
        {"*/A:0+*", 1, {"*/A:-1+*"}},
        {"*/A:-?+*", 1, {"*/A:-10+*", "*/A:-9+*", "*/A:-8+*", "*/A:-7+*", "*/A:-6+*", "*/A:-5+*", "*/A:-4+*",
                         "*/A:-3+*", "*/A:-2+*"}},
        {"*+3+*", 1, {"*+2+*"}},
        {"*+1+*", 1, {"*+0+*"}},  // a first mora of the voice's count: never in ours
        // position from the end: the voice's value plus the offset
        {"*+1/B:*", 1, {"*+2/B:*"}},
        {"*+1/B:*", 2, {"*+3/B:*"}},
        // no offset, other fields
        {"*/A:-1+*", 0, {"*/A:-1+*"}}, {"*/A:xx+*", 1, {"*/A:xx+*"}}, {"*/E:1_*", 1, {"*/E:1_*"}},
        {"*+a=*", 1, {"*+a=*"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shiftedMoraPosition(c.pattern, c.offset), c.out) << c.pattern;
    const std::vector<std::string> wide = shiftedMoraPosition("*/A:-??+*", 1);  // -10..-50
    ASSERT_EQ(wide.size(), 41u);
    EXPECT_EQ(wide.front(), "*/A:-51+*");
    EXPECT_EQ(wide.back(), "*/A:-11+*");
}

TEST(HtsVoiceTwins, EveryEnglishPhoneHasAJapaneseStandIn) {
    const std::vector<std::string> japanese = {"a", "i", "u", "e", "o", "N", "b", "ch", "d", "f", "g", "h", "j",
                                               "k", "m", "n", "p", "r", "s", "sh", "t", "v", "w", "y", "z", "pau"};
    for (const auto& [english, stand] : tts::htsvoice::englishPhoneStandIns()) {
        EXPECT_NE(std::find(japanese.begin(), japanese.end(), stand), japanese.end()) << english;
        EXPECT_EQ(english.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << english;
    }
}

}  // namespace
