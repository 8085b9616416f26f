/*
 * Turns Korean text into labels by passing one call's data through a fixed chain of steps.
 * korean_parse picks the image set, korean_parse_on binds the analyser and the model to it, and
 * korean_parse_with runs the chain. Surfaces and tags become tokens, and the tokens' break levels
 * are then merged into their phone text to give the marked phones that labels are built from.
 */
#include "front-japan/korea/korean_parse.h"

#include <iterator>

#include "front-japan/korea/gru_levels.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/kr_analysis.h"
#include "front-japan/korea/kr_label.h"
#include "front-japan/korea/kr_number.h"
#include "front-japan/korea/kr_phones.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_entry.h"

namespace Krfront {

void korean_parse_with(std::string_view text, const KoreanSteps& steps, std::vector<std::string>& labels,
                       KoreanStages* stages) {
    std::string filtered;
    filter_korean(std::string(text), filtered);
    // Returns before stages is touched, so a reused KoreanStages still holds the values of the
    // call before.
    if (filtered.empty()) {
        labels.emplace_back(kSilenceLabel);
        return;
    }
    const std::string analysis_text = sentence_breaks(filtered);
    const std::string analysis = steps.analyse ? steps.analyse(analysis_text) : std::string();

    std::vector<std::string> surfaces, tags;
    read_analysis(analysis, surfaces, tags);
    // Matched against analysis_text, the form the surfaces were cut from, and done before number
    // conversion turns surfaces into tokens.
    mark_word_ends(analysis_text, surfaces);

    std::vector<std::string> tokens, token_tags;
    convert_korean_numbers(surfaces, tags, tokens, token_tags);
    std::vector<float> levels;
    ppredict(steps.model, tokens, token_tags, levels);

    std::vector<std::string> marked = marked_phones(phone_text(tokens, steps.english), levels);
    append_korean_labels(marked, labels);

    // Filled last, because the moves give away vectors that the steps above still read.
    if (stages) {
        stages->analysis = analysis;
        stages->tokens = std::move(tokens);
        stages->token_tags = std::move(token_tags);
        stages->levels = std::move(levels);
        stages->marked = std::move(marked);
    }
}

void korean_parse_on(std::string_view text, const std::shared_ptr<const KrMeCab::ImageSet>& images,
                     std::vector<std::string>& labels, KoreanStages* stages) {
    // Held here until the parse returns, since steps carries only a raw pointer to the weights.
    const std::shared_ptr<const GruModel> model = gru_model_of(images);
    KoreanSteps steps;
    steps.model = model.get();
    // Capturing images by reference holds because steps is local to this call.
    steps.analyse = [&images](const std::string& analysis_text) {
        std::string out;
        if (images) Krmecab_do_kr_string(analysis_text.c_str(), out, images);
        return out;
    };
    korean_parse_with(text, steps, labels, stages);
}

}  // namespace Krfront

void korean_parse(const char* text, std::vector<std::string>& labels) {
    // One snapshot for the whole call: the analysis and the weights come from the same set.
    // Labels are collected apart and appended whole, so a failure (out of memory) leaves the caller's
    // vector as it was and never leaves this function as an exception.
    try {
        const auto images = KrMeCab::current_images(KrMeCab::Language::Korean);
        std::vector<std::string> mine;
        Krfront::korean_parse_on(text ? std::string_view(text) : std::string_view(), images, mine);
        labels.insert(labels.end(), std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()));
    } catch (...) {
    }
}
