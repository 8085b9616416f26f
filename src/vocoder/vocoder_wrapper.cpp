/*
 * Turns acoustic frames into 16-bit samples, either on the calling thread (synthesize) or on two
 * groups of workers (synthesize_mt). Both routes convert frames to F0, aperiodicity and cepstrum
 * rows, let computeTimeBase place the pitch pulses, render one response per pulse and overlap-add
 * the responses. On the threaded route preprocessData finishes the rows before
 * prepareSubThreadData starts the pulse workers, and beginSynthesis_mt collects their segments
 * while they still render. The rows are borrowed through raw pointers, so they have to outlive the
 * collection.
 */
#include "vocoder/vocoder_wrapper.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "front/utils/myblas.h"
#include "vocoder/acoustic_frame.h"
#include "vocoder/frame_conversion.h"
#include "vocoder/mlpg.h"
#include "vocoder/trace.h"

namespace {

constexpr int kSampleRate = 16000;
constexpr long kPreprocessPollNs = 2000;
constexpr long kSingleShotPollNs = 1000000;

// Converts every step-th frame from first on, so the workers write disjoint rows and need no lock
// between them. The output pointers are read through their addresses once per pass, which lets the
// caller exchange the arrays between passes.
void convertFrames(PreprocessData* r) {
    float* f0 = *r->f0_out;
    float** ap = *r->ap_out;
    float** sp = *r->sp_out;
    for (int i = r->first; i < r->frame_count; i += r->step) {
        const float* f = r->frames + static_cast<long>(i) * r->dim;
        // Field 0 decides voicing at 0.5 and field 1 is the logarithm of F0: with f[1] = 5 and
        // pitch 1 the result is about 148.4 Hz, and a frame with f[0] = 0.3 gets 0, the mark for
        // unvoiced.
        f0[i] = f[0] >= 0.5f ? static_cast<float>(std::exp(static_cast<double>(f[1])) * r->pitch) : 0.0f;
        pap2ap(1, f + AcousticFrame::kBandAp, AcousticFrame::kBands, ap[i], 1024);
        if (r->mel_cepstrum) {
            mcep2cep(f + AcousticFrame::kSpectrum, 1024, sp[i], r->dim - 8, r->alpha);
        } else {
            dcep2cep(f + AcousticFrame::kSpectrum, r->dim - 8, sp[i], 513);
        }
    }
}

}  // namespace

void* subPreprocess(void* arg) {
    auto* r = static_cast<PreprocessData*>(arg);
    std::unique_lock<std::mutex> lock(r->mutex);
    while (r->running) {
        if (!r->busy.load(std::memory_order_acquire)) {
            // No predicate is needed, since the loop tests running and busy again after each
            // wake-up, spurious ones included. running is a plain bool and relies on the mutex
            // that wait takes back.
            r->cv.wait(lock);
            continue;
        }
        try {
            convertFrames(r);
        } catch (...) {
            // Rows left unwritten keep their previous content; the pass still completes.
        }
        // The release makes the written rows visible to preprocessData, whose polling loop loads
        // busy with acquire.
        r->busy.store(false, std::memory_order_release);
    }
    return nullptr;
}

Vocoder::Vocoder() = default;

Vocoder::~Vocoder() { clear(); }

// Refuses a second call until clear has run, because initialized() looks at the preprocessing
// threads. A failure at either group of workers goes through clear, which stops whatever had been
// started.
bool Vocoder::initialize(int n) {
    if (n < 1 || initialized()) return false;
    // Keeps each BLAS call on the thread that makes it, so the workers do not fan out into further
    // threads.
    openblas_set_num_threads(1);
    buffer_size_ = 64;
    InitializeSynthesizer(kSampleRate, 5.0f, 1024, 64, 100, &synth_);
    synth_ready_ = true;
    pre_count_ = n;
    if (!startSubThread(n, &sub_threads_, &sub_records_, kSampleRate)) {
        clear();
        return false;
    }
    try {
        pre_records_.reserve(static_cast<size_t>(n));
        pre_threads_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto rec = std::make_unique<PreprocessData>();
            // Addresses of the members are stored, not their values, so a later assignment to f0_,
            // ap_ or sp_ reaches the workers without touching the records.
            rec->f0_out = &f0_;
            rec->ap_out = &ap_;
            rec->sp_out = &sp_;
            // With n = 3 and 10 frames, worker 0 converts 0, 3, 6 and 9, worker 1 converts 1, 4
            // and 7, and worker 2 converts 2, 5 and 8.
            rec->first = i;
            rec->step = n;
            pre_records_.push_back(std::move(rec));
            pre_threads_.emplace_back(subPreprocess, pre_records_.back().get());
        }
    } catch (...) {
        // A record is pushed before its thread exists, so a failed thread start leaves one record
        // too many; it is dropped here.
        pre_records_.resize(pre_threads_.size());
        clear();
        return false;
    }
    return true;
}

// Keeps the addresses of the caller's pointer variables. The variables themselves, not just the
// arrays, have to stay alive until the last preprocessData that uses them has returned.
void Vocoder::setBuf(float*& f0, float**& ap, float**& sp) {
    for (auto& r : pre_records_) {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->f0_out = &f0;
        r->ap_out = &ap;
        r->sp_out = &sp;
    }
}

void Vocoder::preprocessData(int n, const float* frames, float pitch, int dim, bool mel_cepstrum) {
    if (trace_) voc::traceLine(__FILE__, "preprocessData", __LINE__, debug_, false, "enter preprocessData %d", n);
    for (auto& r : pre_records_) {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->frames = frames;
        r->frame_count = n;
        r->pitch = pitch;
        r->alpha = alpha_;
        r->dim = dim;
        r->mel_cepstrum = mel_cepstrum;
        // Raised under the same lock as the parameters, so a worker cannot start on a half-filled
        // record. A worker whose first is not below n converts nothing but still lowers busy, so
        // the wait below ends.
        r->busy.store(true, std::memory_order_release);
        r->cv.notify_all();
    }
    for (auto& r : pre_records_) {
        while (r->busy.load(std::memory_order_acquire)) voc::sleepNs(kPreprocessPollNs);
    }
    if (trace_) voc::traceLine(__FILE__, "preprocessData", __LINE__, debug_, false, "leave preprocessData");
}

void Vocoder::clear() {
    if (synth_ready_) {
        DestroySynthesizer(&synth_);
        synth_ready_ = false;
    }
    // Both groups are joined before their records are released, since each thread works on a raw
    // pointer into them. On a second call the lists are empty and synth_ready_ is false, so
    // nothing happens.
    finishSubThread(&sub_threads_, &sub_records_);
    for (auto& r : pre_records_) {
        if (!r) continue;
        std::lock_guard<std::mutex> lock(r->mutex);
        r->running = false;
        r->cv.notify_all();
    }
    for (auto& t : pre_threads_) {
        if (t.joinable()) t.join();
    }
    pre_threads_.clear();
    pre_records_.clear();
}

// Interpolates F0 and voicing from frames to samples, sums the frequency into a phase and reports
// a pulse wherever the phase wraps. Fewer than two frames or no samples give 0 pulses and leave
// the outputs unwritten.
int computeTimeBase(const float* f0, int n, int fs, float T, int y, float* pulse_times, int* pulse_indices,
                    float* sample_voicing) {
    if (n < 2 || y < 1) return 0;
    const float r = 1.0f / static_cast<float>(fs);
    std::vector<float> t(static_cast<size_t>(y)), c(static_cast<size_t>(n + 1)), g(static_cast<size_t>(n + 1)),
        u(static_cast<size_t>(n + 1)), F(static_cast<size_t>(y)), phase(static_cast<size_t>(y));
    for (int i = 0; i < y; ++i) t[i] = static_cast<float>(i) * r;
    for (int k = 0; k <= n; ++k) c[k] = static_cast<float>(k) * T;
    for (int k = 0; k < n; ++k) {
        g[k] = f0[k];
        u[k] = f0[k] == 0.0f ? 0.0f : 1.0f;
    }
    // Extrapolates one frame past the end. A sample at time (n - 1) * T already falls into the
    // interval that ends at c[n], and g[n - 2] is why two frames are the minimum.
    g[n] = 2.0f * g[n - 1] - g[n - 2];
    u[n] = 2.0f * u[n - 1] - u[n - 2];
    const float invT = 1.0f / T;
    int k = 1;
    for (int i = 0; i < y; ++i) {
        // Keeps t[i] between c[k - 1] and c[k]. One step per sample is enough as long as a frame
        // lasts at least one sample.
        if (k < n && t[i] >= c[k]) ++k;
        const float w = ((c[k] - t[i]) * u[k - 1] + (t[i] - c[k - 1]) * u[k]) * invT;
        // Voicing changes over about halfway between a voiced and an unvoiced frame. A quarter of
        // the way from 200 Hz to 0, w is 0.75 and F is 150 Hz.
        if (w > 0.5f) {
            sample_voicing[i] = 1.0f;
            F[i] = ((c[k] - t[i]) * g[k - 1] + (t[i] - c[k - 1]) * g[k]) * invT;
        } else {
            sample_voicing[i] = 0.0f;
            // Unvoiced stretches get evenly spaced pulses: 500 Hz at 16000 samples per second is
            // nominally one every 32 samples, the interval that synthesizerForInterval gives its
            // smallest size.
            F[i] = 500.0f;
        }
    }
    const float omega = static_cast<float>(6.283185307179586 / fs);
    phase[0] = F[0] * omega;
    for (int i = 1; i < y; ++i) {
        phase[i] = static_cast<float>(std::fmod(static_cast<double>(phase[i - 1] + F[i] * omega), 6.283185307179586));
    }
    int P = 0;
    for (int i = 0; i + 1 < y; ++i) {
        const float d = std::fabs(phase[i + 1] - phase[i]);
        // Between wraps the phase grows by 2 pi F / fs, about 0.079 at 200 Hz and 16 kHz, while a
        // wrap shows as a drop of nearly 2 pi. Telling them apart by pi works for F below fs / 2.
        // The pulse is placed on the sample before the drop.
        if (static_cast<double>(d) > 3.141592653589793) {
            pulse_times[P] = t[i];
            pulse_indices[P] = static_cast<int>(std::lround(t[i] * static_cast<float>(fs)));
            ++P;
        }
    }
    return P;
}

void Synthesis_cep(WorldSynthesizer* synth, const float* f0, int n, float* const* spectrum,
                   float* const* aperiodicity, std::vector<short>& pcm) {
    pcm.clear();
    if (n < 2) return;
    const float fsT = static_cast<float>(synth->fs) * synth->frame_period;
    // n frames span n - 1 periods plus the closing sample: 3 frames of 80 samples give 161.
    const int y = static_cast<int>(fsT * static_cast<float>(n - 1)) + 1;
    std::vector<float> acc(static_cast<size_t>(y), 0.0f), times(static_cast<size_t>(y)),
        voicing(static_cast<size_t>(y));
    std::vector<int> idx(static_cast<size_t>(y));
    const int P = computeTimeBase(f0, n, synth->fs, synth->frame_period, y, times.data(), idx.data(), voicing.data());
    const int L = synth->fft_size;
    for (int k = 0; k < P; ++k) {
        // The last pulse has no successor and is paired with itself, which makes its interval 0.
        const int d = idx[std::min(k + 1, P - 1)] - idx[k];
        voc::renderPulse(voicing[idx[k]], d, spectrum, aperiodicity,
                         voc::pulseFrames(times[k], synth->frame_period, n), voc::noiseRow(idx[k]), synth);
        const float* ir = synth->impulse_response.data();
        for (int j = 0; j < L; ++j) {
            // Response sample L / 2 - 1 lands on the pulse, for example sample 511 of 1024.
            // Positions outside the output are folded onto its first or last sample.
            const int at = std::max(0, std::min(idx[k] - L / 2 + 1 + j, y - 1));
            acc[at] += ir[j];
        }
    }
    pcm.reserve(static_cast<size_t>(y));
    for (float x : acc) {
        pcm.push_back(voc::toPcm16(x, -32767));
    }
}

bool Vocoder::synthesize(const float* frames, int n, std::vector<short>& pcm, float speed, float pitch) {
    pcm.clear();
    if (n < 2 || !synth_ready_) return false;
    RefreshSynthesizer(&synth_);
    // speed stretches the frame period, so larger values give longer output: 1 is 80 samples per
    // frame at 16 kHz, 2 is 160.
    const float T = static_cast<float>(speed * 0.005);
    synth_.frame_period = T;
    pcm.reserve(static_cast<size_t>(std::max(0.0f, static_cast<float>(n) * 16000.0f * T)));
    std::vector<float> f0(static_cast<size_t>(n));
    std::vector<std::vector<float>> apRows(static_cast<size_t>(n), std::vector<float>(1024, 0.0f));
    std::vector<std::vector<float>> spRows(static_cast<size_t>(n), std::vector<float>(513, 0.0f));
    std::vector<float*> ap(static_cast<size_t>(n)), sp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float* f = frames + static_cast<long>(i) * 48;
        f0[i] = f[0] >= 0.5f ? static_cast<float>(std::exp(static_cast<double>(f[1])) * pitch) : 0.0f;
        // In a frame of 48 floats the three aperiodicity bands take fields 4 to 6 and the cepstrum
        // fields 7 to 47, 41 values for order 40.
        pap2ap(1, f + 4, band_count_, apRows[i].data(), fft_size_);
        mcep2cep(f + 7, fft_size_, spRows[i].data(), 40, 0.42f);
        ap[i] = apRows[i].data();
        sp[i] = spRows[i].data();
    }
    Synthesis_cep(&synth_, f0.data(), n, sp.data(), ap.data(), pcm);
    return true;
}

// Unlike prepareSubThreadData2 it renders the final pulse too and does not wait. The row lists
// have to stay valid, and no other pass may be prepared, until beginSynthesis_mt has returned.
bool prepareSubThreadData(const float* f0, int n, float* const* spectrum, float* const* aperiodicity, float speed,
                          VocoderThreadList* records) {
    if (records->empty() || n < 2) return false;
    const int R = static_cast<int>(records->size());
    const float T = static_cast<float>(speed * 0.005);
    for (auto& rec : *records) {
        for (auto& s : rec->synth) s->frame_period = T;
    }
    const int fs = (*records)[0]->synth[0]->fs;
    const int y = static_cast<int>(static_cast<float>(n - 1) * static_cast<float>(fs) * T) + 1;
    std::vector<float> times(static_cast<size_t>(y)), voicing(static_cast<size_t>(y));
    std::vector<int> idx(static_cast<size_t>(y));
    const int P = computeTimeBase(f0, n, fs, T, y, times.data(), idx.data(), voicing.data());
    for (auto& rec : *records) {
        for (auto& s : rec->synth) RefreshSynthesizer(s.get());
        rec->spectrum = spectrum;
        rec->aperiodicity = aperiodicity;
        rec->frame_count = n;
        rec->row_offset = 0;
        rec->failed.store(false, std::memory_order_relaxed);
        rec->done.store(0, std::memory_order_relaxed);
        rec->pulse_times.clear();
        rec->voicing.clear();
        rec->intervals.clear();
        rec->pulse_indices.clear();
        rec->segments.clear();
        const size_t per = static_cast<size_t>(P / R + 1);
        rec->pulse_times.reserve(per);
        rec->voicing.reserve(per);
        rec->intervals.reserve(per);
        rec->pulse_indices.reserve(per);
        rec->total_pulses = P;
    }
    for (int k = 0; k < P; ++k) {
        VocoderThreadData* rec = (*records)[static_cast<size_t>(k % R)].get();
        rec->pulse_times.push_back(times[k]);
        rec->voicing.push_back(voicing[idx[k]]);
        rec->intervals.push_back(idx[std::min(k + 1, P - 1)] - idx[k]);
        rec->pulse_indices.push_back(idx[k]);
    }
    for (auto& rec : *records) {
        std::lock_guard<std::mutex> lock(rec->mutex);
        rec->start.store(true, std::memory_order_release);
        rec->cv.notify_all();
    }
    return true;
}

void beginSynthesis_mt(VocoderThreadList* records, float volume, std::vector<short>& pcm) {
    pcm.clear();
    if (records->empty()) return;
    const int R = static_cast<int>(records->size());
    VocoderThreadData* first = (*records)[0].get();
    const float fsT = static_cast<float>(first->synth[0]->fs) * first->synth[0]->frame_period;
    const int total = static_cast<int>(fsT * static_cast<float>(first->frame_count - 1)) + 1;
    std::vector<float> acc(static_cast<size_t>(std::max(total, 0)), 0.0f);
    const int P = first->total_pulses;
    for (int k = 0; k < P; ++k) {
        // Undoes the round-robin dealing: with 4 records, pulse 9 is segment 2 of record 1. Going
        // by pulse number keeps the order of the additions independent of thread timing.
        VocoderThreadData* rec = (*records)[static_cast<size_t>(k % R)].get();
        const int j = k / R;
        while (rec->done.load(std::memory_order_acquire) <= j) voc::sleepNs(kSingleShotPollNs);
        // A failed pass sets done to the full pulse count, so a count above j no longer proves
        // that segment j exists.
        if (rec->failed.load(std::memory_order_acquire)) {
            // The worker gave up on its pass: once it has let go of the record, take what it rendered.
            while (rec->start.load(std::memory_order_acquire)) voc::sleepNs(voc::kStartPollNs);
            if (static_cast<size_t>(j) >= rec->segments.size()) continue;
        }
        std::vector<float>& s = rec->segments[static_cast<size_t>(j)];
        const int L = static_cast<int>(s.size());
        // Segments differ in length, so each is centred by its own size. For a pulse at 100 with L
        // = 1024, start is -411: the first 411 values are skipped and the rest is added from
        // sample 0.
        const int start = rec->pulse_indices[static_cast<size_t>(j)] - (L / 2 - 1);
        const int from = std::max(start, 0);
        const int to = std::min(start + L, total);
        if (to > from) myblas::sxpy(to - from, s.data() + (from - start), acc.data() + from);
    }
    // Wait for the workers to finish the pass before their lists may be touched again.
    for (auto& rec : *records) {
        while (rec->start.load(std::memory_order_acquire)) voc::sleepNs(voc::kStartPollNs);
    }
    pcm.reserve(acc.size());
    for (float& x : acc) {
        x *= volume;
        pcm.push_back(voc::toPcm16(x, -32767));
    }
}

bool Vocoder::synthesize_mt(float* frames, int n, std::vector<short>& pcm, float speed, float pitch, float volume) {
    pcm.clear();
    if (n < 2 || !initialized()) return false;
    std::vector<float> f0(static_cast<size_t>(n));
    // The rows start as zeros, so one that a failing worker leaves unwritten holds defined values.
    std::vector<std::vector<float>> apRows(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(fft_size_)));
    std::vector<std::vector<float>> spRows(static_cast<size_t>(n), std::vector<float>(513));
    std::vector<float*> ap(static_cast<size_t>(n)), sp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ap[i] = apRows[i].data();
        sp[i] = spRows[i].data();
    }
    // Has to precede the conversion, which computes F0 from field 1 of the rewritten frames.
    do_mlpg(frames, n, 48);
    f0_ = f0.data();
    ap_ = ap.data();
    sp_ = sp.data();
    setBuf(f0_, ap_, sp_);
    preprocessData(n, frames, pitch, 48, true);
    if (prepareSubThreadData(f0_, n, sp_, ap_, speed, &sub_records_)) beginSynthesis_mt(&sub_records_, volume, pcm);
    // The arrays are locals of this call, so the members must not keep pointing at them.
    f0_ = nullptr;
    ap_ = nullptr;
    sp_ = nullptr;
    return true;
}
