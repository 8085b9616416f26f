// The streaming vocoder of a neural voice: takes acoustic frames block by block and returns at once every
// 16-bit PCM sample (mono, 16000 Hz) that no later frame can change.
//
// Calling order: construction, init, then per utterance reset(speed, ...) followed by pushes, the last with
// last = true; clear once at the end. One thread at a time.
#pragma once

#include <cstdio>
#include <vector>

#include "vocoder/vocoder_wrapper.h"

class pipevocoder {
public:
    float seconds_per_frame = 0.0f;  // frame period x speed x 0.001, set by init
    float frame_period = 5.0f;       // milliseconds

    pipevocoder();
    ~pipevocoder();
    pipevocoder(const pipevocoder&) = delete;
    pipevocoder& operator=(const pipevocoder&) = delete;

    // Allocates the frame buffers and starts the worker threads. Returns false when the threads cannot be
    // started or the arguments are out of range (dim must be at least 8); nothing runs then.
    bool init(int block_frames, int workers, int dim);
    // Counters back to the start of an utterance.
    void reset();
    // Per-utterance settings. direct_cepstrum selects the direct conversion of the spectral coefficients
    // instead of the mel-cepstrum warping. An echo span of 0 switches the echo off and leaves the lists
    // unread (they may be null).
    void reset(float speed, float volume, float pitch, bool direct_cepstrum, int echo_span,
               const std::vector<float>* raw_gains, const std::vector<float>* gains, const std::vector<int>* delays);
    // Takes n frames into the block (at most the block size); false when refused.
    bool push_data(const float* frames, int n);
    // One rendering pass over the pushed block: pcm receives the samples that became final.
    void get_wav(std::vector<short>& pcm, bool last, bool trajectory);
    // Push, pass and long-utterance split; pcm receives the samples of the call. A push larger than the
    // block size is taken in blocks.
    void push_and_get(const float* frames, int n, std::vector<short>& pcm, bool last, bool trajectory);
    void releaseInterMemory();
    // Stops the threads and frees every buffer.
    void clear();
    void set_debug_file(std::FILE* f);
    void set_debug_mode(bool on);

    // Whole utterance through this front: count floats of frames (count / dim frames).
    void synthesize_sen(float speed, float volume, float pitch, const float* frames, int count,
                        std::vector<short>& pcm);

    // Block helpers of a pass.
    void smooth3(float* prev_raw, const int& passes, float* frames, int n);
    void smoothframe48(float* frame, const float* previous, const float* before_previous) const;
    void copyPeriodWav(float* acc, int pulse_index, const std::vector<float>& segment, int acc_len, float gain);
    void copyWav(const float* acc, int start, char* output, int count, float volume, const int& echo_span,
                 const std::vector<int>& delays, const std::vector<float>& gains);

    Vocoder& vocoder() { return vocoder_; }
    int dim() const { return dim_; }
    int block_size() const { return block_size_; }
    int frames_since_reset() const { return frames_since_reset_; }
    int samples_since_reset() const { return samples_since_reset_; }
    int samples_emitted() const { return samples_emitted_; }
    int kept_frames() const { return kept_frames_; }
    int passes() const { return passes_; }

private:
    void ensureRows(int rows);
    void finishWithoutSamples();

    std::FILE* debug_ = nullptr;
    bool trace_ = false;
    std::vector<float> block_;  // frames of the current pass
    int block_frames_ = 0;
    bool hold_block_ = false;   // the block's frames wait for the next push (a pass over one frame)
    int extra_frames_ = 10;
    bool direct_cepstrum_ = false;

    std::vector<float> sample_phase_;
    std::vector<float> f0_rows_;                  // preprocessing output: F0 per row
    std::vector<std::vector<float>> sp_storage_;  // cepstrum rows, 513 floats
    std::vector<std::vector<float>> ap_storage_;  // aperiodicity rows, 1024 floats
    std::vector<float*> sp_rows_;
    std::vector<float*> ap_rows_;
    std::vector<float> sample_times_;
    std::vector<float> frame_times_;
    std::vector<float> frame_f0_;
    std::vector<float> frame_voicing_;
    std::vector<float> sample_voicing_;
    std::vector<int> sample_frame_index_;
    std::vector<float> pulse_times_;
    std::vector<int> pulse_indices_;
    int sample_time_filled_ = 0;
    int frame_time_filled_ = 0;
    int frame_index_filled_ = 0;
    int frame_cursor_ = 1;
    std::vector<float> phase_inc_;
    bool smoothing_ = true;
    float samples_per_frame_ = 0.0f;
    bool has_carried_pulse_ = false;
    int carried_pulse_index_ = 0;
    float carried_pulse_time_ = 0.0f;
    float sample_fraction_ = 0.0f;
    int frames_since_reset_ = 0;
    int samples_since_reset_ = 0;
    int block_size_ = 0;
    float fs_ = 16000.0f;
    int passes_ = 0;
    int frames_rendered_ = 0;
    int samples_computed_ = 0;
    int kept_frames_ = 0;
    int samples_emitted_ = 0;
    float volume_ = 1.0f;
    float speed_ = 1.0f;
    float pitch_ = 1.0f;
    std::vector<int> echo_delays_;
    std::vector<float> echo_gains_;
    std::vector<float> raw_echo_gains_;
    int echo_span_ = 0;
    std::vector<float> acc_;  // overlap-added responses, samples since reset + 512
    float* f0_write_ = nullptr;
    float** ap_write_ = nullptr;
    float** sp_write_ = nullptr;
    std::vector<float> prev_raw_;  // last two frames of the previous block before smoothing
    int thread_count_ = 2;
    int fft_size_ = 1024;
    int spectrum_bins_ = 513;
    int dim_ = 48;
    Vocoder vocoder_;
    VocoderThreadList* records_ = nullptr;
    bool initialized_ = false;
};

// Seconds between two time stamps.
struct timeval;
float getTimeLen2(const timeval& a, const timeval& b);
