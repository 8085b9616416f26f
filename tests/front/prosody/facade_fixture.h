// Acoustic model containers for the batch facade, made by the writers: a duration network of zero
// weights whose bias sets every phone's length, and a one-layer acoustic network of 3 outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/byte_writer.h"
#include "writers/network_writer.h"

namespace facade_fixture {

// For q questions; `phoneFrames` is the duration bias's phone length (its five state weights are 1).
inline std::vector<char> networks(int q, float phoneFrames = 200.0f) {
    tts::tools::ByteWriter w;
    tts::tools::NetworkWriter(0)
        .input(q)
        .fc(0, 6, std::vector<float>(static_cast<size_t>(q) * 6, 0.0f), {phoneFrames, 1, 1, 1, 1, 1})
        .appendTo(w);
    std::vector<float> aw(static_cast<size_t>(q + 11) * 3);
    for (size_t i = 0; i < aw.size(); ++i) aw[i] = static_cast<float>(i % 7) * 0.01f;
    tts::tools::NetworkWriter(0).input(q + 11).fc(0, 3, aw, {0.5f, -0.5f, 0.25f}).appendTo(w);
    return w.take();
}

inline std::vector<char> container(char language, int q, float phoneFrames = 200.0f) {
    tts::tools::ByteWriter w;
    const std::string info = "{\"version\":\"1.0\"}";
    w.u32(static_cast<uint32_t>(info.size())).bytes(info).zeros(128);
    const std::vector<char> nets = networks(q, phoneFrames);
    w.u64(nets.size() + 6).u8(0).u8(static_cast<uint8_t>(language)).u32(0);
    w.bytes(nets.data(), nets.size());
    return w.take();
}

}  // namespace facade_fixture
