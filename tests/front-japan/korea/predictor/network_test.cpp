// The model part reader and the network: round trip through the writer, the NumPy reference, sparse
// rows against the dense sums, forced classes and the hand-set weights.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "front-japan/korea/gru_features.h"
#include "front-japan/korea/gru_predict.h"
#include "front-japan/korea/src/image_set.h"
#include "gru_fixture.h"

namespace {

using Krfront::GruModel;
using Krfront::GruStepper;
using Krfront::SparseRow;
using krgru_test::model_of;
namespace tools = tts::tools;
using Outputs = std::array<float, GruModel::kClasses>;

// The arrays are 872×128 + 128 floats for the input layer, 3×128×32 for the gate inputs, 3×32×32
// recurrent, 3×32 biases and 32×5 + 5 for the output. That makes 127,365 floats of 4 bytes, hence
// 509,460.
TEST(KrgruModel, PartRoundTripsThroughTheWriterAtTheTableOffsets) {
  const tools::GruWeights w = tools::seeded_gru_weights(7);
  const std::vector<char> part = tools::write_gru_model(w);
  ASSERT_EQ(part.size(), 509460u);
  // Read from an odd address and with bytes after the part: the part is read whatever its alignment
  // and nothing after its 509,460 bytes matters.
  std::vector<char> shifted(part.size() + 9, '\x7f');
  std::memcpy(shifted.data() + 1, part.data(), part.size());
  std::string error;
  const auto model = Krfront::gru_init(shifted.data() + 1, part.size() + 8, &error);
  ASSERT_TRUE(model) << error;
  struct Array {
    std::size_t offset;
    const std::vector<float>* values;
  };
  const Array arrays[] = {
      {GruModel::kInputWeights, &w.input_weights},     {GruModel::kInputBias, &w.input_bias},
      {GruModel::kUpdateInput, &w.update_input},       {GruModel::kResetInput, &w.reset_input},
      {GruModel::kCandidateInput, &w.candidate_input}, {GruModel::kUpdateRecurrent, &w.update_recurrent},
      {GruModel::kResetRecurrent, &w.reset_recurrent}, {GruModel::kCandidateRecurrent, &w.candidate_recurrent},
      {GruModel::kUpdateBias, &w.update_bias},         {GruModel::kResetBias, &w.reset_bias},
      {GruModel::kCandidateBias, &w.candidate_bias},   {GruModel::kOutputWeights, &w.output_weights},
      {GruModel::kOutputBias, &w.output_bias},
  };
  // Offsets count floats, not bytes, and the arrays lie end to end in the order listed: the input
  // bias must start at 872 × 128 = 111,616 and the update weights at 111,744. The list has to keep
  // that order, since each expected offset is the sum of the sizes before it.
  std::size_t expected_offset = 0;
  for (const Array& a : arrays) {
    EXPECT_EQ(a.offset, expected_offset);
    expected_offset += a.values->size();
    EXPECT_EQ(0, std::memcmp(model->at(a.offset), a.values->data(), a.values->size() * sizeof(float)))
        << "array at " << a.offset;
  }
  EXPECT_EQ(expected_offset, GruModel::kFloats);
}

// One byte too few is enough for a refusal, and the message has to name the size that was passed
// in.
TEST(KrgruModel, ShortOrMissingPartIsRefused) {
  const std::vector<char> part = tools::write_gru_model(tools::zero_gru_weights());
  std::string error;
  EXPECT_FALSE(Krfront::gru_init(part.data(), part.size() - 1, &error));
  EXPECT_NE(error.find("509459"), std::string::npos) << error;
  // Emptied so that the message checked next can only come from the call with null data.
  error.clear();
  EXPECT_FALSE(Krfront::gru_init(nullptr, part.size(), &error));
  EXPECT_FALSE(error.empty());
  // The error pointer is optional, so a refusal without one must still just return no model.
  EXPECT_FALSE(Krfront::gru_init(part.data(), 0, nullptr));
  // A wrongly sized array makes no part.
  tools::GruWeights bad = tools::zero_gru_weights();
  // Leaves four output biases instead of five; the writer reports the mismatch by returning an
  // empty part.
  bad.output_bias.pop_back();
  EXPECT_TRUE(tools::write_gru_model(bad).empty());
}

// The model is compared by address, so gru_model_of has to hand out the very object the set was
// built with and not an equal copy. A null set and a set built without a model both give a null
// model.
TEST(KrgruModel, ModelTravelsWithTheImageSet) {
  const auto model = model_of(tools::zero_gru_weights());
  auto set = std::make_shared<const KrMeCab::ImageSet>(KrMeCab::DictionaryImages{}, nullptr, model);
  const auto got = Krfront::gru_model_of(set);
  EXPECT_EQ(got.get(), model.get());
  const std::weak_ptr<const GruModel> watch = model;
  set.reset();
  EXPECT_FALSE(watch.expired());  // the caller's snapshot still holds it
  EXPECT_FALSE(Krfront::gru_model_of(nullptr));
  EXPECT_FALSE(Krfront::gru_model_of(std::make_shared<const KrMeCab::ImageSet>(KrMeCab::DictionaryImages{},
                                                                                nullptr, nullptr)));
}

// The golden file of gru_reference.py: per seed, rows and the outputs of a float64 run.
struct GoldenRow {
  SparseRow row;
  Outputs expected;
};
// A "seed N" line opens a new set, and each line after it is one row: column:value words, a "|",
// then the five expected outputs. Blank lines and lines starting with # are skipped. A file that
// cannot be opened gives an empty list, which the caller's count of sets catches.
std::vector<std::pair<std::uint32_t, std::vector<GoldenRow>>> read_golden() {
  std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/front-japan/korea/predictor/gru_reference.golden");
  std::vector<std::pair<std::uint32_t, std::vector<GoldenRow>>> sets;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("seed ", 0) == 0) {
      sets.emplace_back(static_cast<std::uint32_t>(std::stoul(line.substr(5))), std::vector<GoldenRow>{});
      continue;
    }
    // A row before the first seed line has no set to go into; reading stops and the list stays
    // empty.
    if (sets.empty()) break;
    GoldenRow g;
    std::istringstream words(line);
    std::string word;
    // The loop also consumes the "|", so the next word read is the first output.
    while (words >> word && word != "|") {
      const std::size_t colon = word.find(':');
      // For a word such as 866:0.5 the colon is at 3, giving column 866 and value 0.5.
      g.row.columns.push_back(std::stoi(word.substr(0, colon)));
      g.row.values.push_back(std::strtof(word.c_str() + colon + 1, nullptr));
    }
    for (float& y : g.expected) {
      words >> word;
      y = static_cast<float>(std::strtod(word.c_str(), nullptr));
    }
    sets.back().second.push_back(g);
  }
  return sets;
}

// The rows of one seed form a single sequence: the stepper keeps its state from row to row, so
// they must be fed in file order, and each seed needs a stepper of its own. The reference was
// computed in float64, so outputs are compared within 1e-5 and not bit for bit.
TEST(KrgruNetwork, OutputsOfSeededWeightsMatchTheDoubleReference) {
  const auto sets = read_golden();
  ASSERT_EQ(sets.size(), 2u) << "gru_reference.golden missing or malformed";
  for (const auto& [seed, rows] : sets) {
    ASSERT_EQ(rows.size(), 40u);
    const auto model = model_of(tools::seeded_gru_weights(seed));
    GruStepper stepper(*model);
    Outputs y{};
    double worst = 0;
    for (std::size_t t = 0; t < rows.size(); ++t) {
      ASSERT_TRUE(stepper.step(rows[t].row, y)) << t;
      for (std::size_t j = 0; j < y.size(); ++j) {
        EXPECT_NEAR(y[j], rows[t].expected[j], 1e-5) << "seed " << seed << " row " << t << " class " << j;
        worst = std::max(worst, std::fabs(static_cast<double>(y[j]) - rows[t].expected[j]));
      }
    }
    // The largest difference goes into the test report only and decides nothing. The seed is part
    // of the key because a second property of the same name would replace the first.
    char worst_text[32];
    std::snprintf(worst_text, sizeof worst_text, "%.3g", worst);
    RecordProperty("worst_difference_seed_" + std::to_string(seed), worst_text);
  }
}

// The network as written for dense rows: every one of the 872 columns visited in order, zero terms
// skipped; the sparse stepper must give the same bits.
Outputs dense_reference(const GruModel& m, const std::vector<std::vector<float>>& rows, std::size_t upto) {
  // The state starts at zero and rows 0 to upto are replayed on each call, so the result depends
  // on nothing kept between calls and y ends as the output for row upto.
  std::vector<float> h(32, 0.0f);
  Outputs y{};
  // Sums column j of a row-major matrix with k ascending. Float addition is not associative, so
  // another order could change the last bits. Skipping zero factors matters too: 0 times infinity
  // would be NaN and spoil the whole sum.
  auto mul = [](const float* x, int n, const float* w, int cols, int j) {
    float s = 0.0f;
    for (int k = 0; k < n; ++k)
      if (x[k] != 0.0f && w[k * cols + j] != 0.0f) s += x[k] * w[k * cols + j];
    return s;
  };
  // The linear part is worked out in double and rounded to float once; doing it in float could
  // differ in the last bit. An input of 1 gives 0.7, and exactly 2.5 still takes the linear
  // branch, which reaches 1 there.
  auto hardsig = [](float x) {
    return x < -2.5f ? 0.0f : x > 2.5f ? 1.0f : static_cast<float>(0.2 * static_cast<double>(x) + 0.5);
  };
  for (std::size_t t = 0; t <= upto; ++t) {
    float a[128], z[32], r[32], c[32], rh[32];
    for (int j = 0; j < 128; ++j) a[j] = mul(rows[t].data(), 872, m.at(GruModel::kInputWeights), 128, j) + m.at(GruModel::kInputBias)[j];
    for (int j = 0; j < 32; ++j) {
      // The bias joins the input sum first and the recurrent sum is added to that afterwards. The
      // grouping decides the rounding, so the stepper has to add in the same order.
      const float u = mul(a, 128, m.at(GruModel::kUpdateInput), 32, j) + m.at(GruModel::kUpdateBias)[j];
      const float rr = mul(a, 128, m.at(GruModel::kResetInput), 32, j) + m.at(GruModel::kResetBias)[j];
      z[j] = hardsig(mul(h.data(), 32, m.at(GruModel::kUpdateRecurrent), 32, j) + u);
      r[j] = hardsig(mul(h.data(), 32, m.at(GruModel::kResetRecurrent), 32, j) + rr);
    }
    // The reset gate scales the old state before the candidate's recurrent sum, so h must still be
    // unchanged here.
    for (int j = 0; j < 32; ++j) rh[j] = r[j] * h[static_cast<std::size_t>(j)];
    for (int j = 0; j < 32; ++j) {
      const float cc = mul(a, 128, m.at(GruModel::kCandidateInput), 32, j) + m.at(GruModel::kCandidateBias)[j];
      c[j] = std::tanh(mul(rh, 32, m.at(GruModel::kCandidateRecurrent), 32, j) + cc);
    }
    // The state is overwritten only now, when both gates and the candidate are complete, because
    // their sums read all 32 old values. With z = 1 a unit keeps its old value, with z = 0 it
    // takes the candidate.
    for (int j = 0; j < 32; ++j) {
      const float one_minus = static_cast<float>(1.0 - static_cast<double>(z[j]));
      h[static_cast<std::size_t>(j)] =
          static_cast<float>(static_cast<double>(one_minus) * static_cast<double>(c[j])) + z[j] * h[static_cast<std::size_t>(j)];
    }
    // The outputs are plain linear scores without a softmax; gru_class only compares them.
    for (int j = 0; j < 5; ++j) y[static_cast<std::size_t>(j)] = mul(h.data(), 32, m.at(GruModel::kOutputWeights), 5, j) + m.at(GruModel::kOutputBias)[j];
  }
  return y;
}

// Runs one sentence through the stepper, through dense_reference and through gru_predict with the
// same weights. The tokens mix blanks, a comma, a Latin word and a full stop, so the rows set
// varied columns.
void expect_sparse_equals_dense(const tools::GruWeights& w) {
  const auto model = model_of(w);
  const std::vector<std::string> tokens = {"오", "늘 ", "날", "씨", "가 ", "좋", "다,", "Seoul ", "이", "에", "요."};
  const std::vector<std::string> tags = {"NNG", "NNG", "NNG", "NNG", "JKS", "VA", "EF", "SL", "VCP", "EF", "EF"};
  const Krfront::FeatureRows rows(tokens, tags);
  std::vector<std::vector<float>> dense;
  GruStepper stepper(*model);
  std::vector<float> flat;
  std::vector<int> classes;
  for (std::size_t t = 0; t < rows.size(); ++t) {
    const SparseRow row = rows.row(t);
    // Keeps every row so far, since dense_reference starts again from the first token each time.
    dense.push_back(Krfront::dense_row(row));
    flat.insert(flat.end(), dense.back().begin(), dense.back().end());
    Outputs y{};
    ASSERT_TRUE(stepper.step(row, y));
    const Outputs ref = dense_reference(*model, dense, t);
    // Comparing bytes is stricter than ==, which would let 0.0 pass for -0.0. Equal NaN bytes
    // would pass, however, so finiteness is checked separately.
    EXPECT_EQ(0, std::memcmp(y.data(), ref.data(), sizeof y)) << "token " << t;
    for (const float v : y) EXPECT_TRUE(std::isfinite(v)) << "token " << t;
    classes.push_back(Krfront::gru_class(y));
  }
  // The dense entry gives the same classes, one-hot.
  const std::vector<float> onehot = Krfront::gru_predict(*model, flat.data(), static_cast<int>(rows.size()), 872);
  ASSERT_EQ(onehot.size(), rows.size() * 5);
  for (std::size_t t = 0; t < rows.size(); ++t)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(onehot[t * 5 + static_cast<std::size_t>(j)], j == classes[t] ? 1.0f : 0.0f);
}

TEST(KrgruNetwork, SparseRowsGiveTheDenseSumsBitForBit) {
  // Seeded weights with a sprinkling of exact zeros, and rows from real tokens.
  tools::GruWeights w = tools::seeded_gru_weights(99);
  // Every seventh input weight becomes zero so that the skipping of zero weights is used as well
  // as that of zero inputs.
  for (std::size_t i = 0; i < w.input_weights.size(); i += 7) w.input_weights[i] = 0.0f;
  for (std::size_t i = 0; i < w.candidate_recurrent.size(); i += 5) w.candidate_recurrent[i] = 0.0f;
  expect_sparse_equals_dense(w);
  // An infinite weight on a column no token sets (벼, the last syllable): its terms are skipped, so
  // no output turns into NaN.
  w.input_weights[822 * 128 + 3] = INFINITY;
  expect_sparse_equals_dense(w);
  // An infinite weight on a column every token sets (866, the word length) makes input unit 3
  // infinite; with row 3 of the gate inputs all zero its terms are skipped there too.
  w.input_weights[866 * 128 + 3] = INFINITY;
  // Row 3 holds the weights from input unit 3, elements 96 to 127 of each 128 × 32 array. The
  // infinity set on column 822 is still in place for this last run.
  for (auto* gate : {&w.update_input, &w.reset_input, &w.candidate_input})
    for (int j = 0; j < 32; ++j) (*gate)[3 * 32 + static_cast<std::size_t>(j)] = 0.0f;
  expect_sparse_equals_dense(w);
}

TEST(KrgruNetwork, ShapeFailuresGiveNoPrediction) {
  const auto model = model_of(tools::forced_gru_weights(0));
  // Sized for two rows of 873, so the call with the wrong width has real memory behind it and is
  // refused for its shape alone.
  std::vector<float> rows(2 * 873, 0.0f);
  EXPECT_TRUE(Krfront::gru_predict(*model, rows.data(), 2, 873).empty());
  EXPECT_TRUE(Krfront::gru_predict(*model, rows.data(), 0, 872).empty());
  EXPECT_TRUE(Krfront::gru_predict(*model, nullptr, 1, 872).empty());
  GruStepper stepper(*model);
  Outputs y{};
  const SparseRow bad_rows[] = {
      {{872}, {1.0f}},          // column past the row
      {{-1}, {1.0f}},           // negative column
      {{5, 3}, {1.0f, 1.0f}},   // not ascending
      {{5, 5}, {1.0f, 1.0f}},   // repeated
      {{5}, {}},                // values missing
  };
  for (const SparseRow& r : bad_rows) EXPECT_FALSE(stepper.step(r, y));
}

TEST(KrgruNetwork, OutputBiasForcesEachClassAndTiesGoToTheLaterClass) {
  const SparseRow row = Krfront::FeatureRows({"가"}, {"NNG"}).row(0);
  for (int cls = 0; cls < 5; ++cls) {
    const auto model = model_of(tools::forced_gru_weights(cls));
    GruStepper stepper(*model);
    Outputs y{};
    ASSERT_TRUE(stepper.step(row, y));
    EXPECT_EQ(Krfront::gru_class(y), cls);
  }
  struct Case {
    Outputs y;
    int expected;
  };
  const float nan = std::nanf("");
  // The highest score wins and among equals the later class does: 3 stands at 0, 2 and 4, so the
  // answer is 4. NaN wins no comparison and is passed over, and -1 means that no class qualified.
  const Case cases[] = {
      {{1, 1, 0, 0, 0}, 1},
      {{0, 0, 0, 0, 0}, 4},
      {{3, 1, 3, 2, 3}, 4},
      {{-1e6f, -1e6f, -1e6f, -1e6f, -1e6f}, -1},  // nothing reaches -99999
      {{nan, nan, nan, nan, nan}, -1},
      {{nan, 2, nan, 1, nan}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Krfront::gru_class(c.y), c.expected);
}

TEST(KrgruNetwork, HandSetWeightsMarkCommasAndTheLastToken) {
  const auto model = model_of(tools::handset_gru_weights());
  // A long text, so that a state carried over from earlier tokens would show.
  std::vector<std::string> tokens, tags;
  for (int i = 0; i < 300; ++i) {
    // The comma test comes first, so token 20, which meets both conditions, is a comma token.
    tokens.push_back(i % 7 == 6 ? "다," : i % 3 == 2 ? "가 " : "나");
    tags.push_back("NNG");
  }
  const Krfront::FeatureRows rows(tokens, tags);
  GruStepper stepper(*model);
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    Outputs y{};
    ASSERT_TRUE(stepper.step(rows.row(t), y));
    // The last token, number 299, has no comma and is marked only for its position.
    const bool marked = tokens[t].find(',') != std::string::npos || t + 1 == tokens.size();
    EXPECT_EQ(Krfront::gru_class(y), marked ? 0 : 2) << "token " << t;
  }
}

}  // namespace
