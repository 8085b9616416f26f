// Any bytes as polyphone rule text: the parser reports and drops what it cannot read, and the rules
// it keeps are applied to a sentence whose words carry readings already.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/g2p/g2p.h"
#include "writers/byte_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tts::tools::ByteWriter w;
    w.u32(0).u32(0).i32(0).u32(0).i32(0);  // empty dictionaries
    w.block32(std::string(reinterpret_cast<const char*>(data), size));
    w.i32(0);
    const std::string block = w.str();
    tts::Cursor c(block);
    g2p::g2p_model model(c, "v3.0.0");
    if (!model.ok()) return 0;
    g2p::Sentence s(3);
    const char* texts[] = {"\xe6\x88\x91", "\xe8\xbf\x98\xe7\xbb\x99", "\xe3\x80\x82"};  // 我 还给 。
    const char* tags[] = {"r", "v", "wj"};
    for (int i = 0; i < 3; ++i) {
        s[static_cast<size_t>(i)].text = texts[i];
        s[static_cast<size_t>(i)].pos = tags[i];
        s[static_cast<size_t>(i)].char_count = static_cast<uint8_t>(i == 1 ? 2 : 1);
        s[static_cast<size_t>(i)].syllables.resize(i == 1 ? 2 : (i == 0 ? 1 : 0));
    }
    model.process_polyphone(s);
    g2p::g2p_model::process_sandhi(s);
    return 0;
}
