// Reading a word list back from its print form.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd.h"
#include "front-japan/jtalk/njd/njd_number.h"

namespace {

bool is_break(char c) { return c == '\r' || c == '\t' || c == '\n'; }

// Steps through the text one field at a time: skips a run of line breaks and tabs, then takes the
// bytes up to `delimiter`, a line break, a tab or the end; the delimiter itself is consumed.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // False when the text ends before the field starts.
  bool next(char delimiter, std::string_view* field) {
    while (pos_ < text_.size() && is_break(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != delimiter && !is_break(text_[pos_])) ++pos_;
    *field = text_.substr(start, pos_ - start);
    if (pos_ < text_.size() && text_[pos_] == delimiter) ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

constexpr int kFields = 14;

void load_records(NJD* njd, std::string_view text) {
  FieldReader reader(text);
  for (;;) {
    std::string_view field[kFields];
    if (!reader.next(',', &field[0])) return;
    for (int i = 1; i < kFields; ++i) {
      if (!reader.next(i == 10 ? '/' : ',', &field[i]) || field[i].empty()) return;
    }
    auto node = std::make_unique<NJDNode>();
    NJDNode_set_string(node.get(), field[0]);
    NJDNode_set_pos(node.get(), field[1]);
    NJDNode_set_pos_group1(node.get(), field[2]);
    NJDNode_set_pos_group2(node.get(), field[3]);
    NJDNode_set_pos_group3(node.get(), field[4]);
    NJDNode_set_ctype(node.get(), field[5]);
    NJDNode_set_cform(node.get(), field[6]);
    NJDNode_set_orig(node.get(), field[7]);
    NJDNode_set_read(node.get(), field[8]);
    NJDNode_set_pron(node.get(), field[9]);
    NJDNode_set_acc(node.get(), njd::parse_int(field[10]));
    NJDNode_set_mora_size(node.get(), njd::parse_int(field[11]));
    NJDNode_set_chain_rule(node.get(), field[12]);
    NJDNode_set_chain_flag(node.get(), njd::parse_int(field[13]));
    NJD_push_node(njd, node.release());
  }
}

}  // namespace

void NJD_load(NJD* njd, const char* text) {
  NJD_load(njd, text == nullptr ? std::string_view() : std::string_view(text));
}

void NJD_load(NJD* njd, std::string_view text) {
  if (text.empty()) {
    std::fprintf(stderr, "WARNING: NJD_load() in njd: Input string should not be empty.");
    return;
  }
  if (njd == nullptr) return;
  load_records(njd, text);
}

void NJD_load_from_fp(NJD* njd, FILE* fp) {
  if (fp == nullptr) {
    std::fprintf(stderr, "WARNING: NJD_load_from_fp() in njd: File pointer should not be null.");
    return;
  }
  if (njd == nullptr) return;
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, fp)) > 0) text.append(chunk, got);
  load_records(njd, text);
}
