// One word of the list: defaults, setters with their warnings, getters, copy, insert and print.
#include <cstdio>
#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd.h"

namespace {

// Stands for an empty text field when it is read or printed. Since stored text is not translated
// back, a field that is empty and one that holds a literal "*" look the same through the getters.
constexpr std::string_view kUnset = "*";

// Null is accepted here and empties the field. NJDNode_set_pron(node, nullptr) therefore makes the
// pron read back as "*", which is how the digit rules mute a word.
void store(std::string& field, const char* str) {
  if (str == nullptr) {
    field.clear();
  } else {
    field.assign(str);
  }
}

void store(std::string& field, std::string_view str) { field.assign(str.data(), str.size()); }

// The view points into the node's own string, so it stops being valid once that field is set or
// appended to. Copy the text first if it is needed after such a change.
std::string_view read_field(const std::string& field) {
  if (field.empty()) return kUnset;
  return field;
}

// Zero passes without a warning; a negative value is reported and replaced by 0.
int checked(int value, const char* function, const char* what) {
  if (value < 0) {
    std::fprintf(stderr, "WARNING: %s() in njd_node: %s must be positive value.\n", function, what);
    return 0;
  }
  return value;
}

}  // namespace

// Replaces the whole node, including prev and next. Clearing a word that is still linked leaves
// its neighbours pointing at it, so unlink it first.
void NJDNode_initialize(NJDNode* node) {
  if (node == nullptr) return;
  *node = NJDNode{};
}

void NJDNode_clear(NJDNode* node) { NJDNode_initialize(node); }

// Generates two setters and a getter per field. A literal or nullptr picks the const char* setter,
// which handles null; a view takes its length from size() and needs no terminator.
#define NJD_TEXT_FIELD(name)                                                              \
  void NJDNode_set_##name(NJDNode* node, const char* str) { store(node->name, str); }     \
  void NJDNode_set_##name(NJDNode* node, std::string_view str) { store(node->name, str); } \
  std::string_view NJDNode_get_##name(const NJDNode* node) { return read_field(node->name); }

NJD_TEXT_FIELD(string)
NJD_TEXT_FIELD(pos)
NJD_TEXT_FIELD(pos_group1)
NJD_TEXT_FIELD(pos_group2)
NJD_TEXT_FIELD(pos_group3)
NJD_TEXT_FIELD(ctype)
NJD_TEXT_FIELD(cform)
NJD_TEXT_FIELD(orig)
NJD_TEXT_FIELD(read)
NJD_TEXT_FIELD(pron)
NJD_TEXT_FIELD(chain_rule)

#undef NJD_TEXT_FIELD

void NJDNode_set_acc(NJDNode* node, int acc) {
  node->acc = checked(acc, "NJDNode_set_acc", "Accent");
}

void NJDNode_set_mora_size(NJDNode* node, int size) {
  node->mora_size = checked(size, "NJDNode_set_mora_size", "Mora size");
}

// Unlike accent and mora size, the flag is not checked, so a negative value is stored as given.
void NJDNode_set_chain_flag(NJDNode* node, int flag) { node->chain_flag = flag; }

// Null leaves the reading as it was, whereas the setter would empty it.
void NJDNode_add_read(NJDNode* node, const char* str) {
  if (str != nullptr) node->read.append(str);
}

void NJDNode_add_pron(NJDNode* node, const char* str) {
  if (str != nullptr) node->pron.append(str);
}

void NJDNode_add_read(NJDNode* node, std::string_view str) { node->read.append(str.data(), str.size()); }

void NJDNode_add_pron(NJDNode* node, std::string_view str) { node->pron.append(str.data(), str.size()); }

// The sum is formed in long long so that adding two ints cannot overflow. With acc 2, adding -3
// gives -1, which warns and stores 0.
void NJDNode_add_acc(NJDNode* node, int acc) {
  const long long sum = static_cast<long long>(node->acc) + acc;
  node->acc = sum < 0 ? checked(-1, "NJDNode_add_acc", "Accent") : static_cast<int>(sum);
}

void NJDNode_add_mora_size(NJDNode* node, int size) {
  const long long sum = static_cast<long long>(node->mora_size) + size;
  node->mora_size = sum < 0 ? checked(-1, "NJDNode_add_mora_size", "Mora size") : static_cast<int>(sum);
}

int NJDNode_get_acc(const NJDNode* node) { return node->acc; }
int NJDNode_get_mora_size(const NJDNode* node) { return node->mora_size; }
int NJDNode_get_chain_flag(const NJDNode* node) { return node->chain_flag; }

// Copies the word's content but not prev and next, so dst keeps its place in its own list. Going
// through the getters means an empty source field arrives in dst as a literal "*".
void NJDNode_copy(NJDNode* dst, const NJDNode* src) {
  if (dst == src) return;
  NJDNode_set_string(dst, NJDNode_get_string(src));
  NJDNode_set_pos(dst, NJDNode_get_pos(src));
  NJDNode_set_pos_group1(dst, NJDNode_get_pos_group1(src));
  NJDNode_set_pos_group2(dst, NJDNode_get_pos_group2(src));
  NJDNode_set_pos_group3(dst, NJDNode_get_pos_group3(src));
  NJDNode_set_ctype(dst, NJDNode_get_ctype(src));
  NJDNode_set_cform(dst, NJDNode_get_cform(src));
  NJDNode_set_orig(dst, NJDNode_get_orig(src));
  NJDNode_set_read(dst, NJDNode_get_read(src));
  NJDNode_set_pron(dst, NJDNode_get_pron(src));
  NJDNode_set_acc(dst, NJDNode_get_acc(src));
  NJDNode_set_mora_size(dst, NJDNode_get_mora_size(src));
  NJDNode_set_chain_rule(dst, NJDNode_get_chain_rule(src));
  NJDNode_set_chain_flag(dst, NJDNode_get_chain_flag(src));
}

// Puts `node`, or the whole chain that starts at it, between prev and next. The list's head and
// tail are not touched, and both neighbours must exist, so adding after the last word needs
// separate handling, as insert_after in njd_set_digit.cpp does.
int NJDNode_insert(NJDNode* prev, NJDNode* next, NJDNode* node) {
  if (prev == nullptr || next == nullptr || node == nullptr) {
    std::fprintf(stderr, "ERROR: NJDNode_insert() in njd_node: NJDNodes are not specified.\n");
    return 0;
  }
  NJDNode* last = node;
  while (last->next != nullptr) last = last->next;
  prev->next = node;
  node->prev = prev;
  last->next = next;
  next->prev = last;
  return 1;
}

// Appends to the buffer without clearing it. The field order and the '/' between accent and mora
// size must match load_records in njd_load.cpp, which stops at an empty field; the "*" from the
// getters keeps unset texts readable there. Accent 1, mora size 2, no rule and flag 0 end the line
// as "1/2,*,0".
void NJDNode_sprint(const NJDNode* node, std::string& buffer, std::string_view separator) {
  const std::string_view texts[] = {
      NJDNode_get_string(node), NJDNode_get_pos(node),   NJDNode_get_pos_group1(node),
      NJDNode_get_pos_group2(node), NJDNode_get_pos_group3(node), NJDNode_get_ctype(node),
      NJDNode_get_cform(node), NJDNode_get_orig(node), NJDNode_get_read(node),
      NJDNode_get_pron(node)};
  for (const std::string_view text : texts) {
    buffer.append(text.data(), text.size());
    buffer.push_back(',');
  }
  buffer.append(std::to_string(node->acc));
  buffer.push_back('/');
  buffer.append(std::to_string(node->mora_size));
  buffer.push_back(',');
  const std::string_view rule = NJDNode_get_chain_rule(node);
  buffer.append(rule.data(), rule.size());
  buffer.push_back(',');
  buffer.append(std::to_string(node->chain_flag));
  buffer.append(separator.data(), separator.size());
}

void NJDNode_fprint(const NJDNode* node, FILE* fp) {
  if (fp == nullptr) return;
  std::string line;
  NJDNode_sprint(node, line, "\n");
  std::fwrite(line.data(), 1, line.size(), fp);
}

void NJDNode_print(const NJDNode* node) { NJDNode_fprint(node, stdout); }
