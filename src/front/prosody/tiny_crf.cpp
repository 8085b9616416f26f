/*
 * Reads a conditional random field model from a length-prefixed block and uses it to set the
 * phrase boundary of words. A damaged block leaves ok_ false, and decoding then changes nothing.
 * Decoding turns the words into columns, expands the templates at each position into feature
 * strings, finds their weights through a trie and sums these into a lattice, from which a Viterbi
 * pass picks the best label sequence. Per-character markup records, when given, are applied after
 * the labels and override them.
 */
#include "front/prosody/tiny_crf.h"
#include "front/prosody/break_strength.h"

#include <algorithm>
#include <string_view>

#include "common/log.h"
#include "front/utils/ssml_utils.h"
#include "front/utils/tiny_utf8.h"

namespace tiny_crf {
namespace {

constexpr int kMaxRowOffset = 8;
constexpr unsigned kTableColumns = 3;  // text, character count, part of speech

// NUL-ended strings of a byte block, in order; bytes after the last NUL belong to none.
std::vector<std::string> nulEnded(std::string_view bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            out.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

int boundaryCode(const std::string& name) {
    if (name == "B0") return 0;
    if (name == "B1") return 1;
    if (name == "B2") return 2;
    if (name == "PU") return 3;
    return -1;
}

int breakCode(const std::wstring& strength) { return front::prosody::breakStrengthCode(strength); }

}  // namespace

tiny_crf_model::tiny_crf_model(tts::Cursor& cursor) {
    const uint32_t length = cursor.u32();
    tts::Cursor block = cursor.sub(length);
    if (!cursor.ok()) return;
    if (!block.retained()) {
        // The caller's bytes go away with the load: read the block from a copy of its own.
        if (!block_copy_.assign(std::string_view(block.begin(), block.size()))) {
            TTS_LOG("no memory for the prosody model block; phrasing disabled");
            return;
        }
        block = tts::Cursor(block_copy_.data(), block_copy_.size());
    }

    block.u32();  // format version
    block.u32();  // model type
    cost_factor_ = block.f64();
    const uint32_t weightCount = block.u32();
    columns_ = block.u32();
    const uint32_t trieBytes = block.u32();
    const uint32_t labelBytes = block.u32();
    class_names_ = nulEnded(block.bytes(labelBytes));
    const uint32_t templateBytes = block.u32();
    // Only templates starting with U are expanded into features; scores between neighbouring
    // labels come from transition() instead.
    for (std::string& t : nulEnded(block.bytes(templateBytes)))
        if (!t.empty() && t[0] == 'U') templates_.push_back(std::move(t));
    unit_count_ = block.need(trieBytes) ? trieBytes / 8 : 0;
    units_ = block.bytes(unit_count_ * 8);
    // A unit takes 8 bytes. Skipping the remainder keeps the weights at their right place: 20 trie
    // bytes are 2 units and 4 skipped bytes.
    block.skip(trieBytes % 8);
    if (block.ok() && weightCount <= block.remaining() / 4) {
        weight_count_ = weightCount;
        weights_ = block.bytes(weight_count_ * 4);
    } else {
        block.fail();
    }
    class_count_ = static_cast<int>(class_names_.size());
    // The division tests for at least class_count_ squared weights, one per pair of labels,
    // without a product that could overflow: 4 classes need 16.
    ok_ = block.ok() && class_count_ > 0 && weight_count_ / static_cast<size_t>(class_count_) >= static_cast<size_t>(class_count_);
    if (!ok_) {
        TTS_LOG("prosody model block is damaged; phrasing disabled");
        class_names_.clear();
        templates_.clear();
        units_ = {};
        unit_count_ = 0;
        weights_ = {};
        weight_count_ = 0;
        block_copy_.reset();
        class_count_ = 0;
    }
}

tiny_crf_model::Columns tiny_crf_model::columnsOf(const std::vector<core_type::word>& words) {
    Columns columns;
    columns.reserve(words.size());
    // The count becomes a single character counted up from '0', not a decimal number: 3 gives "3",
    // but 12 gives "<".
    for (const core_type::word& w : words)
        columns.push_back({w.text, std::string(1, static_cast<char>(48 + w.char_count)), w.pos});
    return columns;
}

// Reads "[row,col]" at p and returns that column of the word row places from t. On success p is
// left on the closing bracket, or on the NUL if there is none, and the caller steps on from there.
// An empty result stands for a malformed or out-of-range reference and also for an empty column.
std::string tiny_crf_model::getIndex(const char*& p, unsigned long t, const Columns& columns, int x) const {
    if (*p != '[') return {};
    ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int row = 0, col = 0;
    for (;; ++p) {
        if (*p == '\0') break;
        if (*p == ',') {
            ++p;
            for (;; ++p) {
                if (*p == '\0' || *p == ']') break;
                if (*p < '0' || *p > '9') return {};
                if (col <= 1000) col = col * 10 + (*p - '0');
            }
            break;
        }
        if (*p < '0' || *p > '9') return {};
        // Digits stop counting once the value has passed 1000, so a long number cannot overflow
        // and still fails the range check below.
        if (row <= 1000) row = row * 10 + (*p - '0');
    }
    if (negative) row = -row;
    const int usable = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(x < 0 ? 0 : x), kTableColumns));
    if (row < -kMaxRowOffset || row > kMaxRowOffset || col >= usable) return {};
    const long n = static_cast<long>(t) + row;
    const long count = static_cast<long>(columns.size());
    // Positions outside the sentence get marker strings by distance: in a sentence of 5 words, row
    // -1 at t = 0 gives "_B-1" and row 1 at t = 4 gives "_B+1".
    if (n < 0) return "_B" + std::to_string(n);
    if (n >= count) return "_B+" + std::to_string(n - count + 1);
    const std::vector<std::string>& rowCols = columns[static_cast<size_t>(n)];
    return static_cast<size_t>(col) < rowCols.size() ? rowCols[static_cast<size_t>(col)] : std::string();
}

bool tiny_crf_model::applyRule(std::string& out, const char* tmpl, unsigned long t, const Columns& columns,
                               int x) const {
    out.clear();
    for (const char* p = tmpl; *p; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p != 'x') return false;
        ++p;
        const std::string value = getIndex(p, t, columns, x);
        if (value.empty()) return false;
        out += value;
        // getIndex may have stopped on the NUL; the loop's ++p would then step past the end of the
        // template.
        if (*p == '\0') break;
    }
    return true;
}

// Walks a double-array trie. From a node with base b, byte k leads to unit b + k + 1, which counts
// only if its check equals b; with b = 1, "A" (65) leads to unit 67. The added 1 keeps unit b
// itself free for the end of a key, so a key may be a prefix of another. The end unit stores the
// value v as -v - 1: a base of -7 means 6.
int tiny_crf_model::exactMatchSearch(const char* key) const {
    const size_t units = unit_count_;
    if (units == 0) return -1;
    int32_t b = base(0);
    for (const unsigned char* k = reinterpret_cast<const unsigned char*>(key); *k; ++k) {
        const uint32_t p = static_cast<uint32_t>(b) + *k + 1u;
        if (p >= units || check(p) != static_cast<uint32_t>(b)) return -1;
        b = base(p);
    }
    const uint32_t p = static_cast<uint32_t>(b);
    if (p >= units || check(p) != p || base(p) >= 0) return -1;
    return static_cast<int>(-static_cast<int64_t>(base(p)) - 1);
}

tiny_crf_model::Lattice tiny_crf_model::score(const Columns& columns) const {
    const int Y = class_count_;
    const size_t M = weight_count_;
    Lattice lattice(columns.size(), std::vector<Node>(static_cast<size_t>(Y)));
    std::vector<int> ids;
    std::string feature;
    for (size_t t = 0; t < columns.size(); ++t) {
        ids.clear();
        for (const std::string& tmpl : templates_) {
            applyRule(feature, tmpl.c_str(), t, columns, static_cast<int>(columns_));
            const int id = exactMatchSearch(feature.c_str());
            // A trained model keeps every feature's Y weights inside the table; others are ignored.
            if (id >= 0 && static_cast<size_t>(id) <= M && M - static_cast<size_t>(id) >= static_cast<size_t>(Y))
                ids.push_back(id);
        }
        // A feature's id is the index of its first weight, with one weight per class following: id
        // 40 gives class 2 weight 42.
        for (int j = 0; j < Y; ++j) {
            float sum = 0.0f;
            for (int id : ids) sum += weight(static_cast<size_t>(id) + j);
            lattice[t][static_cast<size_t>(j)].score =
                ids.empty() ? 0.0f : static_cast<float>(cost_factor_ * static_cast<double>(sum));
        }
    }
    return lattice;
}

void tiny_crf_model::viterbi(Lattice& lattice, std::vector<std::string>& result) const {
    const int Y = class_count_;
    const size_t T = lattice.size();
    result.clear();
    if (T == 0 || Y == 0) return;
    for (size_t t = 1; t < T; ++t) {
        for (int j = 0; j < Y; ++j) {
            Node& node = lattice[t][static_cast<size_t>(j)];
            float best = -1e10f;
            // node.score turns from the word's own score into that of the best path ending here.
            // With an own score of 1, previous scores 2 and 3 and transitions 0.5 and -1, the
            // paths reach 3.5 and 3, so prev is 0. On a tie the lower label stays.
            for (int i = 0; i < Y; ++i) {
                const float s = (node.score + lattice[t - 1][static_cast<size_t>(i)].score) + transition(i, j);
                if (s > best) {
                    best = s;
                    node.prev = i;
                }
            }
            node.score = best;
        }
    }
    int k = 0;
    for (int j = 1; j < Y; ++j)
        if (lattice[T - 1][static_cast<size_t>(j)].score > lattice[T - 1][static_cast<size_t>(k)].score) k = j;
    result.resize(T);
    for (size_t t = T; t-- > 0;) {
        result[t] = class_names_[static_cast<size_t>(k)];
        k = lattice[t][static_cast<size_t>(k)].prev;
    }
}

void tiny_crf_model::decode(std::vector<core_type::word>& words,
                            const std::vector<vyn::tts::Putonghua::SSMLInfo>* records) const {
    if (!ok_ || words.empty()) return;
    Lattice lattice = score(columnsOf(words));
    std::vector<std::string> names;
    viterbi(lattice, names);

    // c is the record index of the current word's last character, anchor the latest word whose pos
    // is not "w".
    long c = -1;
    long anchor = -1;
    const long count = records ? static_cast<long>(records->size()) : 0;
    for (size_t i = 0; i < words.size(); ++i) {
        core_type::word& w = words[i];
        const int code = boundaryCode(names[i]);
        if (code >= 0) w.boundary = static_cast<uint8_t>(code);
        if (!records) continue;
        // The records are one per character of the text: count them there, not in the 8-bit field.
        c += tiny_utf8::tiny_utf8_len(w.text.c_str());
        if (w.pos != "w") anchor = static_cast<long>(i);
        // A break strength found at a "w" word goes to the word before it: after a two-character
        // word and a one-character "w" word, c is 2 and anchor is still 0, so record 2 sets the
        // boundary of word 0.
        if (c >= 0 && c < count && anchor >= 0) {
            const int b = breakCode((*records)[static_cast<size_t>(c)].brk.strength);
            if (b >= 0) words[static_cast<size_t>(anchor)].boundary = static_cast<uint8_t>(b);
        }
        // When the next character continues the same marked word, no boundary may fall between
        // them. This comes after the break strength so that it wins for this word.
        if (c >= 0 && c + 1 < count) {
            const auto& here = (*records)[static_cast<size_t>(c)];
            const auto& next = (*records)[static_cast<size_t>(c + 1)];
            if (here.wActive && next.wActive && !next.wBegin) w.boundary = 0;
        }
    }
    // A mismatch is only logged; the boundaries set above stay.
    if (records) {
        std::string text;
        for (const core_type::word& w : words) text += w.text;
        if (!check_length(*records, text)) TTS_LOG("check_length error");
    }
}

void tiny_crf_model::parse(std::vector<core_type::word>& words) const { decode(words, nullptr); }

void tiny_crf_model::parse(std::vector<core_type::word>& words,
                           std::vector<vyn::tts::Putonghua::SSMLInfo> records) const {
    decode(words, &records);
}

}  // namespace tiny_crf
