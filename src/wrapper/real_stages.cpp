// The factory of the library's own stages.
#include "wrapper/real_stages.h"

namespace tts {

StageFactory realStages() {
    StageFactory f;
    f.questions = makeQuestionSet;
    f.neuralModels = readNeuralModels;
    f.vocoder = makeVocoder;
    f.hmmEngine = readHmmEngine;
    return f;
}

}  // namespace tts
