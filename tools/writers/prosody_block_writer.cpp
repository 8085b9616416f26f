/*
 * Writes layer records from float matrices and assembles a full phrasing model out of seeded
 * random weights. Two quantisers serve the compressed form: min-range blocks for embedding weights
 * and plain LSTM biases, scale blocks for LSTM gate weights. writeProsodyBlock emits vocabulary,
 * labels, embedding, four LSTMs and two dense layers in a fixed order, each sized to match the
 * next one's input.
 */
#include "writers/prosody_block_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

namespace tts::tools {

// All mins come first, then all ranges, then the codes row by row. A row -1, 0, 3 has min -1 and
// range 4, and its codes are 0, 64 (from 63.75) and 255.
void writeMinRangeBlock(ByteWriter& out, const std::vector<float>& v, int rows, int cols) {
    std::vector<float> mins(static_cast<size_t>(rows)), ranges(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // Seeds the search with the row's first value, so cols must be at least 1.
        float lo = v[static_cast<size_t>(r) * cols], hi = lo;
        for (int c = 0; c < cols; ++c) {
            lo = std::min(lo, v[static_cast<size_t>(r) * cols + c]);
            hi = std::max(hi, v[static_cast<size_t>(r) * cols + c]);
        }
        mins[static_cast<size_t>(r)] = lo;
        ranges[static_cast<size_t>(r)] = hi - lo;
    }
    out.array(mins).array(ranges);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float range = ranges[static_cast<size_t>(r)];
            const float x = v[static_cast<size_t>(r) * cols + c] - mins[static_cast<size_t>(r)];
            // A constant row has range 0 and gets code 0 throughout, which avoids dividing by
            // zero.
            const long code = range > 0 ? std::lround(x / range * 255.0f) : 0;
            out.u8(static_cast<uint8_t>(std::min(255L, std::max(0L, code))));
        }
}

// A row -2, 1, 0.5 has scale 2/127 and the codes -127, 63 and 31, as fractions are cut off rather
// than rounded.
void writeScaleBlock(ByteWriter& out, const std::vector<float>& v, int rows, int cols) {
    std::vector<float> scales(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // The lower bound keeps the scale of an all-zero row from being zero when the codes are
        // computed.
        float a = FLT_MIN;
        for (int c = 0; c < cols; ++c) a = std::max(a, std::fabs(v[static_cast<size_t>(r) * cols + c]));
        scales[static_cast<size_t>(r)] = static_cast<float>(a * (1.0 / 127.0));
    }
    out.array(scales);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float q = v[static_cast<size_t>(r) * cols + c] / scales[static_cast<size_t>(r)];
            const int code = static_cast<int>(std::max(-127.0f, std::min(127.0f, q)));
            out.put(static_cast<int8_t>(code));
        }
}

void writeFullyConnected(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias,
                         int in_dim, int out_dim, bool compressed) {
    // Only the weights are quantised, with one min and range per input unit; the bias below stays
    // float in both forms.
    if (compressed)
        writeMinRangeBlock(out, weights, in_dim, out_dim);
    else
        out.array(weights);
    out.array(bias);
}

namespace {

// K x N (row = input position) to N x K (row = gate unit).
std::vector<float> transpose(const std::vector<float>& w, int K, int N) {
    // With K = 2 and N = 3, the values 1 2 3 4 5 6 become 1 4 2 5 3 6.
    std::vector<float> t(w.size());
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < N; ++j) t[static_cast<size_t>(j) * K + k] = w[static_cast<size_t>(k) * N + j];
    return t;
}

}  // namespace

void writeLstmProjection(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias,
                         const std::vector<float>& projection, int K, int c, bool compressed) {
    // The scale block keeps one scale per row, so the weights are turned to have a row per gate
    // unit. The float form keeps the input-major order.
    if (compressed)
        writeScaleBlock(out, transpose(weights, K, 4 * c), 4 * c, K);
    else
        out.array(weights);
    out.array(bias).array(projection);
}

void writeLstm(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias, int K, int c,
               bool compressed) {
    if (compressed) {
        // Unlike the projection form, the compressed plain LSTM quantises its bias too, as a
        // single row.
        writeScaleBlock(out, transpose(weights, K, 4 * c), 4 * c, K);
        writeMinRangeBlock(out, bias, 1, 4 * c);
    } else {
        out.array(weights).array(bias);
    }
}

std::string prosodyModelName(const ProsodyModelParts& parts) {
    return parts.compressed ? "emb_prosody" : "prosody";
}

std::vector<char> writeProsodyBlock(const ProsodyModelParts& parts) {
    // One generator feeds all layers in turn, so adding, removing or resizing a random() call
    // changes the weights drawn after it.
    std::mt19937 rng(parts.seed);
    // weight_scale must be above zero: it bounds the distribution on both sides and the embedding
    // call divides by it.
    std::uniform_real_distribution<float> uni(-parts.weight_scale, parts.weight_scale);
    auto random = [&](size_t n, float scale = 1.0f) {
        std::vector<float> v(n);
        for (float& x : v) x = uni(rng) * scale;
        return v;
    };
    ByteWriter out;
    std::string vocab, labels;
    // Vocabulary lines are "token row" while label lines are "class label", so the number changes
    // sides between the two texts.
    for (const auto& e : parts.vocab) vocab += e.first + " " + std::to_string(e.second) + "\n";
    for (const auto& e : parts.labels) labels += std::to_string(e.first) + " " + e.second + "\n";
    out.block32(vocab).block32(labels);
    // Embedding rows of unit scale, so that the tagger sees inputs of a realistic magnitude.
    writeFullyConnected(out, random(static_cast<size_t>(kProsodyVocabRows) * kProsodyEmbed, 1.0f / parts.weight_scale),
                        random(kProsodyEmbed), kProsodyVocabRows, kProsodyEmbed, parts.compressed);
    const int c = kProsodyCells, h = c / 2;
    for (int in : {kProsodyEmbed, 2 * h, kProsodyEmbed, 2 * h}) {
        // With h = 128, K is 256 for the embedding-sized inputs and 384 for those of 2 * h.
        const int K = in + h;
        writeLstmProjection(out, random(static_cast<size_t>(K) * 4 * c), random(4 * static_cast<size_t>(c)),
                            random(static_cast<size_t>(c) * h, 4.0f), K, c, parts.compressed);
    }
    // The two dense layers are written as floats even in a compressed model; the first takes 256
    // inputs, which equals 2 * h.
    writeFullyConnected(out, random(256 * 128, 2.0f), random(128), 256, 128, false);
    writeFullyConnected(out, random(128 * 8, 8.0f), random(8, 4.0f), 128, 8, false);
    if (parts.with_threshold) out.f32(parts.threshold);
    return out.take();
}

}  // namespace tts::tools
