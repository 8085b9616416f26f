// Running the break predictor's network over feature rows.
//
// Sums are single precision in ascending index order, skipping every term with a factor exactly 0, so a
// sparse row gives bit for bit the sums of its dense form. The recurrence runs forward, one row at a
// time: GruStepper keeps only the state, so memory does not grow with the text.
#pragma once

#include <array>
#include <vector>

#include "front-japan/korea/gru_features.h"
#include "front-japan/korea/gru_model.h"

namespace Krfront {

class GruStepper {
 public:
  // The model must outlive the stepper.
  explicit GruStepper(const GruModel& model);

  // Feeds the next row and returns its five outputs. A row with a column outside 0..871 (or not
  // ascending, or with columns and values of different lengths) is refused: false, state unchanged.
  bool step(const SparseRow& row, std::array<float, GruModel::kClasses>& outputs);

  // Starts again from the zero state.
  void reset();

 private:
  const GruModel& model_;
  std::vector<float> h_;  // state after the last row
  std::vector<float> a_, u_, r_, c_, rh_;
};

// The class of one output row: the highest output, a tie going to the later class; -1 when no output
// reaches -99999 (NaN outputs never do).
int gru_class(const std::array<float, GruModel::kClasses>& outputs);

// The dense entry: rows x cols floats, row-major. Returns rows x 5 floats, each row one-hot at its class
// (all zero for class -1). Returns an empty vector when cols is not 872 (no prediction) or rows < 1.
std::vector<float> gru_predict(const GruModel& model, const float* input, int rows, int cols);

}  // namespace Krfront
