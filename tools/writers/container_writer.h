// Writes acoustic model containers: information block, checksum and lengths computed from the parts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tts::tools {

struct ContainerParts {
    std::string information;  // the JSON information block, written verbatim
    uint8_t modelType = 0;    // 0 neural voice, 1 HMM voice
    char language = 'c';
    std::string modelData;
};

// The information block {"name":...,"id":...,"version":...,"description":...} with JSON escaping.
std::string informationBlock(std::string_view name, std::string_view id, std::string_view version,
                             std::string_view description);

// Byte i: the sum modulo 256 of payload bytes i, i + 128, i + 256, ...
std::array<uint8_t, 128> containerChecksum(std::string_view payload);

// The whole container.
std::vector<char> writeContainer(const ContainerParts& parts);

}  // namespace tts::tools
