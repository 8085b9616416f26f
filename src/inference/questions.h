// Question matching: a voice's ordered list of wildcard questions, compiled once, answered per label.
//
// A question is one or more patterns such as "*-a+*" or "*+b#*,*+d#*". The scanner cuts the text of
// each pattern out of the question (the stars stand for any text and are not stored); a question holds
// for a full-context label when any of its patterns holds, and question k gives column k of the
// label's row of 0/1 features. `init` keeps every distinct pattern once and compiles the lot into one
// automaton, so a label is read once whatever the size of the set.
//
// The owner writes `count`, fills questionStrings[0 .. count-1], calls `init`; afterwards
// `genOneHotLabel` turns labels into rows. Answering only reads the object and may run on several
// threads at once, never at the same time as `init`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace inference {

class Questions {
public:
    // Room for the largest compiled-in set.
    static constexpr int kMaxQuestions = 2623;
    // Pattern positions and offsets are stored as signed 16-bit values.
    static constexpr int kMaxPatterns = 32767;
    static constexpr int kMaxOccurrences = 32767;

    // Every distinct pattern text, in the order the compilation first met it.
    std::vector<std::string> patterns;
    // One entry per pattern occurrence, question after question: its position in `patterns`.
    std::vector<short> patternIndices;
    // count + 1 entries once compiled: question k owns patternIndices[offsets[k] .. offsets[k+1]).
    std::vector<short> questionOffsets;
    // Questions in use; written by the owner before `init`.
    int count = 0;
    // The question strings; slots 0 .. count-1 are in use.
    std::array<std::string, kMaxQuestions> questionStrings;

    // Compiles question slots 0 .. count-1 into the pattern tables, replacing any earlier compilation
    // (calling it again on the same strings gives the same tables). A set that the 16-bit tables cannot
    // hold (more than kMaxPatterns distinct patterns or kMaxOccurrences occurrences), or a count
    // outside 0 .. kMaxQuestions, is refused: the object is left uncompiled, a line says why, and the
    // result is false.
    bool init();

    // True when any of the first three question offsets is non-zero (missing entries count as zero);
    // otherwise prints "check data failed!" and returns false.
    bool check_data() const;

    // Writes questionOffsets.size() - 1 floats to row: 1.0 where question k holds for the NUL-terminated
    // label, else 0.0. Writes nothing while the object is uncompiled.
    void AnswerQuestion(const char* label, float* row) const;

    // Label i fills the questionOffsets.size() - 1 floats from matrix[i * that]; the caller provides the
    // room. Neither argument is changed; an empty vector writes nothing.
    void genOneHotLabel(std::vector<std::string>& labels, float*& matrix) const;

    // Number of floats one answered row has (0 while uncompiled).
    int rowSize() const { return questionOffsets.size() < 2 ? 0 : static_cast<int>(questionOffsets.size()) - 1; }

    // Calls `yield` with each pattern text of one question, in order, as the compilation reads it.
    template <class F>
    static void scanQuestion(std::string_view question, F&& yield);

    // Whether one pattern holds for one label (the rule `AnswerQuestion` applies to every pattern):
    // the pattern occurs in the label, and a pattern that begins with a letter also equals the label in
    // its first two characters, else one that ends in a digit ends the label with that digit.
    static bool patternHolds(std::string_view pattern, std::string_view label);

private:
    // Compiled automaton over the distinct patterns (the empty pattern excepted).
    enum Anchor : uint8_t { kFree, kFirstTwo, kLastDigit };
    std::array<uint8_t, 256> byteClass_{};  // 0: a byte no pattern contains
    int classes_ = 1;                       // row width of next_
    std::vector<int32_t> next_;             // state * classes_ + class -> state
    std::vector<int32_t> terminal_;         // pattern that ends at the state, or -1
    std::vector<int32_t> outLink_;          // next state on the failure chain with a terminal, or -1
    std::vector<int32_t> anchored_;         // patterns with a first-two or last-digit condition
    std::vector<Anchor> anchor_;            // per pattern
    int32_t emptyPattern_ = -1;             // position of the empty pattern, when the set has one

    void clear();
    void buildAutomaton();
    void markPatterns(std::string_view label, uint8_t* flags) const;
    void answer(std::string_view label, float* row, std::vector<uint8_t>& flags) const;
};

template <class F>
void Questions::scanQuestion(std::string_view question, F&& yield) {
    // b is the start and e the end of the pattern being read; a pattern is open while e < b. An empty
    // text leaves it open, so the next closing character yields again from the same start. Only the
    // characters * , } and the last one act: the scan goes from one of them to the next.
    const long n = static_cast<long>(question.size());
    const char* text = question.data();
    long b = 0, e = 0;
    for (long i = 0; i < n; ++i) {
        while (i < n && text[i] != '*' && text[i] != ',' && text[i] != '}') ++i;
        if (i == n) {
            // The last character is not one of them: it closes an open pattern.
            if (e < b && b < n) yield(question.substr(static_cast<size_t>(b), static_cast<size_t>(n - b)));
            return;
        }
        const bool open = e < b;
        if (text[i] == '*') {
            if (open) {
                e = i - 1;
                yield(question.substr(static_cast<size_t>(b), static_cast<size_t>(e - b + 1)));
            } else {
                b = i + 1;
            }
        } else if (open) {
            e = i - 1;
            yield(question.substr(static_cast<size_t>(b), static_cast<size_t>(e - b + 1)));
        }
    }
}

}  // namespace inference
