/*
 * Loads the weights of a gated recurrent layer and runs the layer over a whole sequence. The
 * constructor takes the size from serializedBytes, then fills the four parameter arrays in stored
 * order, or leaves them all empty. Each call starts from a zero state and writes no member, so the
 * arrays are its whole input besides the sequence.
 */
#include "front/cws/gru_cell.h"

#include <cmath>
#include <limits>

namespace core_rnn_cell {

float sigmoid(float x) {
    const float e = std::exp(-x);
    return static_cast<float>(1.0 / (1.0 + static_cast<double>(e)));
}

size_t GRUCell::serializedBytes(int hidden, int input) {
    if (hidden <= 0 || input <= 0) return 0;
    const unsigned long long h = static_cast<unsigned>(hidden), i = static_cast<unsigned>(input);
    // The kernels hold 2H(I+H) and H(I+H) values, the biases 2H and H. For H = 2 and I = 3 that is
    // 36 floats, hence 144 bytes.
    const unsigned long long floats = 3 * h * (i + h) + 3 * h;
    if (floats > std::numeric_limits<size_t>::max() / 4) return 0;
    return static_cast<size_t>(floats * 4);
}

namespace {

bool readRowMajor(tts::Cursor& c, Matrix& m, Eigen::Index rows, Eigen::Index cols) {
    // The matrix stores its columns contiguously while the stream holds rows, so values are placed
    // one by one instead of copied as a block.
    m.resize(rows, cols);
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index k = 0; k < cols; ++k) m(r, k) = c.f32();
    return c.ok();
}

bool readVector(tts::Cursor& c, Vector& v, Eigen::Index n) {
    v.resize(n);
    for (Eigen::Index k = 0; k < n; ++k) v(k) = c.f32();
    return c.ok();
}

}  // namespace

GRUCell::GRUCell(tts::Cursor& cursor, int hidden, int input) {
    const size_t bytes = serializedBytes(hidden, input);
    // Checked before the matrices are sized, so a damaged header cannot ask for storage that the
    // data does not back.
    if (bytes == 0 || !cursor.need(bytes)) {
        cursor.fail();
        return;
    }
    const Eigen::Index H = hidden, I = input;
    if (!readRowMajor(cursor, gate_kernel, I + H, 2 * H) || !readVector(cursor, gate_bias, 2 * H) ||
        !readRowMajor(cursor, candidate_kernel, I + H, H) || !readVector(cursor, candidate_bias, H)) {
        gate_kernel.resize(0, 0);
        candidate_kernel.resize(0, 0);
        gate_bias.resize(0);
        candidate_bias.resize(0);
    }
}

Matrix GRUCell::call(Matrix inputs) const {
    const Eigen::Index H = candidate_bias.size();
    const Eigen::Index I = gate_kernel.rows() - H;
    const Eigen::Index T = inputs.rows();
    Matrix out(T, H);
    if (T == 0 || H == 0 || inputs.cols() != I) {
        out.setZero();
        return out;
    }
    // Column t of these holds step t: the input halves of both products for every step at once, with
    // the biases; the state halves are added per step. Working on columns keeps every access contiguous.
    Matrix inGate = gate_kernel.topRows(I).transpose() * inputs.transpose();
    inGate.colwise() += gate_bias;
    Matrix inCand = candidate_kernel.topRows(I).transpose() * inputs.transpose();
    inCand.colwise() += candidate_bias;
    const Matrix gateState = gate_kernel.bottomRows(H).transpose();       // 2H x H
    const Matrix candState = candidate_kernel.bottomRows(H).transpose();  // H x H

    Matrix states(H, T);
    Vector h = Vector::Zero(H);
    Vector g(2 * H), c(H), rh(H);
    for (Eigen::Index t = 0; t < T; ++t) {
        g = inGate.col(t);
        g.noalias() += gateState * h;
        // The gates' logistic as sigmoid() computes it, with the single-precision exponential vectorised.
        g = (-g.array()).exp().matrix();
        for (Eigen::Index j = 0; j < 2 * H; ++j) g(j) = static_cast<float>(1.0 / (1.0 + static_cast<double>(g(j))));
        rh = g.head(H).cwiseProduct(h);
        c = inCand.col(t);
        c.noalias() += candState * rh;
        c = c.array().tanh().matrix();
        // u is an expression over g, not a copy, so g must stay untouched until h is updated. With
        // u = 0.75, old state 0.4 and candidate -0.2 the new state is 0.3 - 0.05 = 0.25.
        const auto u = g.tail(H).array();
        h = (u * h.array() + (1.0f - u) * c.array()).matrix();
        states.col(t) = h;
    }
    out = states.transpose();
    return out;
}

}  // namespace core_rnn_cell
