/*
 * Wraps the stages made by the library's factory in objects that forward each call and add the
 * wall time of the main ones to a named timer. A voice built with the returned factory gets the
 * wrappers in place of the real stages, and each wrapper owns the stage it covers, except the
 * network wrappers, which borrow theirs from the models object. The timers are found by name in
 * perf::TimerManager rather than kept per voice, so the times of all voices in the process add up.
 * Reset them before a measured run and read them after it.
 */
#include "timed_stages.h"

#include "wrapper/real_stages.h"
#include "wrapper/timer_manager.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2ebench {

namespace {

// Adds the lifetime of this object to the named timer.
class Timed {
public:
    // The timer is looked up before the clock is read, because members are initialised in
    // declaration order; the lookup thus stays out of the span. The pointer is held until the
    // scope ends, so timers must not be freed inside a timed scope.
    explicit Timed(const char* stage) : timer_(perf::TimerManager::get_timer(stage)), start_(Clock::now()) {}
    // Adds to the cost instead of setting it, so repeated calls accumulate. As a destructor it
    // also runs after a return expression is evaluated, which lets the wrappers return the inner
    // result directly.
    ~Timed() { timer_->cost += std::chrono::duration<double>(Clock::now() - start_).count(); }
    // A copy would add the same span a second time when it was destroyed.
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    perf::Timer* timer_;
    Clock::time_point start_;
};

// Only analyze is timed. Work on the user dictionary is forwarded untimed and appears in no
// stage's figure.
class TimedFrontEnd : public tts::FrontEnd {
public:
    explicit TimedFrontEnd(std::unique_ptr<tts::FrontEnd> inner) : inner_(std::move(inner)) {}
    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
        Timed t("front");
        inner_->analyze(text, language, labels);
    }
    void clearUserDict() override { inner_->clearUserDict(); }
    void addWords(const std::string& line) override { inner_->addWords(line); }
    void buildUserDict() override { inner_->buildUserDict(); }

private:
    std::unique_ptr<tts::FrontEnd> inner_;
};

class TimedQuestions : public tts::QuestionSet {
public:
    explicit TimedQuestions(std::unique_ptr<tts::QuestionSet> inner) : inner_(std::move(inner)) {}
    int count() const override { return inner_->count(); }
    bool compiled() const override { return inner_->compiled(); }
    bool compile() override { return inner_->compile(); }
    void oneHot(const std::vector<std::string>& labels, float* rows) override {
        Timed t("questions");
        inner_->oneHot(labels, rows);
    }

private:
    std::unique_ptr<tts::QuestionSet> inner_;
};

class TimedNetwork : public tts::NeuralNetwork {
public:
    TimedNetwork(tts::NeuralNetwork& inner, const char* stage) : inner_(inner), stage_(stage) {}
    void reset() override { inner_.reset(); }
    const float* forward(const float* input, int rows) override {
        Timed t(stage_);
        return inner_.forward(input, rows);
    }

private:
    // Borrowed: the network must outlive this wrapper, which TimedModels ensures by owning both.
    tts::NeuralNetwork& inner_;
    const char* stage_;
};

class TimedModels : public tts::NeuralModels {
public:
    // The wrappers are built from the member inner_, as the parameter has already been moved from.
    // This relies on inner_ being declared before duration_ and acoustic_.
    explicit TimedModels(std::unique_ptr<tts::NeuralModels> inner)
        : inner_(std::move(inner)), duration_(inner_->durationNet(), "duration"),
          acoustic_(inner_->acousticNet(), "acoustic") {}
    tts::NeuralNetwork& durationNet() override { return duration_; }
    tts::NeuralNetwork& acousticNet() override { return acoustic_; }
    int acousticOutputDim() const override { return inner_->acousticOutputDim(); }
    // Shares the "duration" timer with the network's forward. Should the inner object run its own
    // network here, it reaches the real one and not the wrapper, so no time is counted twice.
    void stateDurations(float* out, std::vector<int>& durations, int n, float scale) override {
        Timed t("duration");
        inner_->stateDurations(out, durations, n, scale);
    }
    int acousticInput(const float* oneHot, int n, const std::vector<int>& durations,
                      std::vector<float>& rows) override {
        Timed t("acoustic");
        return inner_->acousticInput(oneHot, n, durations, rows);
    }

private:
    std::unique_ptr<tts::NeuralModels> inner_;
    TimedNetwork duration_;
    TimedNetwork acoustic_;
};

class TimedVocoder : public tts::StreamingVocoder {
public:
    TimedVocoder(std::unique_ptr<tts::StreamingVocoder> inner, int workers)
        : inner_(std::move(inner)), workers_(workers) {}
    bool start(int blockFrames, int workers, int frameDim) override {
        // A count of zero or less keeps the voice's own. If the voice asks for 2 workers,
        // timedStages(1) starts 1 and timedStages(0) starts 2.
        return inner_->start(blockFrames, workers_ > 0 ? workers_ : workers, frameDim);
    }
    void reset(const tts::VocoderSettings& settings) override { inner_->reset(settings); }
    void pushAndGet(const float* frames, int n, std::vector<short>& pcm, bool last) override {
        Timed t("vocoder");
        inner_->pushAndGet(frames, n, pcm, last);
    }
    void setDebugFile(FILE* file) override { inner_->setDebugFile(file); }
    void stop() override { inner_->stop(); }
    float secondsPerFrame() const override { return inner_->secondsPerFrame(); }
    float framePeriodMs() const override { return inner_->framePeriodMs(); }

private:
    std::unique_ptr<tts::StreamingVocoder> inner_;
    int workers_;
};

}  // namespace

tts::StageFactory timedStages(int vocoderWorkers) {
    tts::StageFactory f = tts::realStages();
    // Each lambda captures this second copy by value, so it calls the library's maker and not the
    // replacement stored in f, and it stays valid after this function returns.
    tts::StageFactory real = f;
    f.frontEnd = [real](tts::FrontEndKind kind, tts::Cursor model, char language) -> std::unique_ptr<tts::FrontEnd> {
        std::unique_ptr<tts::FrontEnd> inner;
        {
            // The inner block ends the span before the wrapper is allocated. A load that fails is
            // timed too.
            Timed t(kFrontLoad);
            inner = real.frontEnd(kind, model, language);
        }
        // A null stage is passed on as null, so that the caller still sees the failure instead of
        // a wrapper around nothing.
        return inner ? std::make_unique<TimedFrontEnd>(std::move(inner)) : nullptr;
    };
    f.questions = [real](char set) -> std::unique_ptr<tts::QuestionSet> {
        auto inner = real.questions(set);
        return inner ? std::make_unique<TimedQuestions>(std::move(inner)) : nullptr;
    };
    f.neuralModels = [real](tts::Cursor data, const tts::NeuralModelShape& shape) -> std::unique_ptr<tts::NeuralModels> {
        auto inner = real.neuralModels(data, shape);
        return inner ? std::make_unique<TimedModels>(std::move(inner)) : nullptr;
    };
    f.vocoder = [real, vocoderWorkers]() -> std::unique_ptr<tts::StreamingVocoder> {
        auto inner = real.vocoder();
        return inner ? std::make_unique<TimedVocoder>(std::move(inner), vocoderWorkers) : nullptr;
    };
    return f;
}

double stageSeconds(const char* stage) {
    const double v = perf::TimerManager::timer_value(stage);
    return v < 0.0 ? 0.0 : v;
}

// Wrappers keep stage names and not timer pointers between calls, so this works while voices are
// open: the next call looks its timer up again.
void resetStageTimers() { perf::TimerManager::free_timers(); }

}  // namespace e2ebench
