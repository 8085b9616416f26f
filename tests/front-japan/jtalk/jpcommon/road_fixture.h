// The installed Japanese dictionary as the current Japanese image set, and the whole road from text
// to labels on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/jtalk/open_jtalk.h"
#include "package_dictionary.h"

namespace road_test {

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
