// The built-in voices (voices/ of the build directory) as a host sees them: files read into memory,
// opened and spoken through the exported functions only.
#pragma once

#include <malloc.h>

#include "ttsengine.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace e2e {

inline const std::string kVoicesDir = TTS_VOICES_DIR;

inline std::string voicePath(const std::string& voice, const char* part) {
    return kVoicesDir + "/" + voice + "." + part;
}

inline std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The two files of a built voice ("mandarin" or "english"), read once per process.
struct VoiceFiles {
    std::vector<char> front;
    std::vector<char> acoustic;
};

inline const VoiceFiles& voiceFiles(const std::string& voice) {
    static std::map<std::string, VoiceFiles> cache;
    auto it = cache.find(voice);
    if (it == cache.end()) {
        VoiceFiles f{fileBytes(voicePath(voice, "front")), fileBytes(voicePath(voice, "acoustic"))};
        it = cache.emplace(voice, std::move(f)).first;
    }
    return it->second;
}

// Opens the voice through the buffer form from copies the test owns (null when it fails).
inline void* openVoice(const std::string& voice) {
    VoiceFiles f = voiceFiles(voice);
    if (f.front.empty() || f.acoustic.empty()) return nullptr;
    return addNewModel(f.front.data(), static_cast<long>(f.front.size()), f.acoustic.data(),
                       static_cast<long>(f.acoustic.size()));
}

// One utterance read to its end.
struct Utterance {
    std::vector<short> samples;
    std::vector<int> chunks;               // every returned length, the final 0 included
    std::vector<float> times;              // synthesis_align: every value appended, in order
    std::vector<size_t> reportSizes;       // synthesis_align: the size of each report
    float totalTime = 0.0f;                // getTotalTime after the last chunk
};

// Reads an utterance with the given capacity: through synthesis, or through synthesis_align with
// `units` units when units > 0. A report is a call that replaced the vector of times.
inline Utterance speak(void* h, const std::string& text, int capacity, int units = 0) {
    Utterance u;
    std::vector<char> buf(static_cast<size_t>(capacity > 0 ? capacity : 1));
    const char* t = text.c_str();
    // A marker value that no report of real times holds: a report replaces it.
    const std::vector<float> untouched{-1.0f};
    for (int calls = 0; calls < 1000000; ++calls) {
        int len = capacity;
        if (units > 0) {
            std::vector<float> times = untouched;
            synthesis_align(h, t, buf.data(), len, units, times);
            if (times != untouched) {
                u.times.insert(u.times.end(), times.begin(), times.end());
                u.reportSizes.push_back(times.size());
            }
        } else {
            synthesis(h, t, buf.data(), len);
        }
        t = "";
        u.chunks.push_back(len);
        if (len <= 0) break;
        const size_t at = u.samples.size();
        u.samples.resize(at + static_cast<size_t>(len) / 2);
        std::memcpy(u.samples.data() + at, buf.data(), static_cast<size_t>(len) / 2 * 2);
    }
    u.totalTime = getTotalTime(h);
    return u;
}

inline std::vector<short> samplesOf(void* h, const std::string& text) { return speak(h, text, 8192).samples; }

// Resident set size of this process in bytes.
inline long residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Bytes the allocator has handed out and not got back (all arenas, mapped blocks included): unlike the
// resident set it does not count memory that freed blocks leave with the allocator, whose per-thread
// arenas keep what the vocoder threads of a closed voice used.
inline long heapInUseBytes() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

// Sentences of the tests: a Mandarin one with digits and punctuation, an English one, and Japanese and
// Korean ones with a number, punctuation and an English word.
inline const std::string kMandarinSentence = "我们一起去银行办事，长大以后想当校长。今天是2024年3月5日。";
inline const std::string kEnglishSentence = "The cat sat on the mat, and the dog ran away.";
inline const std::string kJapaneseSentence = "今日は2024年3月5日です。Googleで調べた。";
inline const std::string kKoreanSentence = "나는 Apple 주스를 좋아해요. 사과 3개는 12,345원입니다.";

// Why a built-in voice is missing ("" when both its files are there): the Japanese front model needs
// Debian's open-jtalk-mecab-naist-jdic, the Korean one the compiled Korean dictionary.
inline std::string missingVoice(const std::string& voice) {
    for (const char* part : {"front", "acoustic"}) {
        const std::string path = voicePath(voice, part);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            continue;
        }
        std::string why = "needs " + path;
        if (voice == "japanese") why += " (built from the package open-jtalk-mecab-naist-jdic)";
        if (voice == "korean") why += " (built from the compiled Korean dictionary: package mecab-utils)";
        return why;
    }
    return "";
}

struct VoiceSentence {
    std::string voice;
    std::string text;
};

// The neural built-in voices that were built, each with its sentence; a missing one is named on
// standard error.
inline std::vector<VoiceSentence> builtNeuralVoices(bool mandarin = true, bool english = true) {
    std::vector<VoiceSentence> all;
    if (mandarin) all.push_back({"mandarin", kMandarinSentence});
    if (english) all.push_back({"english", kEnglishSentence});
    all.push_back({"japanese", kJapaneseSentence});
    all.push_back({"korean", kKoreanSentence});
    std::vector<VoiceSentence> built;
    for (VoiceSentence& v : all) {
        const std::string why = missingVoice(v.voice);
        if (why.empty()) {
            built.push_back(std::move(v));
        } else {
            std::fprintf(stderr, "skipping the %s voice: %s\n", v.voice.c_str(), why.c_str());
        }
    }
    return built;
}

}  // namespace e2e
