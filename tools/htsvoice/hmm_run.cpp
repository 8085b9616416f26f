/*
 * Runs the HMM engine over segments of a label list, either to record the leaves, durations and
 * tracks it arrives at or to collect its samples. The voice data comes out of a container through
 * hmmVoiceData and goes into HmmVoice::load, which has to succeed before a segment can be traced
 * or rendered. Tracing and rendering share the one engine record of the voice, so both refresh it
 * after a segment, and a voice can serve only one run at a time.
 */
#include "hmm_run.h"

#include <chrono>
#include <sstream>
#include <string_view>

#include "htslib/hts_interface.h"
#include "wrapper/acoustic_container.h"

namespace tts::htsvoice {

namespace hts = tts::hts;

// initialised_ is set before init_hts runs, so a voice whose loading failed is freed here too. The
// engine is refreshed only if it was initialised, and before free_hts releases the model set it
// points to.
HmmVoice::~HmmVoice() {
    if (!initialised_) return;
    if (loaded_) hts::HTS_Engine_refresh(&engine);
    hts::_HTS_Engine* none = nullptr;
    hts::free_hts(global, ms, none, vocoder);
}

// One attempt per object: a second call returns false, even when the first one failed.
bool HmmVoice::load(std::vector<char> voiceData) {
    if (initialised_) return false;
    // The bytes move into the member first, so the memory handed to init_hts lives as long as the
    // voice.
    data_ = std::move(voiceData);
    initialised_ = true;
    hts::_HTS_Engine* none = nullptr;
    if (!hts::init_hts(data_.data(), data_.size(), global, ms, none, vocoder)) return false;
    // The engine points at members of this same object, so the voice must stay where it is; a
    // copy's engine would still point into the original.
    engine.global = &global;
    engine.ms = &ms;
    hts::HTS_Engine_initialize(&engine, 0);
    loaded_ = true;
    return true;
}

bool hmmVoiceData(const std::vector<char>& container, std::vector<char>& data, std::string& error) {
    tts::container::Header header;
    if (!tts::container::readHeader(std::string_view(container.data(), container.size()), header)) {
        error = "not an acoustic model container";
        return false;
    }
    if (header.modelType != tts::container::kHmm) {
        error = "the container does not hold an HMM voice";
        return false;
    }
    data.assign(header.modelData.begin(), header.modelData.end());
    return true;
}

std::vector<std::pair<int, int>> pauseSegments(const std::vector<std::string>& labels) {
    std::vector<std::pair<int, int>> out;
    const int n = static_cast<int>(labels.size());
    // With four labels and "-pau+" in the second, the segments are (0, 1) and (2, 3). The inner
    // loop stops at the last label whether or not it is a pause, and an empty list gives no
    // segments.
    for (int first = 0; first < n;) {
        int last = first;
        while (last < n - 1 && labels[static_cast<size_t>(last)].find("-pau+") == std::string::npos) ++last;
        out.emplace_back(first, last);
        first = last + 1;
    }
    return out;
}

bool traceSegment(HmmVoice& voice, const std::vector<std::string>& labels, int first, int last, SegmentTrace& out,
                  std::string& error) {
    out = SegmentTrace{};
    out.first = first;
    out.last = last;
    if (!voice.loaded() || first < 0 || last < first || last >= static_cast<int>(labels.size())) {
        error = "no voice or no such labels";
        return false;
    }
    hts::_HTS_Engine* e = &voice.engine;
    std::vector<const char*> lines;
    // The pointers borrow the text of labels, which must not change until the tracing is done.
    for (int i = first; i <= last; ++i) lines.push_back(labels[static_cast<size_t>(i)].c_str());
    const int n = static_cast<int>(lines.size());
    bool ok = hts::HTS_Engine_load_label_from_string_list(e, lines.data(), n);
    if (ok) {
        hts::HTS_Label_set_speech_speed(&e->label, 1.0f);
        ok = hts::HTS_Engine_create_sstream(e) && hts::HTS_Engine_create_pstream(e);
    }
    if (!ok) {
        error = "labels " + std::to_string(first) + ".." + std::to_string(last) + " could not be generated";
        hts::HTS_Engine_refresh(e);
        return false;
    }
    const int S = hts::HTS_ModelSet_get_nstate(&voice.ms);
    for (int i = 0; i < n; ++i) {
        int tree = 0, pdf = 0;
        hts::HTS_ModelSet_get_duration_index(&voice.ms, lines[static_cast<size_t>(i)], &tree, &pdf, 0);
        out.durationLeaves.push_back(pdf);
        for (int j = 0; j < S; ++j) {
            // Durations are indexed over the whole segment and count states from 0, while the leaf
            // lookup below numbers them from 2. With S = 5, the first state of label 2 has
            // duration index 10 and state number 2.
            out.stateDurations.push_back(hts::HTS_SStreamSet_get_duration(&e->sss, i * S + j));
            for (int stream = 0; stream < 2; ++stream) {
                hts::HTS_ModelSet_get_parameter_index(&voice.ms, lines[static_cast<size_t>(i)], &tree, &pdf, stream,
                                                      j + 2, 0);
                out.streamLeaves.push_back(pdf);
            }
        }
    }
    const int T = hts::HTS_PStreamSet_get_total_frame(&e->pss);
    out.spectrumLength = hts::HTS_PStreamSet_get_static_length(&e->pss, 0);
    int voiced = 0;
    for (int t = 0; t < T; ++t) {
        // Stream 1 stores parameters for voiced frames only, so they are counted apart from t.
        // Flags 1, 0, 1 read parameter 0, write the unvoiced mark, then read parameter 1.
        if (hts::HTS_PStreamSet_get_msd_flag(&e->pss, 1, t))
            out.lf0.push_back(hts::HTS_PStreamSet_get_parameter(&e->pss, 1, voiced++, 0));
        else
            out.lf0.push_back(hts::kUnvoicedLf0);
        for (int k = 0; k < out.spectrumLength; ++k)
            out.spectrum.push_back(hts::HTS_PStreamSet_get_parameter(&e->pss, 0, t, k));
    }
    hts::HTS_Engine_refresh(e);
    return true;
}

int renderLabels(HmmVoice& voice, const std::vector<std::string>& labels, std::vector<float>& samples,
                 double* secondsToFirstSegment) {
    // Without a loaded voice each segment counts as failed.
    if (!voice.loaded()) return static_cast<int>(pauseSegments(labels).size());
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    bool firstDone = false;
    hts::_HTS_Engine* e = &voice.engine;
    // The filter history and the two counters carry over from segment to segment within one call,
    // so they are cleared once here and not inside the loop.
    std::fill(voice.vocoder.filter_history.begin(), voice.vocoder.filter_history.end(), 0.0f);
    voice.vocoder.utterance_frames = 0;
    voice.vocoder.utterance_segments = 0;
    for (const auto& [first, last] : pauseSegments(labels)) {
        // The samples sit in the engine's own record and must be copied before the refresh below.
        if (hts::hts_synthesis(labels, first, last, 1.0f, e, voice.vocoder) && e->gss.speech)
            samples.insert(samples.end(), e->gss.speech, e->gss.speech + e->gss.total_nsample);
        else
            ++failed;
        ++voice.vocoder.utterance_segments;
        hts::HTS_Engine_refresh(e);
        // The time is taken after the first segment even if that one failed.
        if (!firstDone && secondsToFirstSegment) {
            *secondsToFirstSegment = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        firstDone = true;
    }
    return failed;
}

std::vector<std::string> parseLabelText(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty()) continue;
        // The last field is the label, so "0 50000 a-b+c" and a bare "a-b+c" give the same result.
        out.push_back(f.back());
    }
    return out;
}

}  // namespace tts::htsvoice
