// The Korean front end: one UTF-8 text in, one full-context label per phone appended.
//
// Filter, line breaks as sentence ends, morphological analysis, written-word ends, syllable tokens
// with numbers read out, break levels, Hangul and English phones, boundary suffixes and pauses, labels.
// A text with nothing left after the filter gives the silence label alone. Nothing is kept between
// calls; an analysis uses the Korean image set (and the break predictor's weights kept with it) that
// was current when it started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "front-japan/korea/kr_english.h"
#include "front-japan/korea/kr_filter.h"

namespace KrMeCab {
class ImageSet;
}

// Appends the labels of text (null counts as empty) to labels, on the current Korean image set.
void korean_parse(const char* text, std::vector<std::string>& labels);

namespace Krfront {

struct GruModel;

// The label of an utterance with nothing to say.
inline constexpr const char* kSilenceLabel = "-sil+a#sil+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|";

// Gives the analysis text ("surface TAB feature" lines, then "EOS"; empty on failure) of a text.
using MorphAnalyser = std::function<std::string(const std::string& text)>;

// What the steps of one call saw, for tools that show them.
struct KoreanStages {
    std::string analysis;
    std::vector<std::string> tokens;
    std::vector<std::string> token_tags;
    std::vector<float> levels;
    std::vector<std::string> marked;
};

// The steps that come from outside the driver.
struct KoreanSteps {
    MorphAnalyser analyse;                     // required
    const GruModel* model = nullptr;           // null: the predictor gives the default levels
    const EnglishAnalyser* english = nullptr;  // null: the English front end
};

// The whole front end over the given steps; stages, when given, receives what each step produced.
void korean_parse_with(std::string_view text, const KoreanSteps& steps, std::vector<std::string>& labels,
                       KoreanStages* stages = nullptr);

// The whole front end on one image set (null: nothing is analysed).
void korean_parse_on(std::string_view text, const std::shared_ptr<const KrMeCab::ImageSet>& images,
                     std::vector<std::string>& labels, KoreanStages* stages = nullptr);

}  // namespace Krfront
