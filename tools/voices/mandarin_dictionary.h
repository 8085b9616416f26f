// The Mandarin dictionary of the built-in voices (tools/voices/data/mandarin_dict.txt.zst, made by
// tools/gen/mandarin/gen_mandarin_dict.py): characters with all their readings, default first, and
// words with one reading, each with a part-of-speech tag of the segmenter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tts::voices {

struct DictionaryEntry {
    std::string text;                    // one character or a word of 2 to 4 characters
    std::vector<std::string> syllables;  // numbered pinyin ("hang2"); a character lists its readings
    std::string tag;                     // part-of-speech tag, e.g. "n", "v"
};

struct MandarinDictionary {
    std::vector<DictionaryEntry> chars;
    std::vector<DictionaryEntry> words;
};

// Parses the dictionary text: "c<TAB>char<TAB>readings<TAB>tag" and "w<TAB>word<TAB>syllables<TAB>tag"
// lines; lines starting with "#" and empty lines are skipped. False (with the line number in `error`)
// on any other line.
bool parseMandarinDictionary(std::string_view text, MandarinDictionary& out, std::string* error);

// Reads the dictionary file, plain text or one zstd frame (decompressed with libzstd).
bool readMandarinDictionary(const std::string& path, MandarinDictionary& out, std::string* error);

}  // namespace tts::voices
