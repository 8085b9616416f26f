// Loading the analyser's morphemes into the word list.
#include "front-japan/jtalk/njd/mecab2njd.h"

#include <memory>

// A zero or negative count loads nothing.
void mecab2njd(NJD* njd, const char* const* features, int count) {
  if (njd == nullptr || features == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (features[i] == nullptr) continue;
    // The unique_ptr frees the node should loading throw; release() then hands it to the list,
    // with any nodes chained behind it.
    auto node = std::make_unique<NJDNode>();
    NJDNode_load(node.get(), features[i]);
    NJD_push_node(njd, node.release());
  }
}

// Nothing is skipped here: an empty string is loaded too.
void mecab2njd(NJD* njd, const std::vector<std::string>& features) {
  if (njd == nullptr) return;
  for (const std::string& feature : features) {
    auto node = std::make_unique<NJDNode>();
    NJDNode_load(node.get(), feature);
    NJD_push_node(njd, node.release());
  }
}
