// Prosodic phrasing with a linear-chain CRF: every word of a segmented sentence gets a boundary class.
//
// Each word is described by three columns (text, character count as one character '0' + count, part-of-
// speech tag); unigram templates such as "U01:%x[-1,0]/%x[0,2]" expand into feature strings, a
// double-array trie maps each string to the first of Y class weights, one Y x Y matrix scores class
// transitions, and Viterbi picks the best class sequence. The decoded class names "B0", "B1", "B2" and
// "PU" become the word's boundary code 0..3.
//
// Block layout (little-endian): uint32 L, then L bytes: uint32 version, uint32 type, float64 cost factor,
// uint32 weight count M, uint32 column count X, uint32 trie bytes D, uint32 label bytes B, B bytes of
// NUL-ended class names, uint32 template bytes T, T bytes of NUL-ended templates, D bytes of trie units
// (int32 base, uint32 check), 4 * M bytes of float32 weights. The cursor always ends 4 + L bytes on.
// The trie units and the weights are read where they lie when the cursor is retained, else from the
// model's own copy of the block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.h"
#include "common/cursor.h"
#include "front/utils/core_types.h"
#include "front/utils/ssml_info.h"

namespace tiny_crf {

class tiny_crf_model {
public:
    struct Node {
        int32_t prev = 0;   // class chosen at the previous word
        float score = 0.0f;
    };
    using Lattice = std::vector<std::vector<Node>>;
    using Columns = std::vector<std::vector<std::string>>;

    // Reads one block. A block whose parts do not fit its length, that has no class, fewer weights than
    // the transition matrix needs leaves the model unusable (ok() false);
    // a block shorter than its length field also fails the cursor.
    explicit tiny_crf_model(tts::Cursor& cursor);

    bool ok() const { return ok_; }
    int classCount() const { return class_count_; }
    const std::vector<std::string>& classNames() const { return class_names_; }
    const std::vector<std::string>& templates() const { return templates_; }

    // Plain input: decodes the sentence and writes each word's boundary code.
    void parse(std::vector<core_type::word>& words) const;
    // SSML input, one record per character of the sentence: as the plain form, then break strengths
    // and w elements adjust the codes; a record count that does not match the text is reported.
    void parse(std::vector<core_type::word>& words, std::vector<vyn::tts::Putonghua::SSMLInfo> records) const;

    // The decoding steps, public for tests.
    // Node scores of every word and class (back-pointers 0).
    Lattice score(const Columns& columns) const;
    // Best class sequence through a scored lattice; result holds one class name per word.
    void viterbi(Lattice& lattice, std::vector<std::string>& result) const;
    // Expands one template at word position t; false when a reference is invalid or empty (out holds
    // the text built so far).
    bool applyRule(std::string& out, const char* tmpl, unsigned long t, const Columns& columns, int x) const;
    // Value of the reference at p (its '['); p is left on the closing ']' or the end. Empty when invalid.
    std::string getIndex(const char*& p, unsigned long t, const Columns& columns, int x) const;
    // Feature id of a key, -1 when absent.
    int exactMatchSearch(const char* key) const;
    // The transition weight from class i to class j.
    float transition(int i, int j) const { return weight(static_cast<size_t>(i) * class_count_ + j); }
    static Columns columnsOf(const std::vector<core_type::word>& words);

private:
    // Decodes and writes codes; with records, applies the SSML adjustments as it goes.
    void decode(std::vector<core_type::word>& words,
                const std::vector<vyn::tts::Putonghua::SSMLInfo>* records) const;

    int32_t base(size_t unit) const { return tts::loadLittle<int32_t>(units_.data() + unit * 8); }
    uint32_t check(size_t unit) const { return tts::loadLittle<uint32_t>(units_.data() + unit * 8 + 4); }
    float weight(size_t i) const { return tts::tableAt<float>(weights_, i); }

    double cost_factor_ = 0.0;
    uint32_t columns_ = 0;
    int class_count_ = 0;
    std::vector<std::string> class_names_;
    std::vector<std::string> templates_;
    tts::ByteBuffer block_copy_;  // the block, when the cursor was not retained
    std::string_view units_;      // unit_count_ units of 8 bytes
    size_t unit_count_ = 0;
    std::string_view weights_;    // weight_count_ float32 values
    size_t weight_count_ = 0;
    bool ok_ = false;
};

}  // namespace tiny_crf
