#include "inference/questions.h"

#include <algorithm>
#include <cstring>

#include "common/log.h"

namespace inference {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Character i of a NUL-terminated text of length n: its end reads as NUL.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// The position of each distinct pattern text among the texts met so far: an open-addressing table of
// positions into `texts` with their hashes, grown to stay at most half full.
class PatternIndex {
public:
    explicit PatternIndex(size_t expected) { slots_.assign(tableSize(expected), Slot{}); }

    // The position of text in texts, or texts.size() when it is new (then recorded at that position;
    // the caller appends it).
    int find(std::string_view text, const std::vector<std::string_view>& texts) {
        if (2 * (texts.size() + 1) > slots_.size()) grow(texts);
        const uint32_t h = hash(text);
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.at < 0) {
                slot = Slot{static_cast<int32_t>(texts.size()), h};
                return static_cast<int>(texts.size());
            }
            if (slot.hash == h && same(texts[static_cast<size_t>(slot.at)], text)) return slot.at;
        }
    }

private:
    struct Slot {
        int32_t at = -1;
        uint32_t hash = 0;
    };
    std::vector<Slot> slots_;

    static size_t tableSize(size_t expected) {
        size_t n = 16;
        while (n < 2 * expected) n *= 2;
        return n;
    }
    static uint32_t hash(std::string_view text) {
        uint64_t h = 1469598103934665603ull;  // 64-bit FNV-1a
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    // Patterns are a few bytes long: compared in place rather than through a library call.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    void grow(const std::vector<std::string_view>& texts) {
        slots_.assign(2 * slots_.size(), Slot{});
        const size_t mask = slots_.size() - 1;
        for (size_t k = 0; k < texts.size(); ++k) {
            const uint32_t h = hash(texts[k]);
            size_t i = h & mask;
            while (slots_[i].at >= 0) i = (i + 1) & mask;
            slots_[i] = Slot{static_cast<int32_t>(k), h};
        }
    }
};

}  // namespace

bool Questions::patternHolds(std::string_view pattern, std::string_view label) {
    if (label.find(pattern) == std::string_view::npos) return false;
    if (pattern.empty()) return true;
    if (isLetter(pattern[0])) return at(label, 0) == pattern[0] && at(label, 1) == at(pattern, 1);
    if (isDigit(pattern.back())) return label.back() == pattern.back();
    return true;
}

void Questions::clear() {
    patterns.clear();
    patternIndices.clear();
    questionOffsets.clear();
    byteClass_.fill(0);
    classes_ = 1;
    next_.clear();
    terminal_.clear();
    outLink_.clear();
    anchored_.clear();
    anchor_.clear();
    emptyPattern_ = -1;
}

bool Questions::init() {
    clear();
    if (count < 0 || count > kMaxQuestions) {
        TTS_LOG("question set refused: %d questions, room for 0 to %d", count, kMaxQuestions);
        return false;
    }
    // Pattern positions and running totals are kept wide until the whole set is known to fit the
    // 16-bit tables; nothing is stored that would have to wrap.
    // The map's keys view the question strings themselves, which stay unchanged while this runs.
    size_t commas = 0;
    for (int k = 0; k < count; ++k)
        for (char c : questionStrings[static_cast<size_t>(k)]) commas += c == ',';
    const size_t expected = commas + static_cast<size_t>(count);
    PatternIndex position(static_cast<size_t>(count));
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<size_t>(count));
    std::vector<int> indices;
    indices.reserve(expected);
    std::vector<int> offsets;
    offsets.reserve(static_cast<size_t>(count) + 1);
    offsets.push_back(0);
    for (int k = 0; k < count; ++k) {
        scanQuestion(questionStrings[static_cast<size_t>(k)], [&](std::string_view text) {
            const int found = position.find(text, texts);
            if (found == static_cast<int>(texts.size())) texts.push_back(text);
            indices.push_back(found);
        });
        offsets.push_back(static_cast<int>(indices.size()));
    }
    if (texts.size() > static_cast<size_t>(kMaxPatterns) || indices.size() > static_cast<size_t>(kMaxOccurrences)) {
        TTS_LOG("question set refused: %zu distinct patterns and %zu occurrences, at most %d of each",
                texts.size(), indices.size(), kMaxPatterns);
        return false;
    }
    patterns.assign(texts.begin(), texts.end());
    patternIndices.assign(indices.begin(), indices.end());
    questionOffsets.assign(offsets.begin(), offsets.end());
    buildAutomaton();
    return true;
}

void Questions::buildAutomaton() {
    // Byte classes: one per byte that occurs in some pattern, 0 for all others.
    for (const std::string& p : patterns)
        for (unsigned char c : p)
            if (byteClass_[c] == 0) byteClass_[c] = static_cast<uint8_t>(classes_++);

    // Trie of the patterns; -1 marks a missing edge until the failure links fill it.
    const size_t width = static_cast<size_t>(classes_);
    // One state per distinct prefix of a pattern, the root for the empty one: counted over the sorted
    // patterns, where each adds what it does not share with the one before it.
    std::vector<std::string_view> sorted(patterns.begin(), patterns.end());
    std::sort(sorted.begin(), sorted.end());
    size_t states = 1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        size_t shared = 0;
        if (i > 0)
            while (shared < sorted[i].size() && shared < sorted[i - 1].size() && sorted[i][shared] == sorted[i - 1][shared])
                ++shared;
        states += sorted[i].size() - shared;
    }
    next_.reserve(states * width);
    terminal_.reserve(states);
    next_.assign(width, -1);
    terminal_.assign(1, -1);
    anchor_.assign(patterns.size(), kFree);
    for (size_t id = 0; id < patterns.size(); ++id) {
        const std::string& p = patterns[id];
        if (p.empty()) {
            emptyPattern_ = static_cast<int32_t>(id);
            continue;
        }
        if (isLetter(p.front()))
            anchor_[id] = kFirstTwo;
        else if (isDigit(p.back()))
            anchor_[id] = kLastDigit;
        if (anchor_[id] != kFree) anchored_.push_back(static_cast<int32_t>(id));
        size_t state = 0;
        for (unsigned char c : p) {
            int32_t& edge = next_[state * width + byteClass_[c]];
            if (edge < 0) {
                edge = static_cast<int32_t>(terminal_.size());
                terminal_.push_back(-1);
                next_.resize(next_.size() + width, -1);
            }
            state = static_cast<size_t>(next_[state * width + byteClass_[c]]);
        }
        terminal_[state] = static_cast<int32_t>(id);
    }

    // Breadth first: failure links, completed transitions, and the output chain of every state.
    states = terminal_.size();
    std::vector<int32_t> fail(states, 0);
    outLink_.assign(states, -1);
    std::vector<int32_t> queue;
    queue.reserve(states);
    for (size_t c = 0; c < width; ++c) {
        int32_t& t = next_[c];
        if (t < 0) {
            t = 0;
        } else {
            queue.push_back(t);
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t s = static_cast<size_t>(queue[head]);
        const size_t f = static_cast<size_t>(fail[s]);
        for (size_t c = 0; c < width; ++c) {
            int32_t& t = next_[s * width + c];
            if (t < 0) {
                t = next_[f * width + c];
            } else {
                const int32_t tf = next_[f * width + c];
                fail[static_cast<size_t>(t)] = tf;
                outLink_[static_cast<size_t>(t)] = terminal_[static_cast<size_t>(tf)] >= 0 ? tf : outLink_[static_cast<size_t>(tf)];
                queue.push_back(t);
            }
        }
    }
}

bool Questions::check_data() const {
    for (size_t i = 0; i < 3 && i < questionOffsets.size(); ++i)
        if (questionOffsets[i] != 0) return true;
    TTS_LOG("check data failed!");
    return false;
}

void Questions::markPatterns(std::string_view label, uint8_t* flags) const {
    std::memset(flags, 0, patterns.size());
    if (!next_.empty()) {
        const size_t width = static_cast<size_t>(classes_);
        size_t state = 0;
        for (unsigned char c : label) {
            state = static_cast<size_t>(next_[state * width + byteClass_[c]]);
            for (int32_t s = terminal_[state] >= 0 ? static_cast<int32_t>(state) : outLink_[state]; s >= 0;
                 s = outLink_[static_cast<size_t>(s)])
                flags[terminal_[static_cast<size_t>(s)]] = 1;
        }
    }
    for (int32_t id : anchored_) {
        if (!flags[id]) continue;
        const std::string& p = patterns[static_cast<size_t>(id)];
        const bool holds = anchor_[static_cast<size_t>(id)] == kFirstTwo
                               ? at(label, 0) == p[0] && at(label, 1) == p.c_str()[1]
                               : label.back() == p.back();
        flags[id] = holds ? 1 : 0;
    }
    if (emptyPattern_ >= 0) flags[emptyPattern_] = 1;
}

void Questions::answer(std::string_view label, float* row, std::vector<uint8_t>& flags) const {
    markPatterns(label, flags.data());
    const size_t questions = questionOffsets.size() - 1;
    for (size_t k = 0; k < questions; ++k) {
        bool holds = false;
        for (int i = questionOffsets[k]; i < questionOffsets[k + 1] && !holds; ++i)
            holds = flags[static_cast<size_t>(patternIndices[static_cast<size_t>(i)])] != 0;
        row[k] = holds ? 1.0f : 0.0f;
    }
}

void Questions::AnswerQuestion(const char* label, float* row) const {
    if (questionOffsets.size() < 2) return;
    std::vector<uint8_t> flags(patterns.size() + 1);
    answer(label, row, flags);
}

void Questions::genOneHotLabel(std::vector<std::string>& labels, float*& matrix) const {
    if (questionOffsets.size() < 2 || labels.empty()) return;
    std::vector<uint8_t> flags(patterns.size() + 1);
    const size_t width = questionOffsets.size() - 1;
    for (size_t i = 0; i < labels.size(); ++i) answer(labels[i].c_str(), matrix + i * width, flags);
}

}  // namespace inference
