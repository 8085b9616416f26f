// The phrase-break predictor: a two-layer perceptron over word embeddings that gives a break
// probability per token, and the rules that turn the probabilities into one break flag per word.
#pragma once
#include <array>
#include <string>
#include <vector>

constexpr int PHRASE_BREAK_VOCAB = 999;
constexpr int PHRASE_BREAK_EMB = 20;
constexpr int PHRASE_BREAK_INPUT = 63;
constexpr int PHRASE_BREAK_HIDDEN = 20;

// The network's weights. The compiled-in set is written by the English data generator into
// phrase_break_weights.cpp; while it has not been run, every pointer is null and the network gives
// probability 0 for every token, so breaks come only from the punctuation rules.
struct phrase_break_weights {
    const float (*wordemb)[PHRASE_BREAK_EMB];  // 1000 rows, rows 0..998 used
    const float (*fc1)[PHRASE_BREAK_HIDDEN];   // 63 rows
    const float* fc1_bias;                     // 20
    const float (*fc2)[1];                     // 20 rows
    const float* fc2_bias;                     // 1
};
extern const phrase_break_weights phrase_break_compiled;

extern const std::array<std::string, PHRASE_BREAK_VOCAB> wordlist;

// Vocabulary index of a token: its first match among entries 0..997, else 998.
int phrase_break_word_index(const std::string& token);

extern "C" void phrase_predict_main(const char* text, const int* is_word, int* flags);
// The same with a given set of weights.
void phrase_predict_with(const phrase_break_weights& w, const char* text, const int* is_word, int* flags);

void split(std::string& text, char sep, std::vector<std::string>& out);
void makeinput(std::vector<std::string> tokens, float* rows, const phrase_break_weights& w = phrase_break_compiled);
void predict(float* rows, float* probs, int n, const phrase_break_weights& w = phrase_break_compiled);
void MatMulMat(float* c, const float* a, int a_rows, int a_cols, const float* b, int b_rows, int b_cols);
void MatAddVec(float* m, const float* v, int rows, int cols);
void sigmoid(float* x, int n);
