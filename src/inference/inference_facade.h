// The batch facade: ready-made full-context labels of several utterances in, acoustic frames out, in
// one call, without a voice, front end or vocoder.
//
// It owns one question set, chosen by a language character ('c', 'e', 'j', 'k', and 'r' for the
// directory form), and one duration-and-acoustic model read from an acoustic model container in memory
// or from two network configuration directories. Every call answers the questions for each utterance's
// labels and runs both networks over all utterances; the question count q of the set is the duration
// input width and q + 11 the acoustic one.
//
// A facade without a model (before init, after an unknown language or a model that did not load)
// refuses inference and setTraceDir. One facade serves one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inference/deepmodel.h"
#include "inference/questions.h"

namespace inference {

class Inference {
public:
    Inference();
    ~Inference();
    Inference(const Inference&) = delete;
    Inference& operator=(const Inference&) = delete;

    // From an acoustic model container: u32 N, N bytes of information, 128 checksum bytes, 8 bytes of
    // payload length, the model type and language bytes, a 32-bit field, then the duration and the
    // acoustic network. False (no model) for a container too short, a language without a container
    // question set, or networks that do not load.
    bool init(int flag, int batch, int length, const char* container, int len);
    // From two network configuration directories; the language names the question set.
    bool init(int flag, int batch, int length, const char* durDir, const char* acoDir, char language);

    // labels[u] holds utterance u's labels in phone order; out receives one frame vector per utterance.
    // xlabs, when given, holds the context records that ta gave with those labels, one list per
    // utterance: their SSML rates and break times set the phones' lengths (see DeepModel). Any number of
    // utterances may be passed. False, changing nothing, without a model, or when xlabs does not hold
    // one list per utterance or a list holds more records than its utterance has labels.
    bool inference(std::vector<std::vector<std::string>>& labels, std::vector<std::vector<float>>& out, float speed,
                   std::vector<std::vector<front::Xlab>>* xlabs);
    // The model's per-utterance dump files go to dir. False without a model.
    bool setTraceDir(const char* dir);

    DeepModel* getModel() { return model_.get(); }
    const Questions& questions() const { return *questions_; }
    int batchSize() const { return batch_; }

private:
    bool finishInit(int q);

    std::unique_ptr<Questions> questions_;
    int batch_ = 0;
    std::vector<int> counts_;
    std::vector<std::vector<float>> rows_;  // one block of label count x q floats per utterance
    std::vector<float*> rowPointers_;
    std::unique_ptr<DeepModel> model_;
};

}  // namespace inference
