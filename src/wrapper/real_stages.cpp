// The factory of the library's own stages.
#include "wrapper/real_stages.h"

#include "front-japan/jk_front_end.h"
#include "front/interface/front_end.h"
#include "wrapper/real_text_pieces.h"

namespace tts {

// Only the Japanese and Korean front end is returned bare; the Mandarin driver is wrapped so that
// long texts can be cut into pieces.
std::unique_ptr<FrontEnd> makeFrontEnd(FrontEndKind kind, Cursor model, char language) {
    if (kind == FrontEndKind::JapaneseKorean) return frontjk::makeJapaneseKoreanFrontEnd(model, language);
    return withSentencePieces(front::makeMandarinFrontEnd(model, language));
}

// Only stores the functions: no model is read until a stage is asked for.
StageFactory realStages() {
    StageFactory f;
    f.questions = makeQuestionSet;
    f.neuralModels = readNeuralModels;
    f.vocoder = makeVocoder;
    f.hmmEngine = readHmmEngine;
    f.frontEnd = makeFrontEnd;
    return f;
}

}  // namespace tts
