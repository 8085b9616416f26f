// Arbitrary bytes as an acoustic model container: validation, information block, and opening a voice
// over the fake stages (whose model formats the fuzzer can reach) must never read outside the buffer.
#include "ttsengine.h"

#include "fake_stages.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!std::freopen("/dev/null", "w", stdout)) return false;  // progress lines
        tts::registerStages(fakes::makeFactory(std::make_shared<fakes::Record>()));
        return true;
    }();
    (void)ready;
    // An exact-size copy, so that any read past the end is caught.
    std::vector<char> buffer(data, data + size);
    char* p = buffer.empty() ? nullptr : buffer.data();
    const long n = static_cast<long>(buffer.size());
    checkModelFile(p, n);
    getModelFileInformation(p, n);
    char front[] = {'F', 'R', 'N', 'T'};
    if (void* h = addNewModel(front, 4, p, n)) {
        char out[256];
        int len = sizeof out;
        synthesis(h, "a:3 b+0_:40", out, len);
        while (len > 0) {
            len = sizeof out;
            synthesis(h, "", out, len);
        }
        finalize(h);
    }
    return 0;
}
