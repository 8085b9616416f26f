/*
 * Renders acoustic frames to PCM by adding one response per pulse into an accumulator. push_data
 * stores a block and extends the time tables; get_wav turns the block into rows, integrates F0 to
 * a phase, takes phase wraps as pulses, collects the segments computed by the workers and emits
 * the settled samples. Frames and samples are numbered from the last reset, while the rows hold
 * only a sliding part of the frames. push_and_get joins both steps and splits long utterances;
 * synthesize_sen feeds a whole buffer. After a pass with last set, reset must come before further
 * frames.
 */
#include "vocoder/pipevocoder_wrapper.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/log.h"
#include "vocoder/acoustic_frame.h"
#include "vocoder/mlpg.h"
#include "vocoder/trace.h"

// Reads trace_ and debug_, so it works only inside members; the arguments are not evaluated while
// tracing is off.
#define VOC_TRACE(...)                                                                      \
    do {                                                                                    \
        if (trace_) ::voc::traceLine(__FILE__, __func__, __LINE__, debug_, true, __VA_ARGS__); \
    } while (0)

#define VOC_TIMING(start, label)                                                          \
    do {                                                                                  \
        if (::tts::log::verboseOn()) {                                                    \
            timeval now_;                                                                 \
            gettimeofday(&now_, nullptr);                                                 \
            ::voc::timingLine(__FILE__, __func__, __LINE__, label " %f", getTimeLen2(start, now_)); \
        }                                                                                 \
    } while (0)

namespace {
constexpr long kCollectPollNs = 1000;
// Room past the last sample for the tail of a response, and the distance before the newest
// rendered pulse at which samples count as final.
constexpr int kMargin = 512;

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}
}  // namespace

float getTimeLen2(const timeval& a, const timeval& b) {
    return static_cast<float>(static_cast<double>(b.tv_sec - a.tv_sec) +
                              static_cast<double>(b.tv_usec - a.tv_usec) * 0.000001);
}

pipevocoder::pipevocoder() = default;

pipevocoder::~pipevocoder() { clear(); }

// A second call without clear is refused. initialized_ is set last, so after a failed thread start
// push_data and get_wav still refuse work. With the default 5 ms period and speed 1 a frame spans
// 0.005 s, or 80 samples.
bool pipevocoder::init(int block_frames, int workers, int dim) {
    if (initialized_ || block_frames < 1 || workers < 1 || dim < 8) return false;
    block_size_ = block_frames;
    thread_count_ = workers;
    dim_ = dim;
    block_.assign(static_cast<size_t>(block_frames) * static_cast<size_t>(dim), 0.0f);
    if (!vocoder_.initialize(workers)) return false;
    ensureRows(block_frames + extra_frames_);
    prev_raw_.assign(2 * static_cast<size_t>(dim), 0.0f);
    records_ = vocoder_.getSubThreadDataVector();
    reset();
    seconds_per_frame = static_cast<float>(static_cast<double>(frame_period) * speed_ * 0.001);
    samples_per_frame_ = seconds_per_frame * fs_;
    initialized_ = true;
    return true;
}

// Only grows. Growth can move the arrays, so pointers into them have to be taken again afterwards,
// as get_wav does.
void pipevocoder::ensureRows(int rows) {
    if (static_cast<int>(f0_rows_.size()) >= rows) return;
    f0_rows_.resize(static_cast<size_t>(rows), 0.0f);
    while (static_cast<int>(ap_storage_.size()) < rows) {
        ap_storage_.emplace_back(static_cast<size_t>(fft_size_), 0.0f);
        sp_storage_.emplace_back(static_cast<size_t>(spectrum_bins_), 0.0f);
    }
    ap_rows_.resize(ap_storage_.size());
    sp_rows_.resize(sp_storage_.size());
    for (size_t i = 0; i < ap_storage_.size(); ++i) {
        ap_rows_[i] = ap_storage_[i].data();
        sp_rows_[i] = sp_storage_[i].data();
    }
}

// Leaves prev_raw_ and acc_ as they are: passes_ == 0 keeps smooth3 from averaging with the first
// and makes push_data zero the second.
void pipevocoder::reset() {
    frames_since_reset_ = 0;
    samples_since_reset_ = 0;
    passes_ = 0;
    frames_rendered_ = 0;
    kept_frames_ = 0;
    samples_emitted_ = 0;
    // Per-utterance state that the counters imply.
    samples_computed_ = 0;
    sample_fraction_ = 0.0f;
    has_carried_pulse_ = false;
    block_frames_ = 0;
    hold_block_ = false;
    sample_time_filled_ = 0;
    frame_time_filled_ = 0;
    frame_index_filled_ = 0;
    frame_cursor_ = 1;
}

void pipevocoder::reset(float speed, float volume, float pitch, bool direct_cepstrum, int echo_span,
                        const std::vector<float>* raw_gains, const std::vector<float>* gains,
                        const std::vector<int>* delays) {
    reset();
    direct_cepstrum_ = direct_cepstrum;
    if (speed != speed_) {
        speed_ = speed;
        seconds_per_frame = static_cast<float>(static_cast<double>(frame_period) * speed_ * 0.001);
        samples_per_frame_ = seconds_per_frame * fs_;
    }
    volume_ = volume;
    pitch_ = pitch;
    // The lists are copied, so the caller's vectors may go away after the call. push_and_get
    // passes this object's own lists, for which the address tests skip the copy.
    if (echo_span != 0) {
        if (raw_gains && raw_gains != &raw_echo_gains_) raw_echo_gains_ = *raw_gains;
        if (gains && gains != &echo_gains_) echo_gains_ = *gains;
        if (delays && delays != &echo_delays_) echo_delays_ = *delays;
    }
    echo_span_ = echo_span;
}

bool pipevocoder::push_data(const float* frames, int n) {
    VOC_TRACE("enter push_data %p, %d", static_cast<const void*>(frames), n);
    if (!initialized_ || n < 0 || n > block_size_ || (n > 0 && !frames)) return false;
    // Frames held back by get_wav stay at the front and the new ones follow; otherwise the block
    // is overwritten. Held frames are already counted in frames_since_reset_, so only n is added
    // to it.
    const int held = hold_block_ ? block_frames_ : 0;
    const size_t d = static_cast<size_t>(dim_);
    if (block_.size() < static_cast<size_t>(held + n) * d) block_.resize(static_cast<size_t>(held + n) * d);
    if (n > 0) std::memcpy(block_.data() + static_cast<size_t>(held) * d, frames, sizeof(float) * d * static_cast<size_t>(n));
    block_frames_ = held + n;
    hold_block_ = false;

    const int F = frames_since_reset_ + n;
    // The samples reach from the first frame to the last, hence F - 1 intervals: three frames of
    // 80 samples give S = 160, a single frame gives 0.
    const float span = fs_ * seconds_per_frame * static_cast<float>(F - 1);
    const int S = std::max(0, static_cast<int>(std::lround(span)));
    const size_t oldAcc = acc_.size();
    frame_f0_.resize(static_cast<size_t>(F + 1), 0.0f);
    frame_voicing_.resize(static_cast<size_t>(F + 1), 0.0f);
    sample_phase_.resize(static_cast<size_t>(S), 0.0f);
    sample_voicing_.resize(static_cast<size_t>(S), 0.0f);
    acc_.resize(static_cast<size_t>(S + kMargin), 0.0f);
    // resize keeps old sums, which would sound in the new utterance if no releaseInterMemory came
    // before it.
    if (passes_ == 0) {
        std::fill(acc_.begin(), acc_.end(), 0.0f);
    } else if (oldAcc < acc_.size()) {
        std::fill(acc_.begin() + static_cast<long>(oldAcc), acc_.end(), 0.0f);
    }
    frames_since_reset_ = F;
    samples_since_reset_ = S;

    // The time tables depend only on the index, so each push extends them from where they stand.
    sample_times_.resize(static_cast<size_t>(S));
    for (int i = sample_time_filled_; i < S; ++i) sample_times_[i] = static_cast<float>(i) / fs_;
    sample_time_filled_ = std::max(sample_time_filled_, S);
    frame_times_.resize(static_cast<size_t>(F + 1));
    for (int j = frame_time_filled_; j <= F; ++j) frame_times_[j] = static_cast<float>(j) * seconds_per_frame;
    frame_time_filled_ = std::max(frame_time_filled_, F + 1);
    sample_frame_index_.resize(static_cast<size_t>(S));
    // Sample i gets the k with frame_times_[k - 1] <= time < frame_times_[k]: at 80 samples a
    // frame, sample 79 gets 1 and sample 80 gets 2. The cursor moves at most one frame per sample,
    // so a frame must last at least one sample.
    int k = frame_cursor_;
    for (int i = frame_index_filled_; i < S; ++i) {
        if (sample_times_[i] < frame_times_[k]) {
            sample_frame_index_[i] = k;
        } else {
            k = std::min(k + 1, F);
            sample_frame_index_[i] = k;
        }
    }
    frame_cursor_ = k;
    frame_index_filled_ = std::max(frame_index_filled_, S);
    VOC_TRACE("leave push_data");
    return true;
}

// Averages the fields from kSpectrum on over this frame and whichever of the two before it are
// voiced; an unvoiced frame stays as it is. With one of them voiced the scale is 1/2, with both
// 1/3.
void pipevocoder::smoothframe48(float* frame, const float* previous, const float* before) const {
    if (!(frame[0] > 0.5f)) return;
    const bool pv = previous[0] > 0.5f;
    const bool bv = before[0] > 0.5f;
    const float scale = 1.0f / static_cast<float>(1 + (pv ? 1 : 0) + (bv ? 1 : 0));
    for (int k = AcousticFrame::kSpectrum; k < dim_; ++k) {
        float v = frame[k];
        if (pv) v += previous[k];
        if (bv) v += before[k];
        frame[k] = v * scale;
    }
}

// prev_raw holds two frames, the older first. At passes == 0 they do not belong to this utterance,
// so the first two frames of the block stay unsmoothed.
void pipevocoder::smooth3(float* prev_raw, const int& passes, float* frames, int n) {
    VOC_TRACE("enter smooth3");
    if (n < 1) return;
    const size_t d = static_cast<size_t>(dim_);
    // Raw copies of the frames that become the history of the next block: the last two of
    // (previous raw frames, this block).
    std::vector<float> history(2 * d);
    if (n >= 2) {
        std::memcpy(history.data(), frames + (n - 2) * d, sizeof(float) * 2 * d);
    } else {
        std::memcpy(history.data(), prev_raw + d, sizeof(float) * d);
        std::memcpy(history.data() + d, frames, sizeof(float) * d);
    }
    // Runs backwards because each frame must be averaged with neighbours that are not smoothed
    // yet; going forwards would feed averages into averages.
    for (int f = n - 1; f >= 2; --f) smoothframe48(frames + f * d, frames + (f - 1) * d, frames + (f - 2) * d);
    if (passes != 0) {
        if (n >= 2) smoothframe48(frames + d, frames, prev_raw + d);
        smoothframe48(frames, prev_raw + d, prev_raw);
    }
    std::memcpy(prev_raw, history.data(), sizeof(float) * 2 * d);
    VOC_TRACE("leave smooth3");
}

// Adds a segment so that its element N/2 - 1 falls on the pulse, cut to the range of acc. For N =
// 1024 and pulse 100 the start would be -411, so the first 411 values are skipped and samples 0 to
// 612 receive the rest.
void pipevocoder::copyPeriodWav(float* acc, int pulse_index, const std::vector<float>& segment, int acc_len,
                                float gain) {
    const int N = static_cast<int>(segment.size());
    VOC_TRACE("enter copyPeriodWav %d %d %d %f", pulse_index, acc_len, N, gain);
    if (N == 0) return;
    int start = pulse_index - (N / 2 - 1);
    int end = start + N;
    int skip = 0;
    if (start < 0) {
        skip = -start;
        start = 0;
    }
    end = std::min(end, acc_len);
    VOC_TRACE("copyPeriodWav startidx %d, startidx2 %d, endidx %d, nsample1 %d, nsample2 %d", start, skip, end, N,
              acc_len);
    for (int i = start; i < end; ++i) acc[i] += segment[static_cast<size_t>(i - start + skip)];
    VOC_TRACE("leave copyPeriodWav");
}

// With an echo, an output sample is the sum of the taps alone, so the direct sound is present only
// through a tap of delay 0. Taps reach back to samples already emitted, so acc has to keep them. A
// tap reaching before sample 0 adds nothing, and gains or delays without a partner are ignored.
void pipevocoder::copyWav(const float* acc, int start, char* output, int count, float volume, const int& echo_span,
                          const std::vector<int>& delays, const std::vector<float>& gains) {
    VOC_TRACE("enter copyWav");
    if (count <= 0) return;
    std::vector<short> out(static_cast<size_t>(count));
    const size_t taps = std::min(gains.size(), delays.size());
    for (int k = 0; k < count; ++k) {
        const int i = start + k;
        float y;
        if (echo_span == 0) {
            y = volume * acc[i];
        } else {
            float s = 0.0f;
            for (size_t j = 0; j < taps; ++j) {
                const int dl = delays[j];
                if (dl < 0 || dl > i) continue;
                s += gains[j] * acc[i - dl];
            }
            y = volume * s;
        }
        out[static_cast<size_t>(k)] = voc::toPcm16(y, -32768);
    }
    std::memcpy(output, out.data(), sizeof(short) * static_cast<size_t>(count));
    VOC_TRACE("leave copyWav");
}

void pipevocoder::finishWithoutSamples() {
    block_frames_ = 0;
    hold_block_ = false;
    releaseInterMemory();
}

// Row K + i holds frame R + i, and rows 0 to K - 1 are kept from the pass before. pcm is cleared
// first and stays empty when no sample has become final.
void pipevocoder::get_wav(std::vector<short>& pcm, bool last, bool trajectory) {
    VOC_TRACE("enter get_wav %d, %d, %d", static_cast<int>(pcm.size()), last ? 1 : 0, trajectory ? 1 : 0);
    timeval start;
    gettimeofday(&start, nullptr);
    pcm.clear();
    if (!initialized_) return;
    const int n = block_frames_;
    const int R = frames_rendered_;
    const int K = kept_frames_;
    const float dt = seconds_per_frame;

    if (frames_since_reset_ <= 1 || (n == 0 && R == 0)) {
        // Nothing to render yet: a single frame waits for the next push; an utterance of at most one frame
        // gives no samples.
        if (last) {
            finishWithoutSamples();
        } else {
            hold_block_ = n > 0;
        }
        return;
    }
    // An empty pass has work to do only at the end, where it emits the samples still held back.
    if (n == 0 && !last) return;

    float* block = block_.data();
    if (n > 0) {
        if (trajectory) do_mlpg(block, n, dim_);
        if (smoothing_) smooth3(prev_raw_.data(), passes_, block, n);
    }
    ensureRows(K + n);
    f0_write_ = f0_rows_.data() + K;
    ap_write_ = ap_rows_.data() + K;
    sp_write_ = sp_rows_.data() + K;
    vocoder_.setBuf(f0_write_, ap_write_, sp_write_);
    VOC_TIMING(start, "voc1");
    if (n > 0) vocoder_.preprocessData(n, block, pitch_, dim_, !direct_cepstrum_);
    VOC_TIMING(start, "voc2");

    // Samples whose phase becomes known in this pass.
    float x;
    int old;
    for (int i = 0; i < n; ++i) frame_f0_[static_cast<size_t>(R + i)] = f0_rows_[static_cast<size_t>(K + i)];
    if (R == 0) {
        // The known samples end at the last frame: at 80 samples a frame, ten frames give t = 720
        // and ten more give 1520, so 800 are fresh.
        x = static_cast<float>(n - 1) * samples_per_frame_;
        old = 0;
    } else {
        x = sample_fraction_ + static_cast<float>(R + n - 1) * samples_per_frame_;
        old = samples_computed_;
    }
    int t = static_cast<int>(x);
    int fresh = t - old;
    if (n == 0) {
        t = old;
        fresh = 0;
    } else {
        sample_fraction_ = x - static_cast<float>(t);
        samples_computed_ = t;
    }
    if (fresh == 0 && !last) return;
    for (int i = 0; i < n; ++i) {
        frame_voicing_[static_cast<size_t>(R + i)] = frame_f0_[static_cast<size_t>(R + i)] == 0.0f ? 0.0f : 1.0f;
    }
    // The tables filled by push_data end at samples_since_reset_, and the loops below must not run
    // past them.
    if (samples_since_reset_ < t) {
        t = samples_since_reset_;
        samples_computed_ = t;
        fresh = std::max(0, t - old);
    }
    if (static_cast<int>(phase_inc_.size()) < fresh) phase_inc_.assign(static_cast<size_t>(fresh), 0.0f);
    const float w = static_cast<float>(6.283185307179586 / static_cast<double>(fs_));
    for (int i = old; i < t; ++i) {
        const int k = sample_frame_index_[static_cast<size_t>(i)];
        // a and b are the distances to the next and from the previous frame and add up to dt, so
        // they weight the two linearly. A quarter of the way from a voiced frame of 200 Hz to an
        // unvoiced one, v is 0.75 and f is 150.
        const float a = frame_times_[static_cast<size_t>(k)] - sample_times_[static_cast<size_t>(i)];
        const float b = sample_times_[static_cast<size_t>(i)] - frame_times_[static_cast<size_t>(k - 1)];
        const float v = (frame_voicing_[static_cast<size_t>(k - 1)] * a + frame_voicing_[static_cast<size_t>(k)] * b) / dt;
        float f;
        if (v > 0.5f) {
            sample_voicing_[static_cast<size_t>(i)] = 1.0f;
            f = (frame_f0_[static_cast<size_t>(k - 1)] * a + frame_f0_[static_cast<size_t>(k)] * b) / dt;
        } else {
            sample_voicing_[static_cast<size_t>(i)] = 0.0f;
            // An unvoiced sample advances the phase at 500 Hz, which gives a pulse every 32
            // samples at 16000 Hz.
            f = 500.0f;
        }
        phase_inc_[static_cast<size_t>(i - old)] = f * w;
    }
    VOC_TRACE("get_wav tag 1");
    int from = old;
    // The first sample of an utterance has no predecessor whose phase it could continue.
    if (R == 0 && fresh > 0) {
        sample_phase_[0] = phase_inc_[0];
        from = 1;
    }
    for (int i = from; i < t; ++i) {
        sample_phase_[static_cast<size_t>(i)] = static_cast<float>(std::fmod(
            static_cast<double>(sample_phase_[static_cast<size_t>(i - 1)] + phase_inc_[static_cast<size_t>(i - old)]),
            6.283185307179586));
    }

    // Pulses: the carried one, every phase wrap among the new samples, and on the last pass the last one
    // again so that the real last pulse gets rendered.
    pulse_times_.resize(static_cast<size_t>(fresh + 2));
    pulse_indices_.resize(static_cast<size_t>(fresh + 2));
    int Q = 0;
    // Frame number of row 0. tau starts as the time of that row and is lowered to the carried
    // pulse if that lies earlier.
    const int rowOffset = R - K;
    float tau = static_cast<float>(rowOffset) * dt;
    if (R != 0 && has_carried_pulse_) {
        tau = std::min(tau, carried_pulse_time_);
        pulse_times_[0] = carried_pulse_time_;
        pulse_indices_[0] = carried_pulse_index_;
        Q = 1;
    }
    // Starts at the last sample of the previous pass, so that a wrap across the pass boundary is
    // found. The pulse sits on the sample before the wrap; at a steady 200 Hz there is one every
    // 80 samples.
    for (int i = (R == 0 ? 0 : old - 1); i < t - 1; ++i) {
        if (i < 0) continue;
        if (sample_phase_[static_cast<size_t>(i + 1)] < sample_phase_[static_cast<size_t>(i)]) {
            pulse_times_[static_cast<size_t>(Q)] = sample_times_[static_cast<size_t>(i)];
            pulse_indices_[static_cast<size_t>(Q)] = static_cast<int>(std::lround(sample_times_[static_cast<size_t>(i)] * fs_));
            ++Q;
        }
    }
    frames_rendered_ = R + n;
    if (last && Q > 0) {
        pulse_times_[static_cast<size_t>(Q)] = pulse_times_[static_cast<size_t>(Q - 1)];
        pulse_indices_[static_cast<size_t>(Q)] = pulse_indices_[static_cast<size_t>(Q - 1)];
        ++Q;
    }
    VOC_TIMING(start, "voc3");
    int rendered = 0;
    if (Q > 0) {
        rendered = prepareSubThreadData2(dt, n + K, sp_rows_.data(), ap_rows_.data(), records_, Q, pulse_times_.data(),
                                         pulse_indices_.data(), sample_voicing_.data(), tau, rowOffset, trace_, debug_);
        rendered = std::max(rendered, 0);
        if (trace_ && debug_) std::fflush(debug_);
    }
    const int accLen = samples_since_reset_ + kMargin;
    const int R2 = static_cast<int>(records_->size());
    // Pulse j lies in record j % R2 at slot j / R2: with three records, pulse 7 is slot 2 of
    // record 1. A segment is read only once done exceeds its slot. Collecting in pulse order keeps
    // the floating-point sums independent of which worker finishes first.
    for (int j = 0; j < rendered; ++j) {
        VocoderThreadData* rec = (*records_)[static_cast<size_t>(j % R2)].get();
        const int s = j / R2;
        while (rec->done.load(std::memory_order_acquire) <= s) voc::sleepNs(kCollectPollNs);
        if (static_cast<size_t>(s) >= rec->segments.size()) continue;
        copyPeriodWav(acc_.data(), rec->pulse_indices[static_cast<size_t>(s)], rec->segments[static_cast<size_t>(s)],
                      accLen, 1.0f);
    }
    VOC_TIMING(start, "voc4");

    int e;
    if (last) {
        e = samples_since_reset_;
    } else {
        VOC_TRACE("backup data");
        // Rows kept for the next pass start at the frame at or before the carried pulse, found the way the
        // synthesis finds its rows; the pulse may lie before this block (the samples of a pass start one
        // frame before its first frame). Without any pulse yet every row stays.
        int s = rowOffset;
        // The last pulse opens the pulse list of the next pass, which therefore needs the rows
        // from its frame on. With dt = 0.005 a pulse at 0.047 s makes frame 9 the first one kept,
        // unless the clamp moves it.
        if (Q > 0) {
            has_carried_pulse_ = true;
            carried_pulse_index_ = pulse_indices_[static_cast<size_t>(Q - 1)];
            carried_pulse_time_ = sample_times_[static_cast<size_t>(carried_pulse_index_)];
            const int at = static_cast<int>(std::floor(carried_pulse_time_ / dt));
            s = std::max(rowOffset, std::min(at, R + n - 1));
        }
        const int K2 = R + n - s;
        for (int i = 0; i < K2; ++i) {
            // Moves the last K2 rows to the front. src is never below i, so ascending order reads
            // each row before it is replaced. Swapping keeps every buffer in storage, and the
            // pointer tables must follow.
            const int src = n + K - K2 + i;
            if (src == i) continue;
            f0_rows_[static_cast<size_t>(i)] = f0_rows_[static_cast<size_t>(src)];
            std::swap(ap_storage_[static_cast<size_t>(i)], ap_storage_[static_cast<size_t>(src)]);
            std::swap(sp_storage_[static_cast<size_t>(i)], sp_storage_[static_cast<size_t>(src)]);
            ap_rows_[static_cast<size_t>(i)] = ap_storage_[static_cast<size_t>(i)].data();
            sp_rows_[static_cast<size_t>(i)] = sp_storage_[static_cast<size_t>(i)].data();
            ap_rows_[static_cast<size_t>(src)] = ap_storage_[static_cast<size_t>(src)].data();
            sp_rows_[static_cast<size_t>(src)] = sp_storage_[static_cast<size_t>(src)].data();
        }
        kept_frames_ = K2;
        // Later pulses come no earlier than this one, and a segment of 1024 samples starts 511
        // before its pulse. With the last rendered pulse at 1500, samples up to 987 go out, while
        // a later response begins at 989 or after.
        e = rendered > 0 ? pulse_indices_[static_cast<size_t>(rendered - 1)] - kMargin : 0;
        VOC_TRACE("backup data done");
    }

    // When the final point has not moved past the emitted samples, m is zero or negative and
    // nothing goes out.
    const int m = e - samples_emitted_;
    if (m > 0) {
        pcm.assign(static_cast<size_t>(m), 0);
        copyWav(acc_.data(), samples_emitted_, reinterpret_cast<char*>(pcm.data()), m, volume_, echo_span_,
                echo_delays_, echo_gains_);
        samples_emitted_ = e;
    }
    ++passes_;
    block_frames_ = 0;
    if (last) releaseInterMemory();
    VOC_TIMING(start, "voc5");
    VOC_TRACE("leave get_wav");
}

void pipevocoder::push_and_get(const float* frames, int n, std::vector<short>& pcm, bool last, bool trajectory) {
    VOC_TRACE("enter push_and_get, last_seg: %d", last ? 1 : 0);
    pcm.clear();
    if (!initialized_ || (n > 0 && !frames)) return;
    std::vector<short> part;
    const size_t d = static_cast<size_t>(dim_);
    // A push larger than the block is taken block by block.
    int off = 0;
    // The body runs once even for n = 0, so an empty last push still flushes the rest.
    do {
        const int c = std::min(std::max(n - off, 0), block_size_);
        const bool final = off + c >= n;
        const float* f = frames ? frames + static_cast<size_t>(off) * d : nullptr;
        const bool lastHere = last && final;
        if (lastHere) {
            push_data(f, c);
            get_wav(part, true, trajectory);
            pcm.insert(pcm.end(), part.begin(), part.end());
        } else {
            // Finds the frame with the lowest first spectral field, the candidate place for a
            // split.
            float lowest = 10000.0f;
            int x = -1;
            for (int i = 0; i < c; ++i) {
                const float c0 = f[static_cast<size_t>(i) * d + AcousticFrame::kSpectrum];
                if (c0 < lowest) {
                    lowest = c0;
                    x = i;
                }
            }
            const int P = frames_since_reset_;
            // P counts the frames before this block. From 501 on a split needs a value under 1.1;
            // from 1501 on the lowest frame will do. At 5 ms a frame these are about 2.5 s and 7.5
            // s.
            const bool due = P >= 1501 || (static_cast<double>(lowest) < 1.1 && P >= 501);
            if (!due || x < 0) {
                push_data(f, c);
                get_wav(part, false, true);
                pcm.insert(pcm.end(), part.begin(), part.end());
            } else {
                VOC_TRACE("reset vocoder in long sentence %d, %f", P, lowest);
                // Frames before x close the old part as if the utterance ended; 80 zero samples, 5
                // ms, follow, and frame x opens the new part after the reset. With x = 0 this push
                // is empty and the pass only flushes.
                push_data(f, x);
                get_wav(part, true, trajectory);
                pcm.insert(pcm.end(), part.begin(), part.end());
                pcm.insert(pcm.end(), 80, 0);
                reset(speed_, volume_, pitch_, direct_cepstrum_, echo_span_, &raw_echo_gains_, &echo_gains_,
                      &echo_delays_);
                if (x < c) {
                    push_data(f + static_cast<size_t>(x) * d, c - x);
                    get_wav(part, false, trajectory);
                    pcm.insert(pcm.end(), part.begin(), part.end());
                }
            }
        }
        off += c;
    } while (off < n);
    VOC_TRACE("leave push_and_get");
}

// The fill marks and the cursor go back with the tables; otherwise the next push would take
// emptied entries as already filled. The frame and sample counters stay as they are.
void pipevocoder::releaseInterMemory() {
    VOC_TRACE("enter releaseInterMemory");
    release(sample_times_);
    release(frame_times_);
    release(frame_f0_);
    release(frame_voicing_);
    release(sample_frame_index_);
    release(sample_phase_);
    release(sample_voicing_);
    release(acc_);
    release(pulse_times_);
    release(pulse_indices_);
    release(phase_inc_);
    sample_time_filled_ = 0;
    frame_time_filled_ = 0;
    frame_index_filled_ = 0;
    frame_cursor_ = 1;
    VOC_TRACE("leave releaseInterMemory");
}

// The vocoder is cleared before the rows are freed, because it was given pointers to them through
// setBuf. records_ was obtained from it and is dropped as well.
void pipevocoder::clear() {
    vocoder_.clear();
    records_ = nullptr;
    release(prev_raw_);
    release(f0_rows_);
    release(ap_storage_);
    release(sp_storage_);
    release(ap_rows_);
    release(sp_rows_);
    release(block_);
    releaseInterMemory();
    initialized_ = false;
}

// A file switches tracing on; a null pointer leaves the trace flag as it was.
void pipevocoder::set_debug_file(std::FILE* f) {
    debug_ = f;
    if (f) trace_ = true;
    vocoder_.set_debug_file(f);
}

void pipevocoder::set_debug_mode(bool on) {
    trace_ = on;
    vocoder_.set_debug_mode(on);
}

// count is in floats, and a remainder smaller than a frame is dropped. With blocks of 50, 120
// frames go in as 50, 50 and 20, and last is set once at most one block is left. Unlike
// push_and_get, this path does not split long input.
void pipevocoder::synthesize_sen(float speed, float volume, float pitch, const float* frames, int count,
                                 std::vector<short>& pcm) {
    reset(speed, volume, pitch, false, 0, nullptr, nullptr, nullptr);
    pcm.clear();
    if (!initialized_ || count <= 0 || !frames) return;
    const int F = count / dim_;
    std::vector<short> part;
    for (int s = 0; s < F;) {
        const int c = std::min(block_size_, F - s);
        const bool last = F - s <= block_size_;
        push_data(frames + static_cast<size_t>(s) * static_cast<size_t>(dim_), c);
        get_wav(part, last, true);
        pcm.insert(pcm.end(), part.begin(), part.end());
        s += c;
    }
}
