/*
 * Predicts where a spoken phrase should break. The text is split on blanks, makeinput turns each
 * token into a row of 63 numbers from its neighbours' embeddings and its distance to punctuation,
 * and predict runs the rows through two sigmoid layers to one probability per token.
 * phrase_predict_with then thresholds these and lets punctuation and fixed word rules add or
 * suppress breaks. Token positions tie the steps together: is_word, rows and probs are indexed by
 * the same split, while the output flags are packed.
 */
#include "front-english/phrase_break.h"

#include <cmath>
#include <cstring>

#include "front-english/cst_alloc.h"

namespace {

bool isMark(const std::string& t) { return t == "," || t == "." || t == "?" || t == "!"; }

}  // namespace

int phrase_break_word_index(const std::string& token) {
    for (int i = 0; i < PHRASE_BREAK_VOCAB - 1; ++i)
        if (wordlist[static_cast<size_t>(i)] == token) return i;
    return PHRASE_BREAK_VOCAB - 1;
}

// Adjacent separators give empty tokens, so "a  b" with two blanks yields "a", "" and "b"; empty
// text yields no token at all. Callers that index by token must count the same way.
void split(std::string& text, char sep, std::vector<std::string>& out) {
    if (text.empty()) return;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(sep, from);
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return;
        }
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

void makeinput(std::vector<std::string> tokens, float* rows, const phrase_break_weights& w) {
    const int n = static_cast<int>(tokens.size());
    std::vector<int> index(n);
    std::vector<char> mark(n);
    for (int i = 0; i < n; ++i) {
        index[i] = phrase_break_word_index(tokens[i]);
        mark[i] = isMark(tokens[i]);
    }
    // Backward distances from the last mark (the first token counts as one); forward distances to the
    // next mark, or to the last token when none follows.
    std::vector<int> back(n), fwd(n);
    int lastMark = 0;
    for (int i = 0; i < n; ++i) {
        back[i] = i == 0 ? 0 : i - lastMark;
        if (mark[i]) {
            back[i] = 0;
            lastMark = i;
        }
    }
    int nextMark = n - 1;
    for (int i = n - 1; i >= 0; --i) {
        if (mark[i]) nextMark = i;
        fwd[i] = i == n - 1 ? 0 : nextMark - i;
    }
    for (int i = 0; i < n; ++i) {
        float* row = rows + static_cast<size_t>(i) * PHRASE_BREAK_INPUT;
        // A missing neighbour at either end is replaced by the token itself, which keeps the
        // indices in range even for a single token.
        const int ids[3] = {index[i > 0 ? i - 1 : i], index[i], index[i + 1 < n ? i + 1 : i]};
        for (int b = 0; b < 3; ++b)
            for (int k = 0; k < PHRASE_BREAK_EMB; ++k) row[b * PHRASE_BREAK_EMB + k] = w.wordemb ? w.wordemb[ids[b]][k] : 0.0f;
        // For "we went , then home" the token "went" is 1 from the start and 1 from the comma, so
        // its last three inputs are 2, 0.5 and 0.5.
        const double bd = back[i], fd = fwd[i];
        const double sum = bd + fd;
        row[60] = sum == 0 ? 1.0f : static_cast<float>(sum);
        row[61] = sum == 0 ? 0.0f : static_cast<float>(bd / sum);
        row[62] = sum == 0 ? 0.0f : static_cast<float>(fd / sum);
    }
}

// The output c must not overlap a or b, because its cells are written while the inputs are still
// being read.
void MatMulMat(float* c, const float* a, int a_rows, int a_cols, const float* b, int b_rows, int b_cols) {
    if (a_cols != b_rows) cst_fatal("Mat can't mul!\n");
    for (int r = 0; r < a_rows; ++r)
        for (int j = 0; j < b_cols; ++j) {
            float s = 0.0f;
            for (int k = 0; k < a_cols; ++k) s += a[static_cast<size_t>(r) * a_cols + k] * b[static_cast<size_t>(k) * b_cols + j];
            c[static_cast<size_t>(r) * b_cols + j] = s;
        }
}

void MatAddVec(float* m, const float* v, int rows, int cols) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m[static_cast<size_t>(r) * cols + c] += v[c];
}

void sigmoid(float* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(x[i]))));
}

void predict(float* rows, float* probs, int n, const phrase_break_weights& w) {
    // Embeddings are not tested here, since makeinput already puts zeros in place of a null table.
    if (!w.fc1 || !w.fc1_bias || !w.fc2 || !w.fc2_bias) {
        for (int i = 0; i < n; ++i) probs[i] = 0.0f;
        return;
    }
    std::vector<float> hidden(static_cast<size_t>(n) * PHRASE_BREAK_HIDDEN);
    MatMulMat(hidden.data(), rows, n, PHRASE_BREAK_INPUT, &w.fc1[0][0], PHRASE_BREAK_INPUT, PHRASE_BREAK_HIDDEN);
    MatAddVec(hidden.data(), w.fc1_bias, n, PHRASE_BREAK_HIDDEN);
    sigmoid(hidden.data(), n * PHRASE_BREAK_HIDDEN);
    MatMulMat(probs, hidden.data(), n, PHRASE_BREAK_HIDDEN, &w.fc2[0][0], PHRASE_BREAK_HIDDEN, 1);
    MatAddVec(probs, w.fc2_bias, n, 1);
    sigmoid(probs, n);
}

void phrase_predict_with(const phrase_break_weights& w, const char* text, const int* is_word, int* flags) {
    std::string t(text ? text : "");
    std::vector<std::string> tokens;
    split(t, ' ', tokens);
    const int n = static_cast<int>(tokens.size());
    if (n == 0) return;
    std::vector<float> rows(static_cast<size_t>(n) * PHRASE_BREAK_INPUT);
    std::vector<float> probs(n);
    makeinput(tokens, rows.data(), w);
    predict(rows.data(), probs.data(), n, w);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        if (!last && tokens[i].find("mobile") != std::string::npos && tokens[i + 1].find("phone") != std::string::npos) {
            flags[at++] = 0;
            continue;
        }
        // Skipped tokens take no slot, so flags[k] belongs to the k-th token that was given a
        // flag, not to token k.
        if (is_word[i] != 1) continue;
        // The test for the last token comes before tokens[i + 1] is read, which keeps that index
        // in range.
        flags[at++] = (probs[i] >= 0.5f || last || isMark(tokens[i + 1])) ? 1 : 0;
    }
}

void phrase_predict_main(const char* text, const int* is_word, int* flags) {
    phrase_predict_with(phrase_break_compiled, text, is_word, flags);
}
