// Parser of one analyser feature string into a word, or into a chain of words for a compound entry.
#include <cstdio>
#include <string_view>

#include "front-japan/jtalk/njd/njd.h"
#include "front-japan/jtalk/njd/njd_number.h"

namespace {

// One less than the print form is split into, because accent and mora size stay together here as
// field 10.
constexpr int kFieldCount = 13;

// Steps through the ":"-separated parts of a field; past the last part every part is empty.
class Parts {
 public:
  explicit Parts(std::string_view text) : rest_(text) {}

  // "a:b" gives "a", then "b", then empty views. An empty text counts as one empty part.
  std::string_view next() {
    if (done_) return {};
    const std::size_t colon = rest_.find(':');
    const std::string_view part = rest_.substr(0, colon);
    if (colon == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(colon + 1);
    }
    return part;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// "acc/mora" (the mora part ends at ":" or the end); empty parts warn and read 0.
void set_accent(NJDNode* node, std::string_view accent) {
  // "2/4" gives accent 2 and mora size 4. Without a slash the whole text is the accent and the
  // mora part stays empty.
  const std::size_t slash = accent.find('/');
  const std::string_view acc = accent.substr(0, slash);
  std::string_view mora;
  if (slash != std::string_view::npos) mora = accent.substr(slash + 1);
  mora = mora.substr(0, mora.find(':'));
  if (acc.empty()) std::fprintf(stderr, "WARNING: NJDNode_load() in njd_node: Accent is empty.\n");
  if (mora.empty()) std::fprintf(stderr, "WARNING: NJDNode_load() in njd_node: Mora size is empty.\n");
  NJDNode_set_acc(node, acc.empty() ? 0 : njd::parse_int(acc));
  NJDNode_set_mora_size(node, mora.empty() ? 0 : njd::parse_int(mora));
}

}  // namespace

void NJDNode_load(NJDNode* node, const char* feature) {
  NJDNode_load(node, feature == nullptr ? std::string_view() : std::string_view(feature));
}

// Fills the node in place and keeps its links. Fields are, in order, surface, pos, three pos
// groups, ctype, cform, orig, read, pron, accent, chain rule and chain flag. An empty feature
// clears the texts and zeroes accent and mora size.
void NJDNode_load(NJDNode* node, std::string_view feature) {
  if (node == nullptr) return;
  std::string_view field[kFieldCount];
  std::size_t start = 0;
  // The test is <= so that a trailing comma still yields an empty last field. Fields that are
  // absent stay empty, and text after the thirteenth is ignored.
  for (int i = 0; i < kFieldCount && start <= feature.size(); ++i) {
    const std::size_t comma = feature.find(',', start);
    if (comma == std::string_view::npos) {
      field[i] = feature.substr(start);
      start = feature.size() + 1;
    } else {
      field[i] = feature.substr(start, comma - start);
      start = comma + 1;
    }
  }
  const std::string_view surface = field[0];
  const std::string_view orig = field[7];
  const std::string_view read = field[8];
  const std::string_view pron = field[9];
  const std::string_view accent = field[10];

  NJDNode_set_pos(node, field[1]);
  NJDNode_set_pos_group1(node, field[2]);
  NJDNode_set_pos_group2(node, field[3]);
  NJDNode_set_pos_group3(node, field[4]);
  NJDNode_set_ctype(node, field[5]);
  NJDNode_set_cform(node, field[6]);
  NJDNode_set_chain_rule(node, field[11]);
  // Other text, including "*" or nothing, leaves the flag the node already had, so a caller that
  // needs a certain flag sets it after loading.
  if (field[12] == "1") {
    NJDNode_set_chain_flag(node, 1);
  } else if (field[12] == "0") {
    NJDNode_set_chain_flag(node, 0);
  }

  if (accent.find('*') != std::string_view::npos || accent.find('/') == std::string_view::npos) {
    NJDNode_set_string(node, surface);
    NJDNode_set_orig(node, orig);
    NJDNode_set_read(node, read);
    NJDNode_set_pron(node, pron);
    NJDNode_set_acc(node, 0);
    NJDNode_set_mora_size(node, 0);
    return;
  }

  int count = 0;
  // Each slash belongs to one accent pair, so the slashes give the number of words: "1/3:0/2"
  // makes two.
  for (const char c : accent) count += c == '/';

  if (count == 1) {
    NJDNode_set_string(node, surface);
    NJDNode_set_orig(node, orig);
    NJDNode_set_read(node, read);
    NJDNode_set_pron(node, pron);
    set_accent(node, accent);
    return;
  }

  // A compound: one node per part; the last part takes whatever of the surface the earlier orig
  // parts did not cover (nothing when they cover more than all of it).
  std::size_t consumed = 0;
  // The four readers advance together, one part per word. A list with fewer parts than the accent
  // gives empty texts for the remaining words.
  Parts orig_parts(orig), read_parts(read), pron_parts(pron), accent_parts(accent);
  NJDNode* current = node;
  for (int i = 0; i < count; ++i) {
    const std::string_view orig_part = orig_parts.next();
    NJDNode_set_orig(current, orig_part);
    if (i + 1 < count) {
      NJDNode_set_string(current, orig_part);
      consumed += orig_part.size();
    } else {
      // Lengths are in bytes. With surface "ABCDE" and orig "AB:CD", the first word gets "AB" and
      // the last gets "CDE", not its orig part "CD".
      NJDNode_set_string(current, consumed < surface.size() ? surface.substr(consumed) : std::string_view());
    }
    NJDNode_set_read(current, read_parts.next());
    NJDNode_set_pron(current, pron_parts.next());
    set_accent(current, accent_parts.next());
    if (i + 1 < count) {
      NJDNode* const added = new NJDNode;
      // The copy carries over pos, groups, ctype, cform and chain rule; the next round overwrites
      // surface, orig, read, pron and accent. Only the first word keeps the flag from the feature.
      NJDNode_copy(added, current);
      NJDNode_set_chain_flag(added, 0);
      // The new word is owned by the chain it is linked into. Only neighbouring nodes are updated,
      // so a caller loading into the last word of a list must see to the tail itself.
      added->prev = current;
      added->next = current->next;
      if (current->next != nullptr) current->next->prev = added;
      current->next = added;
      current = added;
    }
  }
}
