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
    // The trained segmenter's text (tools/train/mandarin_front/train_segmenter.py); empty: the builder
    // writes the seeded segmenter.
    std::string segmenterModel;
    // The trained polyphone classifiers' text (tools/train/mandarin_front/train_polyphones.py); empty:
    // the pronunciation block carries no classifier.
    std::string polyphoneModel;
    // The trained CRF phrasing model's text (tools/train/mandarin_front/train_phrasing.py); empty: the
    // hand-set phrasing model.
    std::string phrasingModel;
    // The trained number classifiers' text (tools/train/mandarin_front/train_numbers.py); empty: the
    // normalisation block carries no classifier.
    std::string numberModel;
    // The voice's own symbol-detection and normalisation rule texts (tools/gen/tn/gen_normalization_rules.py),
    // which leave plain digit strings that no word decides to the number classifier; empty: the
    // built-in texts.
    std::string symbolRules;
    std::string normalizationRules;
};

// The trained segmenter's file, looked for beside the dictionary file.
inline constexpr const char* kTrainedSegmenterFile = "mandarin_segmenter.txt.zst";
// The trained polyphone classifiers' file, looked for beside the dictionary file.
inline constexpr const char* kTrainedPolyphoneFile = "mandarin_polyphones.txt.zst";
// The trained phrasing model's file, looked for beside the dictionary file.
inline constexpr const char* kTrainedPhrasingFile = "mandarin_phrasing.txt.zst";
// The trained number classifiers' file, looked for beside the dictionary file.
inline constexpr const char* kTrainedNumbersFile = "mandarin_numbers.txt.zst";
// The voice's rule texts, looked for beside the dictionary file; packed only together with the number
// classifiers, whose pieces they type.
inline constexpr const char* kVoiceSymbolRulesFile = "mandarin_symbol_rules.txt";
inline constexpr const char* kVoiceNormalizationRulesFile = "mandarin_normalization_rules.txt";

// Parses the dictionary text: "c<TAB>char<TAB>readings<TAB>tag" and "w<TAB>word<TAB>syllables<TAB>tag"
// lines; lines starting with "#" and empty lines are skipped. False (with the line number in `error`)
// on any other line.
bool parseMandarinDictionary(std::string_view text, MandarinDictionary& out, std::string* error);

// Reads the dictionary file, plain text or one zstd frame (decompressed with libzstd), and the trained
// segmenter's, polyphone classifiers', phrasing model's and number classifiers' files and the voice's rule
// texts beside it when they are there (a damaged one fails the read).
bool readMandarinDictionary(const std::string& path, MandarinDictionary& out, std::string* error);

// Reads a text file, plain or one zstd frame. False (with a reason) when it cannot be read or inflated.
bool readTextFile(const std::string& path, std::string& out, std::string* error);

}  // namespace tts::voices
