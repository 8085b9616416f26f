// Any bytes as a pronunciation block: the reader refuses or accepts them without reading past the
// buffer, and an accepted model pronounces a sentence.
#include <cstddef>
#include <cstdint>

#include "front/g2p/g2p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tts::Cursor c(data, size);
    g2p::g2p_model model(c, "v3.0.0");
    if (!model.ok()) return 0;
    core_type::word a, b;
    a.text = "\xe8\xa1\x8c\xe4\xb8\x9a";  // 行业
    a.char_count = 2;
    a.pos = "n";
    b.text = "\xe5\x84\xbf";  // 儿
    b.char_count = 1;
    b.pos = "n";
    std::vector<g2p::Sentence> s = {{a, b}};
    model.get_phonemes(s);
    return 0;
}
