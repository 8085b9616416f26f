/*
 * Builds the complete WAV image in memory, header first, and then writes it in one call, either to
 * an open stream or to a new file. Numbers are split into bytes by shifting, so the output is
 * little-endian on any host.
 */
#include "wav_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace tts::say {

namespace {

void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void putTag(std::vector<unsigned char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

std::vector<unsigned char> encode(const std::vector<short>& samples, int rate) {
    // Three samples give 6 data bytes, a RIFF size of 42 and 50 bytes in all; the RIFF size leaves
    // out its own tag and size field.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> b;
    b.reserve(44 + dataBytes);
    putTag(b, "RIFF");
    put32(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<uint32_t>(rate));
    // Bytes per second: 16000 Hz times 2 bytes gives 32000.
    put32(b, static_cast<uint32_t>(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, dataBytes);
    for (short s : samples) put16(b, static_cast<uint16_t>(s));
    return b;
}

}  // namespace

bool writeWav(FILE* stream, const std::vector<short>& samples, int rate) {
    if (!stream) return false;
    const std::vector<unsigned char> b = encode(samples, rate);
    // Flushing brings out write errors that buffering would hide.
    return std::fwrite(b.data(), 1, b.size(), stream) == b.size() && std::fflush(stream) == 0;
}

bool writeWav(const std::string& path, const std::vector<short>& samples, int rate) {
    const std::vector<unsigned char> b = encode(samples, rate);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) return false;
    // release stops the smart pointer from closing the file a second time, and closing by hand
    // lets a failed final write be reported.
    return std::fclose(f.release()) == 0;
}

}  // namespace tts::say
