#include "writers/gru_model_writer.h"

#include "writers/byte_writer.h"

namespace tts::tools {

namespace {

constexpr int kIn = 872, kDense = 128, kHidden = 32, kClasses = 5;

// The arrays in part order, with their sizes.
template <class W, class F>
void each_array(W& w, F&& f) {
    f(w.input_weights, kIn * kDense);
    f(w.input_bias, kDense);
    f(w.update_input, kDense * kHidden);
    f(w.reset_input, kDense * kHidden);
    f(w.candidate_input, kDense * kHidden);
    f(w.update_recurrent, kHidden * kHidden);
    f(w.reset_recurrent, kHidden * kHidden);
    f(w.candidate_recurrent, kHidden * kHidden);
    f(w.update_bias, kHidden);
    f(w.reset_bias, kHidden);
    f(w.candidate_bias, kHidden);
    f(w.output_weights, kHidden * kClasses);
    f(w.output_bias, kClasses);
}

}  // namespace

GruWeights zero_gru_weights() {
    GruWeights w;
    each_array(w, [](std::vector<float>& a, int n) { a.assign(static_cast<size_t>(n), 0.0f); });
    return w;
}

GruWeights seeded_gru_weights(std::uint32_t seed) {
    GruWeights w = zero_gru_weights();
    std::uint32_t x = seed;
    each_array(w, [&x](std::vector<float>& a, int) {
        for (float& v : a) {
            x = x * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<std::int32_t>(x >> 9) - (1 << 22)) / 16777216.0f;
        }
    });
    return w;
}

GruWeights forced_gru_weights(int cls) {
    GruWeights w = zero_gru_weights();
    if (cls >= 0 && cls < kClasses) w.output_bias[static_cast<size_t>(cls)] = 1.0f;
    return w;
}

GruWeights handset_gru_weights() {
    GruWeights w = zero_gru_weights();
    // Unit 0 of the input layer copies feature 871 (comma or last token).
    w.input_weights[871 * kDense + 0] = 1.0f;
    // The update gate stays shut (hardsig(-10) = 0), so the state is the candidate alone and carries
    // nothing over from earlier tokens; the candidate's unit 0 is tanh(2 * feature 871).
    for (float& b : w.update_bias) b = -10.0f;
    w.candidate_input[0 * kHidden + 0] = 2.0f;
    // Class 0 rises with the flag (10 * tanh(2) - 5 = 4.64 against class 2's 0); without it class 0
    // sits at -5, classes 1, 3 and 4 at -1, and class 2 wins.
    w.output_weights[0 * kClasses + 0] = 10.0f;
    w.output_bias = {-5.0f, -1.0f, 0.0f, -1.0f, -1.0f};
    return w;
}

std::vector<char> write_gru_model(const GruWeights& weights) {
    bool sizes_ok = true;
    each_array(weights, [&sizes_ok](const std::vector<float>& a, int n) {
        if (a.size() != static_cast<size_t>(n)) sizes_ok = false;
    });
    if (!sizes_ok) return {};
    ByteWriter out;
    each_array(weights, [&out](const std::vector<float>& a, int) { out.array(a); });
    return out.take();
}

}  // namespace tts::tools
