// Synthesis sub-threads: each owns a record with four synthesizers (1024, 512, 256 and 128 points), renders
// the pulses dealt to it (pulse i of a pass goes to record i mod R) and counts its finished segments.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vocoder/synthesis_realtime.h"

struct VocoderThreadData {
    float* const* spectrum = nullptr;      // rows of the current pass (not owned)
    float* const* aperiodicity = nullptr;  // rows of the current pass (not owned)
    int frame_count = 0;
    int row_offset = 0;  // frames between the origin of the pulse times and row 0 of the lists

    std::vector<float> pulse_times;  // seconds; see row_offset
    std::vector<float> voicing;      // 1.0 voiced, 0.0 unvoiced
    std::vector<int> intervals;      // samples to the next pulse
    std::vector<int> pulse_indices;  // sample index in the caller's output
    std::vector<std::vector<float>> segments;  // one response per rendered pulse

    std::unique_ptr<WorldSynthesizer> synth[4];  // 1024, 512, 256, 128 points

    std::atomic<int> done{0};  // segments finished in the current pass
    int total_pulses = 0;      // pulses dealt out in the current pass over all records
    std::atomic<bool> running{true};
    std::atomic<bool> start{false};
    std::atomic<bool> failed{false};  // a pass could not be rendered completely (allocation failure)
    std::mutex mutex;
    std::condition_variable cv;
};

using VocoderThreadList = std::vector<std::unique_ptr<VocoderThreadData>>;

// Index into VocoderThreadData::synth for a pulse interval: exactly 32 samples -> 128 points, below 40 ->
// 256, below 128 -> 512, else 1024.
int synthesizerForInterval(int interval);

// Creates n records with initialised synthesizers and starts one worker per record. Returns false (with
// every started worker stopped again and both vectors empty) when a thread cannot be created.
bool startSubThread(int n, std::vector<std::thread>* threads, VocoderThreadList* records, int fs);

// Worker body.
void* subVocoder(void* record);

// Hands one pass's pulses 0 .. count-2 to the records and waits until all are rendered. The last pulse
// only closes the interval of the one before. pulse_times are seconds from an origin row_offset frames
// before row 0 of the lists; sample_voicing is indexed by pulse index. Returns count - 1 (-1 for no
// pulse), or -1 without rendering anything when there are no records.
int prepareSubThreadData2(float seconds_per_frame, int frame_count, float* const* spectrum,
                          float* const* aperiodicity, VocoderThreadList* records, int pulse_count,
                          const float* pulse_times, const int* pulse_indices, const float* sample_voicing,
                          float time_offset, int row_offset, bool trace, std::FILE* debug);

// Stops every worker, joins it and releases the records; both vectors end empty.
void finishSubThread(std::vector<std::thread>* threads, VocoderThreadList* records);

namespace voc {
// Sleep between looks at a record's start flag while a pass renders. A pass of 32 frames renders in a
// few hundred microseconds; sleeping 2 ms per look would dominate the cost of streaming.
constexpr long kStartPollNs = 20000;
void sleepNs(long ns);
}  // namespace voc
