// Loads arbitrary voice data; a voice that loads also synthesises one segment. Inputs whose first
// byte is even are applied as byte edits to a small valid voice, so that the fuzzer reaches the
// trees and distributions early; the others are taken as they are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "htslib/hts_interface.h"
#include "writers/hts_toy_voice.h"

namespace {

const std::vector<char>& baseVoice() {
    static const std::vector<char> bytes = [] {
        tts::tools::HtsToyVoiceOptions o;
        o.nstate = 2;
        o.order = 2;
        o.exi_lperiod = 30;
        o.exi_hperiod = 34;
        o.phones = {"pau", "a", "s"};
        return tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    std::vector<char> voice;
    if (size > 0 && (data[0] & 1) == 0) {
        voice = baseVoice();
        // Triples: two bytes of position (scaled over the voice), one byte of value.
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = ((static_cast<size_t>(data[i]) << 8) | data[i + 1]) * voice.size() / 65536;
            voice[at] = static_cast<char>(data[i + 2]);
        }
        if (size % 3 == 1 && size > 4) voice.resize(voice.size() - data[size - 1]);
    } else {
        voice.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    }
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine* none = nullptr;
    if (tts::hts::init_hts(voice.data(), voice.size(), global, ms, none, vocoder)) {
        tts::hts::_HTS_Engine engine{};
        engine.global = &global;
        engine.ms = &ms;
        tts::hts::HTS_Engine_initialize(&engine, 0);
        // The steps of one segment, rendered only when it is short (malformed durations can ask for
        // minutes of audio, which is slow but not wrong).
        const char* labels[] = {"x^x-pau+a=s", "x^pau-a+s=x", "pau^a-s+x=x"};
        for (float speed : {1.0f, 1.7f}) {
            if (tts::hts::HTS_Engine_load_label_from_string_list(&engine, labels, 3)) {
                tts::hts::HTS_Label_set_speech_speed(&engine.label, speed);
                if (tts::hts::HTS_Engine_create_sstream(&engine) &&
                    static_cast<long long>(engine.sss.total_frame) * global.fperiod < 200000 &&
                    tts::hts::HTS_Engine_create_pstream(&engine))
                    tts::hts::HTS_Engine_create_gstream(&engine, vocoder);
            }
            tts::hts::HTS_Engine_refresh(&engine);
        }
    }
    tts::hts::free_hts(global, ms, none, vocoder);
    return 0;
}
