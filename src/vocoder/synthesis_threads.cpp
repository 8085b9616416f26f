/*
 * Renders pitch pulses on worker threads, one record per thread. prepareSubThreadData2 deals the
 * pulses into the records' lists, raises each start flag and waits; the workers render their own
 * lists and lower the flag again. A worker holds its record's mutex while rendering, so whoever
 * takes that mutex finds the worker between passes. startSubThread has to run first and
 * finishSubThread last, since the workers keep raw pointers to the records.
 */
#include "vocoder/synthesis_threads.h"

#include <ctime>
#include <system_error>

#include "vocoder/trace.h"

namespace voc {
void sleepNs(long ns) {
    // nanosleep wants the nanosecond part below one second, hence the split: 20000 becomes {0,
    // 20000}. A signal can end the sleep early, which costs the polling loops only one extra look.
    timespec ts{ns / 1000000000L, ns % 1000000000L};
    nanosleep(&ts, nullptr);
}
}  // namespace voc

int synthesizerForInterval(int interval) {
    // Equality has to be tested first, because 32 is also below 40: 32 gives 3, while 31 and 39
    // both give 2.
    if (interval == 32) return 3;
    if (interval < 40) return 2;
    if (interval < 128) return 1;
    return 0;
}

namespace {

void renderPass(VocoderThreadData* r) {
    const size_t n = r->pulse_times.size();
    r->segments.clear();
    // Reserving the whole list keeps emplace_back from moving finished segments while
    // beginSynthesis_mt is already reading them.
    r->segments.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        WorldSynthesizer* s = r->synth[synthesizerForInterval(r->intervals[i])].get();
        const voc::PulseFrames at =
            voc::pulseFramesFrom(r->pulse_times[i], s->frame_period, r->frame_count, r->row_offset);
        voc::renderPulse(r->voicing[i], r->intervals[i], r->spectrum, r->aperiodicity, at,
                         voc::noiseRow(r->pulse_indices[i]), s);
        r->segments.emplace_back(s->impulse_response.begin(), s->impulse_response.end());
        // Counted only once the segment is in place. The release pairs with the collector's
        // acquire, so unless failed is set, a count above j means that segment j can be read.
        r->done.fetch_add(1, std::memory_order_release);
    }
}

}  // namespace

void* subVocoder(void* arg) {
    auto* r = static_cast<VocoderThreadData*>(arg);
    std::unique_lock<std::mutex> lock(r->mutex);
    while (r->running.load(std::memory_order_acquire)) {
        if (!r->start.load(std::memory_order_acquire)) {
            r->cv.wait(lock, [r] {
                return r->start.load(std::memory_order_acquire) || !r->running.load(std::memory_order_acquire);
            });
            continue;
        }
        try {
            renderPass(r);
        } catch (...) {
            // Whatever was not rendered counts as finished: the collector skips missing segments.
            r->failed.store(true, std::memory_order_release);
            r->done.store(static_cast<int>(r->pulse_times.size()), std::memory_order_release);
        }
        // Lowered last, after a failure too, since pollers take a low flag to mean that the lists
        // are free for the next pass.
        r->start.store(false, std::memory_order_release);
    }
    return nullptr;
}

bool startSubThread(int n, std::vector<std::thread>* threads, VocoderThreadList* records, int fs) {
    threads->clear();
    records->clear();
    if (n < 1) return false;
    try {
        records->resize(static_cast<size_t>(n));
        threads->reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto rec = std::make_unique<VocoderThreadData>();
            // Slot k gets 1024 >> k points, so the index from synthesizerForInterval picks the
            // size: 3 is 1024 >> 3 = 128.
            for (int k = 0; k < 4; ++k) {
                rec->synth[k] = std::make_unique<WorldSynthesizer>();
                InitializeSynthesizer(fs, 5.0f, 1024 >> k, 64, 100, rec->synth[k].get());
            }
            (*records)[static_cast<size_t>(i)] = std::move(rec);
            threads->emplace_back(subVocoder, (*records)[static_cast<size_t>(i)].get());
        }
    } catch (...) {
        // Thread or memory exhausted: stop what was started and report.
        records->resize(threads->size());
        finishSubThread(threads, records);
        return false;
    }
    return true;
}

int prepareSubThreadData2(float seconds_per_frame, int frame_count, float* const* spectrum,
                          float* const* aperiodicity, VocoderThreadList* records, int pulse_count,
                          const float* pulse_times, const int* pulse_indices, const float* sample_voicing,
                          float time_offset, int row_offset, bool trace, std::FILE* debug) {
    if (trace) {
        voc::traceLine(__FILE__, "prepareSubThreadData2", __LINE__, debug, false,
                       "enter prepareSubThreadData2 %f, %d, %f", seconds_per_frame, frame_count, time_offset);
    }
    const int R = static_cast<int>(records->size());
    if (R == 0) return -1;
    for (auto& rec : *records) {
        for (auto& s : rec->synth) s->frame_period = seconds_per_frame;
    }
    // Upper bound on one record's share: with 5 pulses and 2 records it is 3, while pulses 0 to 3
    // are dealt two to each.
    const int per = pulse_count / R + 1;
    // Filled without the mutex: while start is low a worker reads only its flags, and the release
    // store of start publishes the lists.
    for (auto& rec : *records) {
        for (auto& s : rec->synth) RefreshSynthesizer(s.get());
        rec->spectrum = spectrum;
        rec->aperiodicity = aperiodicity;
        rec->frame_count = frame_count;
        rec->row_offset = row_offset;
        rec->failed.store(false, std::memory_order_relaxed);
        rec->done.store(0, std::memory_order_relaxed);
        rec->voicing.clear();
        rec->intervals.clear();
        rec->pulse_times.clear();
        rec->segments.clear();
        rec->pulse_indices.clear();
        rec->voicing.reserve(static_cast<size_t>(per));
        rec->intervals.reserve(static_cast<size_t>(per));
        rec->pulse_times.reserve(static_cast<size_t>(per));
        rec->segments.reserve(static_cast<size_t>(per));
        rec->pulse_indices.reserve(static_cast<size_t>(per));
        rec->total_pulses = pulse_count - 1;
    }
    for (int i = 0; i + 1 < pulse_count; ++i) {
        VocoderThreadData* rec = (*records)[static_cast<size_t>(i % R)].get();
        rec->voicing.push_back(sample_voicing[pulse_indices[i]]);
        rec->intervals.push_back(pulse_indices[i + 1] - pulse_indices[i]);
        rec->pulse_times.push_back(pulse_times[i]);
        rec->pulse_indices.push_back(pulse_indices[i]);
    }
    for (auto& rec : *records) {
        // Without the mutex the flag could rise between a worker's test and its sleep, and the
        // notification would be lost.
        std::lock_guard<std::mutex> lock(rec->mutex);
        rec->start.store(true, std::memory_order_release);
        rec->cv.notify_all();
    }
    for (auto& rec : *records) {
        while (rec->start.load(std::memory_order_acquire)) voc::sleepNs(voc::kStartPollNs);
    }
    if (trace) {
        voc::traceLine(__FILE__, "prepareSubThreadData2", __LINE__, debug, false, "leave prepareSubThreadData2");
    }
    return pulse_count - 1;
}

void finishSubThread(std::vector<std::thread>* threads, VocoderThreadList* records) {
    for (auto& rec : *records) {
        if (!rec) continue;
        // Taking the mutex waits out a pass in progress.
        std::lock_guard<std::mutex> lock(rec->mutex);
        rec->running.store(false, std::memory_order_release);
        rec->cv.notify_all();
    }
    // Joined before the synthesizers are destroyed, because a worker may use them until its loop
    // ends.
    for (size_t i = 0; i < threads->size(); ++i) {
        if ((*threads)[i].joinable()) (*threads)[i].join();
    }
    for (auto& rec : *records) {
        if (!rec) continue;
        for (auto& s : rec->synth) {
            if (s) DestroySynthesizer(s.get());
        }
    }
    threads->clear();
    records->clear();
}
