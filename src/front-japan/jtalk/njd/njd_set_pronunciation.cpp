// The pronunciation pass: readings from the kana table, pause words, auxiliary-verb endings.
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "front-japan/jtalk/njd/njd_set_pronunciation_table.h"

namespace njd {

namespace {

// Length of the UTF-8 sequence that `lead` starts (1 for a byte that starts none).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  // Lead bytes 0xF8 and above also pass the 0xE0 test, so the inner check sends them to 1 instead
  // of 3.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The table's rows grouped by their first character, each group in table order.
using KanaIndex = std::unordered_map<std::string_view, std::vector<const KanaRow*>>;

// Built on the first call and kept for the rest of the run. The map keys are views into the rows'
// own keys and the groups hold row addresses, so both rely on the table staying where it is.
const KanaIndex& kana_index() {
  static const KanaIndex index = [] {
    KanaIndex built;
    for (const KanaRow& row : kKanaTable) {
      const std::size_t first = sequence_length(static_cast<unsigned char>(row.key[0]));
      // Appending in table order keeps a two-character key ahead of its first character alone,
      // which the first-match search depends on.
      built[row.key.substr(0, first)].push_back(&row);
    }
    return built;
  }();
  return index;
}

}  // namespace

// Only rows that share the first character of the text can match, so one lookup replaces a scan of
// the whole table. Empty text, or a first character cut short by the end, gives null.
const KanaRow* find_kana_prefix(std::string_view text) {
  if (text.empty()) return nullptr;
  const std::size_t first = sequence_length(static_cast<unsigned char>(text[0]));
  if (first > text.size()) return nullptr;
  const KanaIndex& index = kana_index();
  const auto group = index.find(text.substr(0, first));
  if (group == index.end()) return nullptr;
  for (const KanaRow* row : group->second) {
    if (text.substr(0, row->key.size()) == row->key) return row;
  }
  return nullptr;
}

}  // namespace njd

namespace {

// Reads the surface through the kana table; what no row matches is skipped a byte at a time.
void read_from_surface(NJDNode* node) {
  // Read and pron are cleared because the loop below appends to them. The mora count is also added
  // to, and the caller comes here only when it is 0.
  NJDNode_set_read(node, nullptr);
  NJDNode_set_pron(node, nullptr);
  const std::string surface(NJDNode_get_string(node));
  std::string_view rest = surface;
  while (!rest.empty()) {
    const njd::KanaRow* row = njd::find_kana_prefix(rest);
    if (row == nullptr) {
      rest.remove_prefix(1);
      continue;
    }
    NJDNode_add_read(node, row->pron);
    NJDNode_add_pron(node, row->pron);
    NJDNode_add_mora_size(node, row->mora_size);
    rest.remove_prefix(row->key.size());
  }
  NJDNode_set_pos(node, "フィラー");
  NJDNode_set_pos_group1(node, nullptr);
  NJDNode_set_pos_group2(node, nullptr);
  NJDNode_set_pos_group3(node, nullptr);
  // "？" is tested before the pause fallback: once its pron is set, the next test fails and the
  // word keeps the フィラー class instead of becoming "、".
  if (NJDNode_get_pron(node) == "*" && NJDNode_get_string(node) == "？") {
    NJDNode_set_read(node, "？");
    NJDNode_set_pron(node, "？");
  }
  if (NJDNode_get_pron(node) == "*") {
    NJDNode_set_read(node, "、");
    NJDNode_set_pron(node, "、");
    NJDNode_set_pos(node, "記号");
  }
}

bool is_verb_or_auxiliary(std::string_view pos) { return pos == "動詞" || pos == "助動詞"; }

}  // namespace

void njd_set_pronunciation(NJD* njd) {
  if (njd == nullptr) return;
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    if (NJDNode_get_mora_size(node) == 0) read_from_surface(node);
  }
  // Silent words go before the pair loop, so that each word is compared with the neighbour that
  // remains in the list. The loop then starts from the head afresh.
  NJD_remove_silent_node(njd);

  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const next = node->next;
    if (next == nullptr) break;
    // The auxiliary う lengthens the verb before it: 行こ + う goes from イコ + ウ to イコ + ー. Only pron
    // changes, read stays.
    if (NJDNode_get_pron(next) == "ウ" && NJDNode_get_pos(next) == "助動詞" &&
        is_verb_or_auxiliary(NJDNode_get_pos(node)) && NJDNode_get_mora_size(node) > 0) {
      NJDNode_set_pron(next, "ー");
    }
    if (NJDNode_get_pos(node) == "助動詞" && NJDNode_get_string(next) == "？") {
      if (NJDNode_get_string(node) == "です") {
        NJDNode_set_pron(node, "デス");
      } else if (NJDNode_get_string(node) == "ます") {
        NJDNode_set_pron(node, "マス");
      }
    }
  }
}
