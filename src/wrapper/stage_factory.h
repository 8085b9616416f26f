// The one place through which voices create their stages.
//
// A StageFactory is a set of creators, one per stage; an empty creator means that the stage is not
// available in this build. The process holds one registered factory; a voice takes a snapshot of it
// when it is created and builds every stage through that snapshot, so registering another factory
// later never affects voices that already exist.
//
// Creators may run on a voice's loader threads, several voices at once: they must be safe to call
// concurrently. A creator reports a model it cannot read by returning null (or throwing); the voice
// then fails its load.
#pragma once

#include "common/cursor.h"
#include "wrapper/stages.h"

#include <functional>
#include <memory>

namespace tts {

// Which front end a voice asks for: the Mandarin driver (languages c and e and every HMM voice) or the
// Japanese and Korean front end (languages j and k of neural voices).
enum class FrontEndKind { Mandarin, JapaneseKorean };

struct StageFactory {
    // Builds a front end from the front model at `model` (the cursor spans exactly the model). The
    // model buffer stays the caller's: the front end copies what it keeps.
    std::function<std::unique_ptr<FrontEnd>(FrontEndKind kind, Cursor model, char language)> frontEnd;
    // The question set for set code 'c', 'e', 'j' or 'k', not yet compiled.
    std::function<std::unique_ptr<QuestionSet>(char set)> questions;
    // Reads the duration network and then the acoustic network from `data` (the cursor spans the
    // network part of the neural model data). Copies what it keeps.
    std::function<std::unique_ptr<NeuralModels>(Cursor data, const NeuralModelShape& shape)> neuralModels;
    // A streaming vocoder with its defaults, not yet started.
    std::function<std::unique_ptr<StreamingVocoder>()> vocoder;
    // Reads the HMM voice data (the cursor spans exactly the data) and creates the engine.
    std::function<std::unique_ptr<HmmEngine>(Cursor data)> hmmEngine;
};

// Replaces the registered factory. Voices created afterwards use the new one.
void registerStages(StageFactory factory);
// The registered factory (an empty one until something is registered). libttsengine.so registers the
// library's own stages (real_stages.h) when it is loaded.
std::shared_ptr<const StageFactory> registeredStages();

}  // namespace tts
