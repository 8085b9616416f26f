// The compiled-in question sets behind the voice's question-set seam.
#include "wrapper/real_stages.h"

#include "inference/question_sets.h"
#include "inference/questions.h"

#include <string>
#include <vector>

namespace tts {

namespace {

class CompiledQuestions : public QuestionSet {
public:
    explicit CompiledQuestions(char set) : questions_(std::make_unique<inference::Questions>()) {
        inference::fillVoiceQuestions(set, *questions_);
    }

    int count() const override { return questions_->count; }
    bool compiled() const override { return questions_->count > 0 && questions_->rowSize() == questions_->count; }
    bool compile() override { return questions_->init() && compiled(); }

    void oneHot(const std::vector<std::string>& labels, float* rows) override {
        if (!compiled() || labels.empty()) return;
        // genOneHotLabel reads both arguments only; it takes them by non-const reference.
        auto& in = const_cast<std::vector<std::string>&>(labels);
        questions_->genOneHotLabel(in, rows);
    }

private:
    // Room for 2623 question strings: kept off the loader thread's stack.
    std::unique_ptr<inference::Questions> questions_;
};

}  // namespace

std::unique_ptr<QuestionSet> makeQuestionSet(char set) { return std::make_unique<CompiledQuestions>(set); }

}  // namespace tts
