// Feature rows of the break predictor, one per syllable token, in sparse form: the non-zero columns in
// ascending order with their values (a dense row is 872 floats, almost all zero).
//
// Columns: 0-822 the first KORCHAR syllable found in the token (823: none); 824-864 the first KORPOS tag
// found in the token's tag (865: none); 866 L, the number of tokens of the token's word; 867 p / (L - 1)
// and 868 (L - 1 - p) / (L - 1) with p the token's place in its word (both 1 when L < 2); 869 w / (W - 1)
// and 870 (W - 1 - w) / (W - 1) with w the word's index and W the number of words (both 1 when W < 2);
// 871 1 when the token holds a comma or is the last token. A word ends at a token whose last character
// is a blank and at the last token.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Krfront {

struct SparseRow {
  std::vector<int> columns;   // ascending, each below 872
  std::vector<float> values;  // none is 0
};

// Word positions of every token, computed in one pass; row(i) then builds token i's row. The tokens
// and tags are referred to, not copied: they must outlive the FeatureRows.
class FeatureRows {
 public:
  FeatureRows(const std::vector<std::string>& tokens, const std::vector<std::string>& tags);

  std::size_t size() const { return tokens_.size(); }
  SparseRow row(std::size_t i) const;

 private:
  const std::vector<std::string>& tokens_;
  const std::vector<std::string>& tags_;
  std::vector<int> word_;      // word index per token
  std::vector<int> place_;     // place in the word per token
  std::vector<int> word_len_;  // tokens per word
};

// The dense form of a row (872 floats).
std::vector<float> dense_row(const SparseRow& row);

}  // namespace Krfront
