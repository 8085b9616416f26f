/*
 * Reads a front model by passing one cursor through its blocks in turn: converter, normaliser,
 * segmenter, prosody, pronunciation. Each reader starts where the previous one stopped, so the
 * order of the steps is fixed. Every step is checked before the next, and the first failure names
 * its block and returns, leaving the models read so far in place.
 */
#include "front_model.h"

#include "common/cursor.h"
#include "front/cws/rnn_cws.h"
#include "front/interface/front_container.h"
#include "front/prosody/tiny_crf.h"
#include "front/prosody/zh_pl_deep_model.h"

namespace tts::tools {

bool readFrontModel(const std::string& bytes, FrontModel& model, std::string& error) {
    front::FrontContainer container;
    if (!container.open(bytes.data(), bytes.size())) {
        error = "container";
        return false;
    }
    model.version = container.version();
    tts::Cursor cursor = container.blocks();
    const bool legacy = !container.has_normalisation_block();
    const char* version = model.version.c_str();

    model.converter = std::make_unique<t2s::t2s_model>(cursor);
    if (!model.converter->ok()) {
        error = "character converter block";
        return false;
    }
    // Without a normalisation block the normaliser gets no cursor, so the position stays at the
    // segmentation block.
    model.normaliser = std::make_unique<tn::tn_model>(legacy ? nullptr : &cursor, version);
    if (!model.normaliser->ok()) {
        error = "normalisation block";
        return false;
    }
    const rnn_cws::cws_model segmenter(cursor);
    if (!segmenter.ok()) {
        error = "word segmentation block";
        return false;
    }
    // Any other prosody kind consumes nothing, and reading goes straight on to pronunciation.
    if (container.prosody_block() == front::ProsodyBlock::kDeep) {
        std::string name;
        ZhPlDeepModel prosody;
        // The model name precedes the deep model's data, so it must be read first.
        if (!front::read_model_name(cursor, name) || !prosody.init_from_char_buf(cursor, name.c_str(), version)) {
            error = "prosody block";
            return false;
        }
    } else if (container.prosody_block() == front::ProsodyBlock::kCrf) {
        const tiny_crf::tiny_crf_model prosody(cursor);
        if (!prosody.ok() || !cursor.ok()) {
            error = "prosody block";
            return false;
        }
    }
    model.pronunciation = std::make_unique<g2p::g2p_model>(cursor, version);
    if (!model.pronunciation->ok()) {
        error = "pronunciation block";
        return false;
    }
    // Comes last because the dictionary belongs to the pronunciation model, which is read after
    // the converter.
    model.converter->set_dictionary(&model.pronunciation->char_dict());
    return true;
}

}  // namespace tts::tools
