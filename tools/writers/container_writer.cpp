/*
 * Assembles a model container in memory: information length and text, 128-byte checksum, 64-bit
 * payload length, payload. The payload is joined first, because checksum and length both cover the
 * type byte, the language byte and the model data together. informationBlock makes text suitable
 * for ContainerParts::information, which writeContainer copies without parsing it.
 */
#include "writers/container_writer.h"

#include "writers/byte_writer.h"

#include <cstdio>

namespace tts::tools {

namespace {

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 sequences, do not count as below 0x20
        // and are copied unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string informationBlock(std::string_view name, std::string_view id, std::string_view version,
                             std::string_view description) {
    return "{\"name\":" + jsonString(name) + ",\"id\":" + jsonString(id) + ",\"version\":" + jsonString(version) +
           ",\"description\":" + jsonString(description) + "}";
}

std::array<uint8_t, 128> containerChecksum(std::string_view payload) {
    std::array<uint8_t, 128> sum{};
    // For 130 payload bytes, sum[0] adds bytes 0 and 128, sum[1] adds bytes 1 and 129, and the
    // other sums hold one byte each. The cast keeps the low 8 bits, so the signedness of char does
    // not affect the result.
    for (size_t i = 0; i < payload.size(); ++i) sum[i % 128] = static_cast<uint8_t>(sum[i % 128] + payload[i]);
    return sum;
}

std::vector<char> writeContainer(const ContainerParts& parts) {
    std::string payload;
    payload.reserve(parts.modelData.size() + 2);
    payload += static_cast<char>(parts.modelType);
    payload += parts.language;
    payload += parts.modelData;
    const auto sum = containerChecksum(payload);

    ByteWriter w;
    w.i32(static_cast<int32_t>(parts.information.size()));
    w.bytes(parts.information);
    w.bytes(sum.data(), sum.size());
    w.i64(static_cast<int64_t>(payload.size()));
    w.bytes(payload);
    return w.take();
}

}  // namespace tts::tools
