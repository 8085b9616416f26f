// Seconds an analyser spent in each stage, summed over the analyses since the caller last reset them;
// gathered only when the caller hands the analyser a record (text_analyzer::set_stage_times).
#pragma once

#include <chrono>

namespace front {

struct StageTimes {
    double normalisation = 0;  // filtering, SSML, conversion, normalisation and fragments
    double segmentation = 0;
    double phrasing = 0;
    double pronunciation = 0;
    double english = 0;  // the English front end
    double labels = 0;   // boundary passes, context records and labels
};

// Adds the time from construction to destruction to *sum, when sum is not null.
class StageClock {
public:
    explicit StageClock(double* sum) : sum_(sum) {
        if (sum_ != nullptr) start_ = std::chrono::steady_clock::now();
    }
    ~StageClock() {
        if (sum_ != nullptr) *sum_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

private:
    double* sum_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace front
