// The break predictor's network weights: a dense input layer (872 -> 128), one GRU layer (hidden width
// 32, three gates) and a dense output layer (32 -> 5).
//
// The weights come from the model part of the Korean dictionary container: 127,365 little-endian
// float32 values, no header, in the order input weights, input bias, update / reset / candidate input
// weights, update / reset / candidate recurrent weights, update / reset / candidate bias, output
// weights, output bias. All matrices are row-major, element (k, j) of an R x C matrix at k * C + j with k
// on the input side. A model is immutable once read and shared by every analysis that holds it; the
// container loader keeps it with the Korean image set (ImageSet::extra()), so it lives as long as the
// last analysis that took that set.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace KrMeCab {
class ImageSet;
}

namespace Krfront {

struct GruModel {
  static constexpr int kInputWidth = 872;   // columns of a feature row
  static constexpr int kDenseWidth = 128;   // input-layer outputs
  static constexpr int kHiddenWidth = 32;   // GRU state
  static constexpr int kClasses = 5;        // output classes
  static constexpr std::size_t kFloats = 127365;
  static constexpr std::size_t kPartBytes = kFloats * 4;  // 509,460

  // Float offsets of the thirteen arrays in `block`, in part order.
  static constexpr std::size_t kInputWeights = 0;         // 872 x 128
  static constexpr std::size_t kInputBias = 111616;       // 128
  static constexpr std::size_t kUpdateInput = 111744;     // 128 x 32
  static constexpr std::size_t kResetInput = 115840;      // 128 x 32
  static constexpr std::size_t kCandidateInput = 119936;  // 128 x 32
  static constexpr std::size_t kUpdateRecurrent = 124032;     // 32 x 32
  static constexpr std::size_t kResetRecurrent = 125056;      // 32 x 32
  static constexpr std::size_t kCandidateRecurrent = 126080;  // 32 x 32
  static constexpr std::size_t kUpdateBias = 127104;      // 32
  static constexpr std::size_t kResetBias = 127136;       // 32
  static constexpr std::size_t kCandidateBias = 127168;   // 32
  static constexpr std::size_t kOutputWeights = 127200;   // 32 x 5
  static constexpr std::size_t kOutputBias = 127360;      // 5

  std::vector<float> block;  // kFloats values, host order
  // Every value of the block is finite (set by gru_init); the network then takes its fast sums.
  bool all_finite = false;

  const float* at(std::size_t offset) const { return block.data() + offset; }
};

// Reads the model part [part, part + length). The part must hold at least kPartBytes bytes; bytes after
// them are ignored and nothing past `length` is read. Returns null and fills *error (when given) when
// the part is too short.
std::shared_ptr<const GruModel> gru_init(const char* part, std::size_t length, std::string* error);

// The model kept with a Korean image set (null when the set is null or carries none). The set's extra
// data, when present, is always a GruModel made by gru_init. The returned pointer shares ownership with
// the set, so it stays valid after the set is replaced or released.
std::shared_ptr<const GruModel> gru_model_of(const std::shared_ptr<const KrMeCab::ImageSet>& set);

}  // namespace Krfront
