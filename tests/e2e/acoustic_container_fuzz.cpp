// Arbitrary bytes as the acoustic model container of a voice over the library's own stages (question
// sets, networks, vocoder, HMM engine, the Mandarin driver on a small front model): checking,
// opening and, for what opens, a short utterance read to its end must never crash or read outside
// the buffer.
#include "ttsengine.h"

#include "small_front_model.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<char> front = [] {
        if (!std::freopen("/dev/null", "w", stdout)) {}  // progress lines
        return small_model::frontModel(false);
    }();
    // An exact-size copy, so that any read past the end is caught.
    std::vector<char> buffer(data, data + size);
    char* p = buffer.empty() ? nullptr : buffer.data();
    const long n = static_cast<long>(buffer.size());
    checkModelFile(p, n);
    if (void* h = addNewModel(front.data(), static_cast<long>(front.size()), p, n)) {
        char out[4096];
        int len = sizeof out;
        synthesis(h, "你好，世界。", out, len);
        // A damaged duration network may ask for very long utterances: a bounded read is enough.
        for (int chunks = 0; len > 0 && chunks < 64; ++chunks) {
            len = sizeof out;
            synthesis(h, "", out, len);
        }
        finalize(h);
    }
    return 0;
}
