/*
 * Reads the break predictor's weights into a shared model and fetches that model back from a
 * Korean image set.
 */
#include "front-japan/korea/gru_model.h"

#include <algorithm>
#include <cmath>

#include "common/cursor.h"
#include "front-japan/korea/src/image_set.h"

namespace Krfront {

std::shared_ptr<const GruModel> gru_init(const char* part, std::size_t length, std::string* error) {
  if (!part || length < GruModel::kPartBytes) {
    if (error)
      *error = "break predictor model part holds " + std::to_string(part ? length : 0) + " bytes, needs " +
               std::to_string(GruModel::kPartBytes);
    return nullptr;
  }
  auto model = std::make_shared<GruModel>();
  model->block.resize(GruModel::kFloats);
  // The cursor covers only the needed bytes, so a longer part is accepted and its tail is left
  // unread.
  tts::Cursor cursor(part, GruModel::kPartBytes);
  if (!cursor.readArray(model->block.data(), GruModel::kFloats)) {
    if (error) *error = "break predictor model part could not be read";
    return nullptr;
  }
  // Checked once here, so the network need not test the weights again on each run.
  model->all_finite = std::all_of(model->block.begin(), model->block.end(), [](float v) { return std::isfinite(v); });
  return model;
}

std::shared_ptr<const GruModel> gru_model_of(const std::shared_ptr<const KrMeCab::ImageSet>& set) {
  if (!set || !set->extra()) return nullptr;
  // The cast is unchecked and relies on the set's extra data being a GruModel.
  return std::static_pointer_cast<const GruModel>(set->extra());
}

}  // namespace Krfront
