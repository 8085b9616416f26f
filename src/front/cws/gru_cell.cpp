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
    const unsigned long long floats = 3 * h * (i + h) + 3 * h;
    if (floats > std::numeric_limits<size_t>::max() / 4) return 0;
    return static_cast<size_t>(floats * 4);
}

namespace {

bool readRowMajor(tts::Cursor& c, Matrix& m, Eigen::Index rows, Eigen::Index cols) {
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
    // The input halves of both products for every step at once; the state halves per step.
    Matrix inGate = inputs * gate_kernel.topRows(I);
    inGate.rowwise() += gate_bias.transpose();
    Matrix inCand = inputs * candidate_kernel.topRows(I);
    inCand.rowwise() += candidate_bias.transpose();
    const auto gateState = gate_kernel.bottomRows(H);
    const auto candState = candidate_kernel.bottomRows(H);

    Eigen::RowVectorXf h = Eigen::RowVectorXf::Zero(H);
    Eigen::RowVectorXf g(2 * H), c(H);
    for (Eigen::Index t = 0; t < T; ++t) {
        g.noalias() = inGate.row(t) + h * gateState;
        for (Eigen::Index j = 0; j < 2 * H; ++j) g(j) = sigmoid(g(j));
        const auto r = g.head(H);
        const auto u = g.tail(H);
        c.noalias() = inCand.row(t) + (r.array() * h.array()).matrix() * candState;
        c = c.array().tanh().matrix();
        h = (u.array() * h.array() + (1.0f - u.array()) * c.array()).matrix();
        out.row(t) = h;
    }
    return out;
}

}  // namespace core_rnn_cell
