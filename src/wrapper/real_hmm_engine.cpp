// The HMM synthesis engine behind the HMM voice's engine seam.
#include "wrapper/real_stages.h"

#include "htslib/hts_engine.h"
#include "htslib/hts_interface.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tts {

namespace {

// The voice's settings, model set and waveform generator with the engine record that points at them;
// never moved once built, since the record holds their addresses.
class HtsEngine : public HmmEngine {
public:
    HtsEngine() = default;
    HtsEngine(const HtsEngine&) = delete;
    HtsEngine& operator=(const HtsEngine&) = delete;
    ~HtsEngine() override { release(); }

    // Reads the voice data and links the engine record; false when the data is damaged (what was
    // built is released).
    bool load(Cursor& data) {
        hts::_HTS_Engine* none = nullptr;
        if (!hts::init_hts(data, global_, modelSet_, none, vocoder_)) {
            release();
            return false;
        }
        engine_.global = &global_;
        engine_.ms = &modelSet_;
        hts::HTS_Engine_initialize(&engine_, 0);
        linked_ = true;
        return true;
    }

    float baseVolume() const override { return global_.baseVolume; }

    void beginUtterance() override {
        std::fill(vocoder_.filter_history.begin(), vocoder_.filter_history.end(), 0.0f);
        vocoder_.utterance_frames = 0;
        vocoder_.utterance_segments = 0;
    }

    const float* synthesize(const std::vector<std::string>& labels, int first, int last, float speed,
                            int& count) override {
        count = 0;
        if (!linked_ || released_) return nullptr;
        hts::_HTS_Engine* engine = &engine_;
        // A segment that fails leaves no samples: the voice goes on with the next one.
        if (!hts::hts_synthesis(labels, first, last, speed, engine, vocoder_)) return nullptr;
        if (engine_.gss.total_nsample <= 0 || !engine_.gss.speech) return nullptr;
        count = engine_.gss.total_nsample;
        return engine_.gss.speech;
    }

    void segmentDone() override { ++vocoder_.utterance_segments; }

    void writeLog(const std::string& prefix, float volume) override {
        hts::_HTS_Engine* engine = &engine_;
        hts::write_log(engine, prefix, vocoder_.utterance_segments, volume);
    }

    void refresh() override {
        if (linked_ && !released_) hts::HTS_Engine_refresh(&engine_);
    }

    void release() override {
        if (released_) return;
        released_ = true;
        if (linked_) hts::HTS_Engine_refresh(&engine_);
        hts::_HTS_Engine* none = nullptr;
        hts::free_hts(global_, modelSet_, none, vocoder_);
    }

private:
    hts::HTS_Global global_;
    hts::_HTS_ModelSet modelSet_{};
    hts::_HTS_Vocoder vocoder_{};
    hts::_HTS_Engine engine_{};
    bool linked_ = false;
    bool released_ = false;
};

}  // namespace

std::unique_ptr<HmmEngine> readHmmEngine(Cursor data) {
    auto engine = std::make_unique<HtsEngine>();
    if (!engine->load(data)) return nullptr;
    return engine;
}

}  // namespace tts
