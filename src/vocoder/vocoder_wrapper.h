// The vocoder's preprocessing engine: frames become F0 values, aperiodicity rows and cepstrum rows on
// worker threads; it also owns the synthesis sub-threads and the single-shot synthesis operations.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vocoder/synthesis_threads.h"

struct PreprocessData {
    float** f0_out = nullptr;    // address of the pointer to the F0 array
    float*** ap_out = nullptr;   // address of the pointer to the aperiodicity row list
    float*** sp_out = nullptr;   // address of the pointer to the spectrum row list
    int first = 0;               // this worker converts frames first, first + step, ...
    int step = 1;
    int frame_count = 0;
    const float* frames = nullptr;
    float pitch = 1.0f;
    bool running = true;
    std::atomic<bool> busy{false};
    bool mel_cepstrum = true;    // true: mel-cepstrum warping; false: direct conversion
    std::mutex mutex;
    std::condition_variable cv;
    float alpha = 0.42f;
    int dim = 48;
};

void* subPreprocess(void* record);

class Vocoder {
public:
    Vocoder();
    ~Vocoder();
    Vocoder(const Vocoder&) = delete;
    Vocoder& operator=(const Vocoder&) = delete;

    // Starts n synthesis sub-threads and n preprocessing workers. Returns false when a thread cannot be
    // created; nothing is left running then.
    bool initialize(int n);
    void setBuf(float*& f0, float**& ap, float**& sp);
    // Converts frames 0 .. n-1 (stride dim) on the workers; returns when every row is written.
    void preprocessData(int n, const float* frames, float pitch, int dim, bool mel_cepstrum);
    // Stops and joins every worker; safe to call more than once.
    void clear();

    VocoderThreadList* getSubThreadDataVector() { return &sub_records_; }
    std::vector<std::thread>* getSubThreadVector() { return &sub_threads_; }
    void set_debug_mode(bool on) { trace_ = on; }
    void set_debug_file(std::FILE* f) {
        debug_ = f;
        trace_ = f != nullptr;
    }
    void setAlpha(float a) { alpha_ = a; }
    float alpha() const { return alpha_; }
    bool initialized() const { return !pre_threads_.empty(); }

    // Whole-utterance rendering on the calling thread (frames of 48 floats, order-40 mel-cepstrum).
    // Returns false (pcm empty) for fewer than two frames or before initialize.
    bool synthesize(const float* frames, int frame_count, std::vector<short>& pcm, float speed, float pitch);
    // The same on the worker threads, with trajectory generation (the frames' field 1 is rewritten) and a
    // volume factor.
    bool synthesize_mt(float* frames, int frame_count, std::vector<short>& pcm, float speed, float pitch,
                       float volume);

private:
    bool trace_ = false;
    std::FILE* debug_ = nullptr;
    int buffer_size_ = 0;
    WorldSynthesizer synth_;
    bool synth_ready_ = false;
    float alpha_ = 0.42f;
    int band_count_ = 3;
    int fft_size_ = 1024;
    int pre_count_ = 1;
    VocoderThreadList sub_records_;
    std::vector<std::thread> sub_threads_;
    std::vector<std::unique_ptr<PreprocessData>> pre_records_;
    std::vector<std::thread> pre_threads_;
    float* f0_ = nullptr;
    float** ap_ = nullptr;
    float** sp_ = nullptr;
};

// Pitch-pulse positions of an F0 contour (n >= 2 frames, Hz, 0 unvoiced) over y output samples. Fills
// pulse_times, pulse_indices (at most y entries each) and sample_voicing (y entries); returns the count.
int computeTimeBase(const float* f0, int frame_count, int fs, float frame_period, int y, float* pulse_times,
                    int* pulse_indices, float* sample_voicing);

// Single-threaded pulse synthesis and overlap-add into pcm.
void Synthesis_cep(WorldSynthesizer* synth, const float* f0, int frame_count, float* const* spectrum,
                   float* const* aperiodicity, std::vector<short>& pcm);

// Computes the utterance's pulse list, deals it round-robin to the records and starts them; returns at
// once. Returns false when there is nothing to render (no records, fewer than two frames).
bool prepareSubThreadData(const float* f0, int frame_count, float* const* spectrum, float* const* aperiodicity,
                          float speed, VocoderThreadList* records);
// Collects the segments in pulse order, overlap-adds them and writes pcm with the volume factor.
void beginSynthesis_mt(VocoderThreadList* records, float volume, std::vector<short>& pcm);
