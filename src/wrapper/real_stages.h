// The library's own stages behind the voice's seams: the compiled-in question sets, the duration and
// acoustic networks, the streaming vocoder, the HMM engine and the text front end of Mandarin,
// English and HMM voices (the Mandarin driver) and of Japanese and Korean voices (their facade).
#pragma once

#include "common/cursor.h"
#include "wrapper/stage_factory.h"
#include "wrapper/stages.h"

#include <memory>

namespace tts {

// The compiled-in question set for set code 'e', 'j' or 'k', Mandarin for any other code; not yet
// compiled.
std::unique_ptr<QuestionSet> makeQuestionSet(char set);

// Reads the duration network and then the acoustic network from `data`; null when either cannot be
// read or does not fit the shape (input widths q and q + 11, 6 duration outputs).
std::unique_ptr<NeuralModels> readNeuralModels(Cursor data, const NeuralModelShape& shape);

// A streaming vocoder with its defaults, not yet started.
std::unique_ptr<StreamingVocoder> makeVocoder();

// Reads the HMM voice data (the cursor spans exactly the data) and sets up its engine; null when the
// data is damaged.
std::unique_ptr<HmmEngine> readHmmEngine(Cursor data);

// The front end reading the front model the cursor spans: the Mandarin driver, or for the Japanese and
// Korean kind the facade over the voice's dictionary container; null for a front model that cannot be
// read.
std::unique_ptr<FrontEnd> makeFrontEnd(FrontEndKind kind, Cursor model, char language);

// A factory with every stage above.
StageFactory realStages();

}  // namespace tts
