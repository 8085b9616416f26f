// The installed package's Japanese dictionary, read part by part into aligned storage that lives with
// the image set, as the current Japanese image set. Free of the test framework, so that benchmarks
// can take it too.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/image_set.h"

namespace road_test {

inline constexpr const char* kDictionaryDir = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
inline constexpr const char* kDictionaryPackage = "open-jtalk-mecab-naist-jdic";

// Four parts, each in 8-byte aligned storage.
struct Parts {
    std::vector<std::uint64_t> storage[4];
    std::size_t bytes[4] = {};
};

inline bool readPart(const std::string& path, std::vector<std::uint64_t>* storage, std::size_t* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    storage->assign(data.size() / 8 + 1, 0);
    std::memcpy(storage->data(), data.data(), data.size());
    *bytes = data.size();
    return true;
}

// Installs the package's dictionary once; false when it is not installed or not accepted.
inline bool installDictionary() {
    static const bool installed = [] {
        auto parts = std::make_shared<Parts>();
        const char* names[4] = {"char.bin", "matrix.bin", "sys.dic", "unk.dic"};
        for (int i = 0; i < 4; ++i)
            if (!readPart(std::string(kDictionaryDir) + "/" + names[i], &parts->storage[i], &parts->bytes[i]))
                return false;
        KrMeCab::DictionaryImages images;
        images.charbin = reinterpret_cast<const char*>(parts->storage[0].data());
        images.charbin_bytes = parts->bytes[0];
        images.matrix = reinterpret_cast<const std::uint16_t*>(parts->storage[1].data());
        images.matrix_words = parts->bytes[1] / 2;
        images.sysdic = reinterpret_cast<const char*>(parts->storage[2].data());
        images.sysdic_bytes = parts->bytes[2];
        images.unkdic = reinterpret_cast<const char*>(parts->storage[3].data());
        images.unkdic_bytes = parts->bytes[3];
        std::string error;
        auto set = KrMeCab::ImageSet::create(images, parts, nullptr, &error);
        if (!set) return false;
        KrMeCab::install_images(KrMeCab::Language::Japanese, set);
        return true;
    }();
    return installed;
}

}  // namespace road_test
