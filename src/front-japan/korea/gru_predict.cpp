#include "front-japan/korea/gru_predict.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace Krfront {

namespace {

constexpr int kIn = GruModel::kInputWidth;
constexpr int kDense = GruModel::kDenseWidth;
constexpr int kHidden = GruModel::kHiddenWidth;
constexpr int kClasses = GruModel::kClasses;

// out[j] = sum over k ascending of x[k] * w[k * Cols + j], terms with a zero factor skipped.
//
// The sum starts at +0 and so is never -0; adding a product that is +0 or -0 therefore leaves it
// unchanged whenever both factors are finite. With finite weights (`finite`) and a finite x[k] the
// zero weights need no test and the inner loop runs without branches; otherwise each weight is tested.
template <int Cols>
void product(const float* x, int rows, const float* w, bool finite, float* out) {
  float acc[Cols] = {};  // local, so that the inner loop needs no alias checks
  for (int k = 0; k < rows; ++k) {
    const float xk = x[k];
    if (xk == 0.0f) continue;
    const float* wk = w + static_cast<std::size_t>(k) * Cols;
    if (finite && std::isfinite(xk)) {
      for (int j = 0; j < Cols; ++j) acc[j] += xk * wk[j];
    } else {
      for (int j = 0; j < Cols; ++j)
        if (wk[j] != 0.0f) acc[j] += xk * wk[j];
    }
  }
  for (int j = 0; j < Cols; ++j) out[j] = acc[j];
}

// The 32-column form (the gates), with its 32 sums held in eight 4-lane registers while k runs. Each
// lane does exactly the scalar operations in the same order.
typedef float Lanes __attribute__((vector_size(16)));

Lanes load_lanes(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <>
void product<32>(const float* x, int rows, const float* w, bool finite, float* out) {
  Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
  for (int k = 0; k < rows; ++k) {
    const float xk = x[k];
    if (xk == 0.0f) continue;
    const float* wk = w + static_cast<std::size_t>(k) * 32;
    if (finite && std::isfinite(xk)) {
      s0 += xk * load_lanes(wk);
      s1 += xk * load_lanes(wk + 4);
      s2 += xk * load_lanes(wk + 8);
      s3 += xk * load_lanes(wk + 12);
      s4 += xk * load_lanes(wk + 16);
      s5 += xk * load_lanes(wk + 20);
      s6 += xk * load_lanes(wk + 24);
      s7 += xk * load_lanes(wk + 28);
    } else {
      Lanes* lanes[8] = {&s0, &s1, &s2, &s3, &s4, &s5, &s6, &s7};
      for (int j = 0; j < 32; ++j)
        if (wk[j] != 0.0f) (*lanes[j / 4])[j % 4] += xk * wk[j];
    }
  }
  const Lanes all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  std::memcpy(out, all, sizeof all);
}

float hardsig(float x) {
  if (x < -2.5f) return 0.0f;
  if (x > 2.5f) return 1.0f;
  return static_cast<float>(0.2 * static_cast<double>(x) + 0.5);
}

bool well_formed(const SparseRow& row) {
  if (row.columns.size() != row.values.size()) return false;
  int last = -1;
  for (const int c : row.columns) {
    if (c <= last || c >= kIn) return false;
    last = c;
  }
  return true;
}

}  // namespace

GruStepper::GruStepper(const GruModel& model)
    : model_(model), h_(kHidden, 0.0f), a_(kDense), u_(3 * kHidden), r_(kHidden), c_(kHidden), rh_(kHidden) {}

void GruStepper::reset() { h_.assign(kHidden, 0.0f); }

bool GruStepper::step(const SparseRow& row, std::array<float, GruModel::kClasses>& outputs) {
  if (!well_formed(row) || model_.block.size() != GruModel::kFloats) return false;

  // Input layer over the non-zero columns only.
  const bool finite = model_.all_finite;
  const float* E = model_.at(GruModel::kInputWeights);
  float acc[kDense] = {};
  for (std::size_t n = 0; n < row.columns.size(); ++n) {
    const float xk = row.values[n];
    if (xk == 0.0f) continue;
    const float* ek = E + static_cast<std::size_t>(row.columns[n]) * kDense;
    if (finite && std::isfinite(xk)) {
      for (int j = 0; j < kDense; ++j) acc[j] += xk * ek[j];
    } else {
      for (int j = 0; j < kDense; ++j)
        if (ek[j] != 0.0f) acc[j] += xk * ek[j];
    }
  }
  float* a = a_.data();
  const float* bE = model_.at(GruModel::kInputBias);
  for (int j = 0; j < kDense; ++j) a[j] = acc[j] + bE[j];

  // Gate inputs: update, reset, candidate.
  float* gate_in = u_.data();
  const std::size_t in_weights[3] = {GruModel::kUpdateInput, GruModel::kResetInput, GruModel::kCandidateInput};
  const std::size_t biases[3] = {GruModel::kUpdateBias, GruModel::kResetBias, GruModel::kCandidateBias};
  for (int g = 0; g < 3; ++g) {
    float* out = gate_in + g * kHidden;
    product<kHidden>(a, kDense, model_.at(in_weights[g]), finite, out);
    const float* b = model_.at(biases[g]);
    for (int j = 0; j < kHidden; ++j) out[j] += b[j];
  }

  // Recurrence from the previous state.
  float z[kHidden], r[kHidden], rec[kHidden];
  product<kHidden>(h_.data(), kHidden, model_.at(GruModel::kUpdateRecurrent), finite, rec);
  for (int j = 0; j < kHidden; ++j) z[j] = hardsig(rec[j] + gate_in[j]);
  product<kHidden>(h_.data(), kHidden, model_.at(GruModel::kResetRecurrent), finite, rec);
  for (int j = 0; j < kHidden; ++j) r[j] = hardsig(rec[j] + gate_in[kHidden + j]);
  for (int j = 0; j < kHidden; ++j) rh_[j] = r[j] * h_[j];
  product<kHidden>(rh_.data(), kHidden, model_.at(GruModel::kCandidateRecurrent), finite, rec);
  for (int j = 0; j < kHidden; ++j) c_[j] = std::tanh(rec[j] + gate_in[2 * kHidden + j]);
  for (int j = 0; j < kHidden; ++j) {
    const float keep_out = static_cast<float>(1.0 - static_cast<double>(z[j]));
    const float fresh = static_cast<float>(static_cast<double>(keep_out) * static_cast<double>(c_[j]));
    h_[j] = fresh + z[j] * h_[j];
  }

  // Output layer.
  product<kClasses>(h_.data(), kHidden, model_.at(GruModel::kOutputWeights), finite, outputs.data());
  const float* bo = model_.at(GruModel::kOutputBias);
  for (int j = 0; j < kClasses; ++j) outputs[static_cast<std::size_t>(j)] += bo[j];
  return true;
}

int gru_class(const std::array<float, GruModel::kClasses>& outputs) {
  float best = -99999.0f;
  int cls = -1;
  for (int j = 0; j < kClasses; ++j) {
    if (best <= outputs[static_cast<std::size_t>(j)]) {
      cls = j;
      best = outputs[static_cast<std::size_t>(j)];
    }
  }
  return cls;
}

std::vector<float> gru_predict(const GruModel& model, const float* input, int rows, int cols) {
  if (cols != kIn || rows < 1 || !input) return {};
  std::vector<float> result(static_cast<std::size_t>(rows) * kClasses, 0.0f);
  GruStepper stepper(model);
  SparseRow row;
  std::array<float, kClasses> outputs{};
  for (int t = 0; t < rows; ++t) {
    row.columns.clear();
    row.values.clear();
    const float* x = input + static_cast<std::size_t>(t) * kIn;
    for (int k = 0; k < kIn; ++k) {
      if (x[k] == 0.0f) continue;
      row.columns.push_back(k);
      row.values.push_back(x[k]);
    }
    if (!stepper.step(row, outputs)) return {};
    const int cls = gru_class(outputs);
    if (cls >= 0) result[static_cast<std::size_t>(t) * kClasses + static_cast<std::size_t>(cls)] = 1.0f;
  }
  return result;
}

}  // namespace Krfront
