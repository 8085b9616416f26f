// Mandarin pronunciation: every word of segmented text gets its syllables (pinyin and tone) and its
// phonemes (initial and final). Dictionary readings, one maximum-entropy classifier per polyphonic
// character, polyphone rules, tone sandhi, SSML overrides, erhua and the split into initial and
// final run in that order over the sentences of one call.
//
// The model is read once from the pronunciation block of the front model and only read afterwards.
// A syllable names its toneless pinyin by its index in pinyin_inventory(); 83 is "er_", a 儿 joined
// to the syllable before it, which has no phonemes of its own.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.h"
#include "common/cursor.h"
#include "front/g2p/maxent_model.h"
#include "front/g2p/polyphone_rules.h"
#include "front/g2p/reading_lists.h"
#include "front/utils/core_types.h"
#include "front/utils/darts_image.h"
#include "front/utils/ssml_info.h"

namespace g2p {

using Sentence = std::vector<core_type::word>;
using SsmlRecords = std::vector<vyn::tts::Putonghua::SSMLInfo>;

constexpr uint16_t kErhuaPinyin = 83;  // "er_"

// The built-in polyphone rule text, used when the block carries none.
const char* builtin_polyphone_rules();

class g2p_model {
public:
    // Reads the pronunciation block at the cursor and leaves the cursor behind it. version is the
    // container's version text: "v1.0.0", "v2.0.0", "v3.0.0" and "v3.1.0" blocks also carry the
    // polyphone rule text and the classifiers; other blocks take the built-in rules and no classifiers.
    // A block that is cut short or holds reading codes, counts or lengths out of range fails the
    // cursor and leaves ok() false. A classifier blob that fails its checks is left out (its
    // character then takes its first reading) and reading goes on behind it.
    // deferReadings: the reading lists are checked now and built at their first use, and the polyphone
    // rules parsed at theirs (for a voice that may never pronounce Mandarin); otherwise both are built
    // here.
    g2p_model(tts::Cursor& cursor, const char* version, bool deferReadings = false);
    ~g2p_model();
    g2p_model(const g2p_model&) = delete;
    g2p_model& operator=(const g2p_model&) = delete;

    bool ok() const { return ok_; }

    // Plain form: fills syllables and phonemes of every word; the erhua pass may merge a 儿 word into
    // the word before it.
    void get_phonemes(std::vector<Sentence>& sentences);
    // SSML form: infos holds one record per character of each sentence. False when a sentence's
    // text and records differ in length (after every word was filled).
    bool get_phonemes(std::vector<Sentence>& sentences, std::vector<SsmlRecords>& infos);

    // The sequences of one call: padded word list (two edge words "_" on each side), character
    // sequence ("_", "_", characters, "_", "_"), word-position tags (S/B/I/E per character) and
    // input-position tags (B, I..., E; S for a one-character input).
    bool gen_seq_words_chars(const std::vector<Sentence>& sentences, Sentence& words, std::vector<std::string>& chars,
                             std::vector<std::string>& word_pos, std::vector<std::string>& input_pos) const;
    // The 41 context features of the character at charIndex of word wordIndex (padded positions);
    // only "default=default" when the window leaves the padded sequences.
    static bool gen_mecontext(const Sentence& words, const std::vector<std::string>& chars, int wordIndex,
                              int charIndex, const std::vector<std::string>& wordPositionTags,
                              const std::vector<std::string>& inputPositionTags, std::vector<std::string>& features);

    // Carries the syllables, phonemes and tags of one pronounced sentence over to another segmentation
    // of the same characters.
    void merge_core_type(const Sentence& in, Sentence& out) const;
    // Characters of text that the character dictionary knows.
    int get_num_syllables(const std::string& text) const;
    bool get_word_charcters(const std::string& text, std::vector<std::string>& chars) const;

    // Initial ("0" for none) and final of a toneless pinyin, optionally with the erhua "r".
    static bool separatePinyin(const std::string& pinyin, int tone, std::string& initial, std::string& final);
    // Phonemes of whole sentences from their syllables (no erhua pass, word phonemes only).
    void all_separate_pinyin(std::vector<Sentence>& sentences) const;
    void all_separate_pinyin(std::vector<Sentence>& sentences, std::vector<SsmlRecords>& infos) const;

    void process_polyphone(Sentence& sentence) const;
    static void process_sandhi(Sentence& words);
    bool process_ssml(Sentence& words, const SsmlRecords& infos) const;

    const std::vector<std::string>& pinyin_inventory() const { return inventory_; }
    const tts::DartsImage& char_dict() const { return charDict_; }
    const tts::DartsImage& word_dict() const {
        readings();
        return wordDict_;
    }
    const ReadingLists& char_readings() const { return readings().chars; }
    const ReadingLists& word_readings() const { return readings().words; }
    const vyn::tts::Putonghua::NPolyphone::CPolyphoneRules& polyphone_rules() const { return rules(); }
    const std::map<std::string, MaxentModel>& maxent_models() const { return maxentModels_; }

    // Index of a toneless pinyin in the inventory, -1 when it is not there.
    int pinyinIndex(const std::string& pinyin) const;

private:
    // The constructor's reading of the block; false when it fails.
    bool read(tts::Cursor& c, const char* version, bool deferReadings);
    bool run(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos);
    void lookupSyllables(std::vector<Sentence>& sentences, const Sentence& padded, const std::vector<std::string>& chars,
                         const std::vector<std::string>& wordPos, const std::vector<std::string>& inputPos) const;
    bool classify(const MaxentModel& model, const Sentence& padded, const std::vector<std::string>& chars, int w,
                  int c, const std::vector<std::string>& wordPos, const std::vector<std::string>& inputPos,
                  core_type::syllable& out) const;
    // The readings of a character (none for an unknown one or an empty list) and of a word (none for
    // an unknown one; a known word's list may be empty).
    std::optional<ReadingList> charReading(const std::string& ch) const;
    std::optional<ReadingList> wordReading(const std::string& text) const;
    void makePhonemes(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos) const;
    void separateWords(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos) const;

    // The reading lists, checked at load and indexed over their codes at load or, deferred, at their
    // first use (once, on any thread).
    struct Readings {
        ReadingLists chars;
        ReadingLists words;
    };
    const Readings& readings() const;

    std::vector<std::string> inventory_;
    // The checked code runs: in the retained image, or in codesCopy_.
    std::string_view charCodes_;
    std::string_view wordCodes_;
    tts::ByteBuffer codesCopy_;
    mutable Readings readings_;
    mutable std::once_flag readingsOnce_;
    tts::DartsImage charDict_;
    // Loaded at load, or (deferred, on a retained cursor) checked at load and loaded with the
    // reading lists from wordImage_.
    mutable tts::DartsImage wordDict_;
    std::string_view wordImage_;
    // The polyphone rules, parsed from ruleText_ at load or, deferred, at their first use (once, on
    // any thread). The text lies in the block (parsed during the load, or retained), in the built-in
    // text, or in ruleCopy_.
    const vyn::tts::Putonghua::NPolyphone::CPolyphoneRules& rules() const;
    mutable std::string_view ruleText_;
    mutable std::string ruleCopy_;
    mutable std::once_flag rulesOnce_;
    std::unique_ptr<vyn::tts::Putonghua::NPolyphone::CPolyphoneRules> rules_;
    // The classifier blobs, copied together when the block's bytes are not retained; the models
    // view them until their first use.
    tts::ByteBuffer blobsCopy_;
    std::map<std::string, MaxentModel> maxentModels_;
    bool ok_ = false;
};

// The characters of UTF-8 text, each as many bytes as its lead byte announces (the last keeps what remains).
std::vector<std::string> utf8_chars(const std::string& text);

}  // namespace g2p
