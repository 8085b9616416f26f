// ttsengine-dictcontainer --lang j OUT CHAR.BIN MATRIX.BIN SYS.DIC UNK.DIC
// ttsengine-dictcontainer --lang k OUT CHAR.BIN MATRIX.BIN SYS.DIC UNK.DIC MODEL
// Writes the dictionary container, then reads it back through the loader's decoder and compares the
// parts. Any failure prints one line on standard error, exits with status 1 and writes nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "front-japan/jtalk/container_decoder.h"
#include "front-japan/jtalk/dictionary_load.h"
#include "writers/byte_writer.h"
#include "writers/dict_container_writer.h"

namespace {

constexpr const char* kUsage = "usage: ttsengine-dictcontainer --lang j|k OUT CHAR.BIN MATRIX.BIN SYS.DIC UNK.DIC [MODEL]\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "ttsengine-dictcontainer: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Only --lang is an option; no other argument is taken for a file name when it looks like one.
        if (argv[i][0] == '-' && argv[i][1] != '\0' && !(i == 1 && std::strcmp(argv[i], "--lang") == 0)) {
            std::fprintf(stderr, "ttsengine-dictcontainer: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc < 3 || std::strcmp(argv[1], "--lang") != 0 ||
        (std::strcmp(argv[2], "j") != 0 && std::strcmp(argv[2], "k") != 0)) {
        return fail("usage: ttsengine-dictcontainer --lang j|k OUT CHAR.BIN MATRIX.BIN SYS.DIC UNK.DIC [MODEL]");
    }
    const bool korean = argv[2][0] == 'k';
    const int count = korean ? static_cast<int>(jtalk::kKoreanParts) : static_cast<int>(jtalk::kJapaneseParts);
    if (argc != 4 + count) {
        return fail(std::string("--lang ") + argv[2] + " takes OUT and " + std::to_string(count) + " part files");
    }
    const std::string out_path = argv[3];
    std::vector<std::vector<char>> files(static_cast<size_t>(count));
    std::vector<std::string_view> parts;
    for (int i = 0; i < count; ++i) {
        if (!tts::tools::readFile(argv[4 + i], files[static_cast<size_t>(i)])) {
            return fail(std::string("cannot read ") + argv[4 + i]);
        }
        parts.emplace_back(files[static_cast<size_t>(i)].data(), files[static_cast<size_t>(i)].size());
    }
    if (korean && parts[4].size() < static_cast<size_t>(kKoreanModelMinBytes)) {
        return fail(std::string("the model ") + argv[8] + " has " + std::to_string(parts[4].size()) +
                    " bytes, less than " + std::to_string(kKoreanModelMinBytes));
    }
    std::vector<char> container;
    std::string error;
    if (!tts::tools::writeDictContainer(parts, &container, &error)) return fail(error);

    jtalk::ContainerParts decoded;
    if (!jtalk::decode_container(container.data(), container.size(), parts.size(), &decoded, &error)) {
        return fail("the written container does not read back: " + error);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (decoded.parts[i] != parts[i]) return fail("part " + std::to_string(i + 1) + " does not read back equal");
    }
    if (!tts::tools::writeFile(out_path, container)) {
        std::remove(out_path.c_str());
        return fail("cannot write " + out_path);
    }
    return 0;
}
