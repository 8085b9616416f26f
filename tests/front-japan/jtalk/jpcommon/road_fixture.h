// The installed Japanese dictionary as the current Japanese image set, and the whole road from text
// to labels on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "package_dictionary.h"

namespace road_test {

#define ROAD_REQUIRE_DICTIONARY()                                                                        \
    if (!road_test::installDictionary())                                                                 \
    GTEST_SKIP() << "needs the package " << road_test::kDictionaryPackage << " (" << road_test::kDictionaryDir \
                 << ")"

// The English front end the road hands English words to, started once for the process.
#define ROAD_REQUIRE_ENGLISH()                \
    if (!getEngV()) {                         \
        ASSERT_NE(InitEng(), nullptr);        \
    }

// A pipeline record with its analyser built from the current images (`loaded` false when it could not
// be), cleared when it goes.
struct LoadedRecord {
    _Open_JTalk record;
    bool loaded = false;

    LoadedRecord() {
        Open_JTalk_initialize(&record);
        loaded = Open_JTalk_load(&record) != 0;
    }
    ~LoadedRecord() { Open_JTalk_clear(&record); }
    LoadedRecord(const LoadedRecord&) = delete;
    LoadedRecord& operator=(const LoadedRecord&) = delete;
};

// The labels of `text` through the whole Japanese road.
inline std::vector<std::string> labels(const std::string& text) {
    LoadedRecord r;
    if (!r.loaded) return {};
    return Open_JTalk_Parse(&r.record, text.c_str());
}

// The word list of `text` after every pass, in print form.
inline std::string wordList(const std::string& text) {
    LoadedRecord r;
    if (!r.loaded) return {};
    Open_JTalk_labels_of(&r.record, Open_JTalk_morphemes(&r.record, text.c_str()));
    std::string out;
    NJD_sprint(&r.record.njd, out, "\n");
    NJD_refresh(&r.record.njd);
    return out;
}

inline std::vector<std::string> morphemes(const std::string& text) {
    LoadedRecord r;
    if (!r.loaded) return {};
    return Open_JTalk_morphemes(&r.record, text.c_str());
}

}  // namespace road_test
