// Reading a front model container for ttsengine-normalize: the character converter, the normaliser
// (rules and classifiers) and the pronunciation model, whose character dictionary tells the converter
// which ideographs can be read. The segmenter and prosody blocks are read only to get past them.
#pragma once

#include <memory>
#include <string>

#include "front/g2p/g2p.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"

namespace tts::tools {

struct FrontModel {
    std::string version;  // empty for a container without a version header
    std::unique_ptr<t2s::t2s_model> converter;
    std::unique_ptr<tn::tn_model> normaliser;
    std::unique_ptr<g2p::g2p_model> pronunciation;
};

// Reads the container (optionally zstd-wrapped) from bytes. False, with error naming the part that
// failed (the container itself or a block), when it is cut short or inconsistent. On success the converter uses the pronunciation
// model's character dictionary.
bool readFrontModel(const std::string& bytes, FrontModel& model, std::string& error);

}  // namespace tts::tools
