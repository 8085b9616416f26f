// Loads arbitrary bytes as HMM voice data; a voice that loads also synthesises one segment.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/log.h"
#include "htslib/hts_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine* none = nullptr;
    if (tts::hts::init_hts(reinterpret_cast<const char*>(data), size, global, ms, none, vocoder)) {
        tts::hts::_HTS_Engine engine{};
        engine.global = &global;
        engine.ms = &ms;
        tts::hts::HTS_Engine_initialize(&engine, 0);
        tts::hts::_HTS_Engine* e = &engine;
        tts::hts::hts_synthesis({"x^x-pau+a=b", "x^pau-a+b=x"}, 0, 1, 1.0f, e, vocoder);
        tts::hts::HTS_Engine_refresh(&engine);
    }
    tts::hts::free_hts(global, ms, none, vocoder);
    return 0;
}
