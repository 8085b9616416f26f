/*
 * Turns syllable tokens and their tags into sparse input rows for the break predictor. The
 * constructor walks the tokens once to record word numbers, places and word lengths, and the row
 * builder combines these with the vocabulary indices. Zeros are left out, and the dense form
 * restores them.
 */
#include "front-japan/korea/gru_features.h"

#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/gru_vocab.h"

namespace Krfront {

namespace {

constexpr int kCharColumn = 0;     // 0..822, 823 for none
constexpr int kTagColumn = 824;    // 824..864, 865 for none
constexpr int kWordLength = 866;

// a / b in double, stored as float; 1 when the unit has fewer than two members.
float ratio(int a, int b) { return b < 1 ? 1.0f : static_cast<float>(static_cast<double>(a) / static_cast<double>(b)); }

// Appends without sorting, so callers must go through the columns in ascending order.
void put(SparseRow& row, int column, float value) {
  if (value == 0.0f) return;
  row.columns.push_back(column);
  row.values.push_back(value);
}

}  // namespace

// Tokens "a", "b ", "c" give word indices 0, 0, 1, places 0, 1, 0 and word lengths 2, 1. An empty
// token ends a word only when it is last.
FeatureRows::FeatureRows(const std::vector<std::string>& tokens, const std::vector<std::string>& tags)
    : tokens_(tokens), tags_(tags) {
  const std::size_t n = tokens.size();
  word_.resize(n);
  place_.resize(n);
  int word = 0;
  int place = 0;
  for (std::size_t i = 0; i < n; ++i) {
    word_[i] = word;
    place_[i] = place++;
    const bool ends = i + 1 == n || (!tokens[i].empty() && tokens[i].back() == ' ');
    if (ends) {
      word_len_.push_back(place);
      ++word;
      place = 0;
    }
  }
}

SparseRow FeatureRows::row(std::size_t i) const {
  SparseRow row;
  if (i >= tokens_.size()) return row;
  // Eight is the most a row can hold: character, tag, length, four ratios and the final flag.
  row.columns.reserve(8);
  row.values.reserve(8);
  const std::string& token = tokens_[i];
  static const std::string kNoTag;
  const std::string& tag = i < tags_.size() ? tags_[i] : kNoTag;
  put(row, kCharColumn + static_cast<int>(korchar_index(token)), 1.0f);
  put(row, kTagColumn + static_cast<int>(korpos_index(tag)), 1.0f);
  const int length = word_len_[static_cast<std::size_t>(word_[i])];
  const int place = place_[i];
  const int words = static_cast<int>(word_len_.size());
  const int word = word_[i];
  put(row, kWordLength, static_cast<float>(length));
  // In a word of three tokens the middle one gets 0.5 and 0.5. The first gets 0 and 1, and its 0
  // is not stored.
  put(row, kWordLength + 1, ratio(place, length - 1));
  put(row, kWordLength + 2, ratio(length - 1 - place, length - 1));
  put(row, kWordLength + 3, ratio(word, words - 1));
  put(row, kWordLength + 4, ratio(words - 1 - word, words - 1));
  const bool comma_or_last = token.find(',') != std::string::npos || i + 1 == tokens_.size();
  put(row, kWordLength + 5, comma_or_last ? 1.0f : 0.0f);
  return row;
}

// Columns outside the input width are ignored, as are entries without a partner in the other list.
std::vector<float> dense_row(const SparseRow& row) {
  std::vector<float> dense(GruModel::kInputWidth, 0.0f);
  for (std::size_t k = 0; k < row.columns.size() && k < row.values.size(); ++k)
    if (row.columns[k] >= 0 && row.columns[k] < GruModel::kInputWidth)
      dense[static_cast<std::size_t>(row.columns[k])] = row.values[k];
  return dense;
}

}  // namespace Krfront
