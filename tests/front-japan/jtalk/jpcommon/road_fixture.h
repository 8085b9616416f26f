// The installed Japanese dictionary as the current Japanese image set, and the whole road from text
// to labels on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/jtalk/open_jtalk.h"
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

#define ROAD_REQUIRE_DICTIONARY()                                                                        \
    if (!road_test::installDictionary())                                                                 \
    GTEST_SKIP() << "needs the package " << road_test::kDictionaryPackage << " (" << road_test::kDictionaryDir \
                 << ")"

// The labels of `text` through the whole Japanese road.
inline std::vector<std::string> labels(const std::string& text) {
    _Open_JTalk record;
    Open_JTalk_initialize(&record);
    if (!Open_JTalk_load(&record)) return {};
    std::vector<std::string> out = Open_JTalk_Parse(&record, text.c_str());
    Open_JTalk_clear(&record);
    return out;
}

// The word list of `text` after every pass, in print form.
inline std::string wordList(const std::string& text) {
    _Open_JTalk record;
    Open_JTalk_initialize(&record);
    if (!Open_JTalk_load(&record)) return {};
    Open_JTalk_labels_of(&record, Open_JTalk_morphemes(&record, text.c_str()));
    std::string out;
    NJD_sprint(&record.njd, out, "\n");
    NJD_refresh(&record.njd);
    Open_JTalk_clear(&record);
    return out;
}

inline std::vector<std::string> morphemes(const std::string& text) {
    _Open_JTalk record;
    Open_JTalk_initialize(&record);
    if (!Open_JTalk_load(&record)) return {};
    std::vector<std::string> out = Open_JTalk_morphemes(&record, text.c_str());
    Open_JTalk_clear(&record);
    return out;
}

}  // namespace road_test
