/*
 * Builds a network buffer record by record. Each layer method writes a header and its data into
 * body_, and in_ carries the current layer width to the next call, so layers must be added in
 * network order. The compressed flag decides whether fully connected and LSTM data go through the
 * quantisers or are written as floats. Flag and record count are put in front only when appendTo
 * or bytes is called, once the count is known.
 */
#include "writers/network_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace tts::tools {

// Each row is scaled on its own. A row from 0 to 65535 has step 1, so 1000.4 gets code 1000.
Mode0Block quantise16(const std::vector<float>& values, int rows, int cols) {
    Mode0Block b;
    b.rows = rows;
    b.cols = cols;
    b.mins.resize(rows);
    b.steps.resize(rows);
    b.codes.resize(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r) {
        const float* v = values.data() + static_cast<size_t>(r) * cols;
        const float lo = cols ? *std::min_element(v, v + cols) : 0.0f;
        const float hi = cols ? *std::max_element(v, v + cols) : 0.0f;
        const float step = (hi - lo) / 65535.0f;
        b.mins[r] = lo;
        b.steps[r] = step;
        for (int c = 0; c < cols; ++c) {
            // A constant row has step 0; its codes are all 0 and decode to the row's min without a
            // division by zero.
            const float q = step > 0.0f ? std::round((v[c] - lo) / step) : 0.0f;
            b.codes[static_cast<size_t>(r) * cols + c] = static_cast<uint16_t>(std::clamp(q, 0.0f, 65535.0f));
        }
    }
    return b;
}

// Also transposes: the weight at [i][j] of the K x G input goes to row j, position i, so that the
// codes of one gate column lie together under one scale.
Mode1Block quantise8Columns(const std::vector<float>& weights, int K, int G) {
    Mode1Block b;
    b.rows = G;
    b.cols = K;
    b.scales.resize(G);
    b.codes.resize(static_cast<size_t>(G) * K);
    for (int j = 0; j < G; ++j) {
        // Starting at FLT_MIN keeps the scale above zero for an all-zero column, which is divided
        // by it below.
        float m = FLT_MIN;
        for (int i = 0; i < K; ++i) m = std::max(m, std::fabs(weights[static_cast<size_t>(i) * G + j]));
        const float s = static_cast<float>(static_cast<double>(m) * 0.007874015748031496);
        b.scales[j] = s;
        for (int i = 0; i < K; ++i) {
            float q = weights[static_cast<size_t>(i) * G + j] / s;
            q = std::clamp(q, -127.0f, 127.0f);
            // The cast drops the fraction: with a largest magnitude of 2.54 the scale is 0.02, and
            // 1.01 gives 50.5, stored as 50.
            b.codes[static_cast<size_t>(j) * K + i] = static_cast<int8_t>(static_cast<int>(q));
        }
    }
    return b;
}

void putMode0(ByteWriter& w, const Mode0Block& b) {
    w.array(b.mins).array(b.steps).array(b.codes);
}

void putMode1(ByteWriter& w, const Mode1Block& b) {
    w.array(b.scales);
    w.bytes(b.codes.data(), b.codes.size());
}

// Every record passes through here, which keeps count_ equal to the number of headers in body_.
void NetworkWriter::header(int32_t type, int32_t dim) {
    body_.i32(type).i32(dim);
    ++count_;
}

NetworkWriter& NetworkWriter::input(int dim) {
    header(-1, dim);
    in_ = dim;
    return *this;
}

NetworkWriter& NetworkWriter::fc(int type, int dim, const std::vector<float>& weights, const std::vector<float>& bias) {
    // Weights form one row per input unit, so in_ must still be the previous layer's width here;
    // the bias is a single row.
    if (compressed_) return fcBlocks(type, dim, quantise16(weights, in_, dim), quantise16(bias, 1, dim));
    header(type, dim);
    body_.array(weights).array(bias);
    in_ = dim;
    return *this;
}

NetworkWriter& NetworkWriter::fcBlocks(int type, int dim, const Mode0Block& weights, const Mode0Block& bias) {
    header(type, dim);
    putMode0(body_, weights);
    putMode0(body_, bias);
    in_ = dim;
    return *this;
}

// Writes floats whatever the compressed flag says.
NetworkWriter& NetworkWriter::fcSigmoid(int dim, const std::vector<float>& weights, const std::vector<float>& bias) {
    header(6, dim);
    body_.array(weights).array(bias);
    in_ = dim;
    return *this;
}

NetworkWriter& NetworkWriter::relu() {
    header(7, in_);
    return *this;
}

NetworkWriter& NetworkWriter::addNoise(int dim) {
    header(2, dim);
    in_ = dim;
    return *this;
}

// A negative dim means the current width and leaves it unchanged; otherwise dim goes into the
// header and becomes the new width.
NetworkWriter& NetworkWriter::vector(int type, const std::vector<float>& values, int dim) {
    header(type, dim < 0 ? in_ : dim);
    // Three zero floats follow for each value: 10 values take 40 bytes, then 120 zero bytes.
    body_.array(values).zeros(values.size() * 12);
    if (dim >= 0) in_ = dim;
    return *this;
}

void NetworkWriter::lstmData(const LstmWeights& l, int in) {
    // Each gate column has a weight for every input and every hidden unit: 3 inputs and 2 hidden
    // units give K = 5 and G = 8.
    const int K = in + l.hidden, G = 4 * l.hidden;
    if (compressed_) {
        // Ready-made blocks count only in compressed form; the uncompressed branch writes the
        // float vectors even when hasBlocks is set.
        if (l.hasBlocks) {
            putMode1(body_, l.weightBlock);
            putMode0(body_, l.biasBlock);
        } else {
            putMode1(body_, quantise8Columns(l.weights, K, G));
            putMode0(body_, quantise16(l.bias, 1, G));
        }
    } else {
        body_.array(l.weights).array(l.bias);
    }
}

NetworkWriter& NetworkWriter::lstm(const LstmWeights& l) {
    header(1, l.hidden);
    // The data is sized by the incoming width, so in_ may change only after this call.
    lstmData(l, in_);
    in_ = l.hidden;
    return *this;
}

NetworkWriter& NetworkWriter::zoneoutLstm(float rate, const LstmWeights& l) {
    header(10, l.hidden);
    body_.f32(rate);
    lstmData(l, in_);
    in_ = l.hidden;
    return *this;
}

NetworkWriter& NetworkWriter::lstmSvd(int hidden, const std::vector<float>& bias) {
    header(8, hidden);
    body_.f32(0.0f).array(bias);
    in_ = hidden;
    return *this;
}

namespace {
// Advances the caller's width through the reference as it goes, so each sub-LSTM takes its
// predecessor's hidden size as input.
void stack(ByteWriter& body, const std::vector<LstmWeights>& subs, int& in,
           const std::function<void(const LstmWeights&, int)>& data) {
    body.i32(static_cast<int32_t>(subs.size()));
    for (size_t k = 0; k < subs.size(); ++k) {
        // The last hidden size is already the record's dim. Sizes 64 and 32 give dim 32, count 2,
        // then 64, the first data and the second data.
        if (k + 1 < subs.size()) body.i32(subs[k].hidden);
        data(subs[k], in);
        in = subs[k].hidden;
    }
}
}  // namespace

NetworkWriter& NetworkWriter::multiLstm(const std::vector<LstmWeights>& subs) {
    header(9, subs.empty() ? in_ : subs.back().hidden);
    stack(body_, subs, in_, [this](const LstmWeights& l, int in) { lstmData(l, in); });
    return *this;
}

NetworkWriter& NetworkWriter::zoneoutMultiLstm(float rate, const std::vector<LstmWeights>& subs) {
    header(11, subs.empty() ? in_ : subs.back().hidden);
    body_.f32(rate);
    stack(body_, subs, in_, [this](const LstmWeights& l, int in) { lstmData(l, in); });
    return *this;
}

// Neither checks the data nor changes the current width, so a layer added afterwards still uses
// the width from before.
NetworkWriter& NetworkWriter::raw(int32_t type, int32_t dim, const std::string& data) {
    header(type, dim);
    body_.bytes(data);
    return *this;
}

void NetworkWriter::appendTo(ByteWriter& w) const {
    w.put(compressed_).i32(count_);
    w.bytes(body_.data().data(), body_.size());
}

std::vector<char> NetworkWriter::bytes() const {
    ByteWriter w;
    appendTo(w);
    return w.take();
}

}  // namespace tts::tools
