// The Mandarin word segmenter: a bidirectional GRU tagger over an 8-bit quantised character embedding,
// greedy longest matching against the system lexicon and the host's user dictionary, and word assembly
// with the 65 part-of-speech tags.
//
// The model is read once from its block of the front model and is immutable afterwards, except for the
// user dictionary, which the host fills between synthesis calls (never during one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "common/cursor.h"
#include "front/cws/gru_cell.h"
#include "front/utils/core_types.h"
#include "front/utils/darts_image.h"

namespace rnn_cws {

struct lexicon_entry {
    uint8_t length = 0;  // characters
    uint8_t tag = 0;     // index into the tag table
};

struct user_entry {
    uint8_t length = 0;  // characters
    uint8_t tag = 0;
    int32_t word = 0;    // index into the user word lists
};

using Sentence = std::vector<core_type::word>;
using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

class cws_model {
public:
    // Longest user word, in characters (the entry stores the length in 8 bits).
    static constexpr size_t kMaxUserWordChars = 255;

    // Reads the segmenter block at the cursor and moves the cursor behind it (block length L, then L
    // bytes). A block that is short, inconsistent with L or whose sizes and indexes are out of range
    // leaves the model empty (ok() false) and fails the cursor.
    explicit cws_model(tts::Cursor& cursor);
    ~cws_model();
    cws_model(const cws_model&) = delete;
    cws_model& operator=(const cws_model&) = delete;

    bool ok() const { return loaded_; }

    // True when the lexicon tags this one character as punctuation ("w").
    bool is_punc(const std::string& ch) const;

    // fields: the word and, optionally, its pronunciation (toned syllables joined by "-").
    // False, changing nothing, for a lexicon word, a word already added, an empty word or one of more
    // than 255 characters, or a pronunciation with an empty or unknown syllable.
    bool add_words(std::vector<std::string>& fields);
    void build_user_dict();
    bool open_user_dict();
    void close_user_dict();
    void clear_user_dict();

    // Plain form: sentences cleared and filled with one word list per sentence. Returns true.
    bool segment(std::string& text, std::vector<Sentence>& sentences);
    // SSML form: one record per character of text; sentence_infos receives the records per sentence.
    // False when the records do not match the text.
    bool segment(std::string& text, std::vector<Sentence>& sentences, std::vector<SSMLInfo>& infos,
                 std::vector<std::vector<SSMLInfo>>& sentence_infos);

    bool split_sentence(std::string& text, std::vector<std::vector<std::string>>& sentences);
    bool split_sentence(std::string& text, std::vector<std::vector<std::string>>& sentences,
                        std::vector<SSMLInfo>& infos, std::vector<std::vector<SSMLInfo>>& sentence_infos);
    bool process_ssml_tag(std::vector<SSMLInfo>& infos, std::vector<std::string>& sentence, int& position,
                          std::vector<std::vector<std::string>>& sentences,
                          std::vector<std::vector<SSMLInfo>>& sentence_infos);

    // One row of D unnormalised class scores per unit.
    core_rnn_cell::Matrix score(std::vector<std::string>& units) const;

    int hidden_size() const { return hidden_size_; }
    int embedding_size() const { return embedding_size_; }
    int class_count() const { return class_count_; }
    bool user_dict_active() const { return user_dict_open_ && !user_trie_.empty(); }

private:
    struct Units;
    bool read(tts::Cursor& block);
    void buildUnits(const std::vector<std::string>& chars, const std::vector<SSMLInfo>* infos, Units& u) const;
    Sentence segmentSentence(const std::vector<std::string>& chars, const std::vector<SSMLInfo>* infos) const;
    bool userMatch(std::string_view rest, user_entry& entry) const;
    bool lexiconMatch(std::string_view rest, lexicon_entry& entry) const;

    bool loaded_ = false;
    uint32_t vocab_rows_ = 0;
    std::vector<uint8_t> embedding_codes_;
    std::vector<float> embedding_offset_;
    std::vector<float> embedding_scale_;
    Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> output_weights_;  // 2H x D
    Eigen::Matrix<float, 1, Eigen::Dynamic> output_bias_;
    tts::DartsImage vocab_trie_;
    tts::DartsImage lexicon_trie_;
    std::vector<lexicon_entry> lexicon_entries_;
    tts::DartsImage user_trie_;
    std::vector<user_entry> user_entries_;
    bool user_dict_open_ = false;
    std::vector<std::string> user_words_;
    std::vector<std::string> user_tags_;
    std::vector<std::vector<std::string>> user_prons_;
    int hidden_size_ = 0;
    int embedding_size_ = 0;
    int class_count_ = 0;
    std::unique_ptr<core_rnn_cell::GRUCell> forward_cell_;
    std::unique_ptr<core_rnn_cell::GRUCell> backward_cell_;
};

}  // namespace rnn_cws
