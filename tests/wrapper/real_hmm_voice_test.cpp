// HMM voices made by the HMM voice writer, spoken by the library's HMM engine through the exported
// functions; only the text front end is the test's.
#include "real_voice_fixture.h"

#include "htslib/hts_engine.h"
#include "htslib/hts_interface.h"
#include "wrapper/wave_output.h"
#include "writers/hts_toy_voice.h"

#include <cmath>

namespace {

using realvoice::labelsFor;

// Builds a complete voice in memory. Its base volume comes back as global.baseVolume when the data
// is loaded, so the rendering below scales by the same figure. The bytes are copied by range
// because binary data may contain zeros.
std::string toyVoice(float baseVolume) {
    tts::tools::HtsToyVoiceOptions o;
    o.order = 12;
    tts::tools::HtsVoiceData v = tts::tools::makeToyHtsVoice(o);
    v.base_volume = baseVolume;
    const std::vector<char> bytes = tts::tools::writeHtsVoice(v);
    return std::string(bytes.begin(), bytes.end());
}

// The utterance as the engine renders it when driven directly: one segment up to and including each
// pause label, the samples scaled by the voice's volume factor and converted to 16-bit PCM.
std::vector<short> directlyRendered(const std::string& data, const std::vector<std::string>& labels, float speed) {
    namespace hts = tts::hts;
    hts::HTS_Global global;
    hts::_HTS_ModelSet ms{};
    hts::_HTS_Vocoder vocoder{};
    hts::_HTS_Engine engine{};
    // The engine here is a local object set up by hand, so init_hts and free_hts are handed a null
    // engine pointer instead.
    hts::_HTS_Engine* none = nullptr;
    std::vector<float> wave;
    // If loading fails, wave stays empty and the caller's minimum length check stops the test.
    if (hts::init_hts(data.data(), data.size(), global, ms, none, vocoder)) {
        engine.global = &global;
        engine.ms = &ms;
        hts::HTS_Engine_initialize(&engine, 0);
        hts::_HTS_Engine* e = &engine;
        const int n = static_cast<int>(labels.size());
        // Each pass renders labels first to last, both included. The 16 phones of the test below,
        // with pauses at 0, 4, 9 and 15, give 0-0, 1-4, 5-9 and 10-15. The bound n - 1 closes the
        // final segment even without a pause.
        for (int first = 0; first < n;) {
            int last = first;
            while (last < n - 1 && labels[static_cast<size_t>(last)].find("-pau+") == std::string::npos) ++last;
            // The samples are copied out of the engine before the refresh that precedes the next
            // segment.
            if (hts::hts_synthesis(labels, first, last, speed, e, vocoder)) {
                wave.insert(wave.end(), engine.gss.speech, engine.gss.speech + engine.gss.total_nsample);
            }
            hts::HTS_Engine_refresh(&engine);
            first = last + 1;
        }
    }
    // A base volume of 0.5 gives a factor of 0.7.
    const float volume = (9 / 9.0f) * 1.4f * global.baseVolume;
    hts::free_hts(global, ms, none, vocoder);
    std::vector<short> pcm(wave.size());
    // A single tap with delay 0 and gain 1 adds no echo.
    tts::copyWav(wave.data(), 0, reinterpret_cast<char*>(pcm.data()), static_cast<int>(wave.size()), volume, 0, {0},
                 {1.0f});
    return pcm;
}

class RealHmmVoiceTest : public realvoice::RealStagesTest {};

TEST_F(RealHmmVoiceTest, SpeaksTheEnginesSegmentsThroughTheExportedFunctions) {
    const std::string data = toyVoice(0.5f);
    const std::string text = "pau a n o pau s i k a pau m e t o u pau";
    const std::vector<std::string> labels = labelsFor(text, 'c');
    // Speed 0 stands for a voice on which setSpeed is never called.
    for (float speed : {0.0f, 1.3f}) {
        void* h = realvoice::open(1, 'c', data);
        ASSERT_NE(h, nullptr);
        if (speed > 0.0f) setSpeed(h, speed);
        const std::vector<short> want = directlyRendered(data, labels, speed);
        ASSERT_GT(want.size(), 8000u);
        double energy = 0.0;
        // Two silent renderings would also compare equal, so the reference must have an RMS above
        // 10.
        for (short s : want) energy += static_cast<double>(s) * s;
        EXPECT_GT(std::sqrt(energy / static_cast<double>(want.size())), 10.0) << "the voice is silent";

        std::vector<int> chunks;
        // Capacity counts bytes: two per sample, so this is twice what the whole utterance needs.
        const std::vector<short> whole = realvoice::read(h, text, static_cast<int>(4 * want.size()), &chunks);
        EXPECT_EQ(whole, want) << "speed " << speed;
        EXPECT_EQ(chunks.back(), 0);
        EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(want.size() / 16000.0));
        // Two bytes hold exactly one sample; three leave an odd byte that must not shift the
        // stream.
        for (int capacity : {2, 3, 4096}) {
            EXPECT_EQ(realvoice::read(h, text, capacity), want) << "speed " << speed << ", capacity " << capacity;
        }
        // An utterance abandoned after its first segment leaves nothing behind in the generator.
        std::vector<char> buf(2000);
        int len = static_cast<int>(buf.size());
        // A completely filled buffer shows that the call stopped at its capacity.
        synthesis(h, "a n pau o", buf.data(), len);
        ASSERT_EQ(len, static_cast<int>(buf.size()));
        EXPECT_EQ(realvoice::read(h, text, 4096), want) << "speed " << speed << " after an abandoned utterance";
        finalize(h);
    }
}

TEST_F(RealHmmVoiceTest, DamagedVoiceDataFailsTheOpening) {
    const std::string data = toyVoice(1.0f);
    testing::internal::CaptureStdout();
    // The intact voice must pass first, so that the failures below can be put down to the cutting.
    EXPECT_EQ(realvoice::check(1, 'c', data), 0);
    // The cuts range from no data at all to a single missing byte.
    for (size_t keep : {size_t{0}, size_t{8}, data.size() / 3, data.size() / 2, data.size() - 1}) {
        const std::string cut = data.substr(0, keep);
        EXPECT_EQ(realvoice::open(1, 'c', cut), nullptr) << keep << " bytes";
        EXPECT_EQ(realvoice::check(1, 'c', cut), 5) << keep << " bytes";
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
