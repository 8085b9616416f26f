// The library's own stages, each wrapped so that the time spent in it on the caller's thread adds up
// in a named timer of perf::TimerManager: "front" (text to labels), "questions" (labels to one-hot
// rows), "duration" (duration network and state durations), "acoustic" (acoustic input rows and the
// acoustic network) and "vocoder" (frames to samples, waiting for its workers included); and, while a
// voice opens, "front_load" (the front model read into its front end).
#pragma once

#include "wrapper/stage_factory.h"

namespace e2ebench {

// The stage names, in pipeline order.
inline constexpr const char* kStages[] = {"front", "questions", "duration", "acoustic", "vocoder"};
inline constexpr const char* kFrontLoad = "front_load";

// The library's stages with timers; the vocoder is started with `vocoderWorkers` workers instead of
// the voice's own count when that is positive.
tts::StageFactory timedStages(int vocoderWorkers);

// Seconds accumulated by the stage's timer (0 before any use), and all timers back to zero.
double stageSeconds(const char* stage);
void resetStageTimers();

}  // namespace e2ebench
