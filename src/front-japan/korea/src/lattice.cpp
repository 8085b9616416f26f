/*
 * Holds the working state of one sentence: the candidate nodes indexed by the byte position where
 * they begin and end, the parsing constraints, and the text made from the result. set_sentence
 * comes first, since it clears everything tied to the previous sentence and sizes the position
 * tables; constraints and theta are set after it. The text methods then walk the linked path,
 * through a Writer when there is one and in a plain form otherwise. set_result goes the other way
 * and rebuilds a linked path from such plain text.
 */
#include "front-japan/korea/src/lattice.h"

#include <cstring>
#include <string_view>

#include "front-japan/korea/src/tokenizer.h"
#include "front-japan/korea/src/utils.h"
#include "front-japan/korea/src/viterbi.h"
#include "front-japan/korea/src/writer.h"

namespace KrMeCab {

namespace {

constexpr std::size_t kReservedPositions = 8192;
constexpr std::size_t kMatchFields = 64;

// Every field of the constraint must be "*" or equal to the node's field at the same index.
bool partial_match(const char* constraint, const char* feature) {
  const auto a = split_csv(constraint, kMatchFields);
  const auto b = split_csv(feature, kMatchFields);
  // Only fields present on both sides are compared. The constraint "N,*" accepts the feature
  // "N,x,y", because the third field has no counterpart, and refuses "V,x,y" at the first field.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != "*" && a[i] != b[i]) return false;
  return true;
}

// Plain form of the linked path: surface TAB feature LF per node, then "EOS".
void write_lattice(const Lattice& lattice, StringBuffer* os) {
  const Krmecab_node_t* bos = lattice.bos_node();
  if (bos) {
    // The loop starts after the begin node and stops at the node without a successor, so neither
    // sentence marker is printed.
    for (const Krmecab_node_t* node = bos->next; node && node->next; node = node->next) {
      os->write(node->surface, node->length);
      os->write('\t');
      os->write(node->feature);
      os->write('\n');
    }
  }
  os->write("EOS\n");
}

// The lattice implementation. The writer is borrowed and must outlive it; the node pools, the text
// buffer and the strings behind set_result are its own.
class LatticeImpl : public Lattice {
 public:
  explicit LatticeImpl(const Writer* writer = nullptr)
      : writer_(writer), allocator_(std::make_unique<NodeAllocator>()) {
    // The tables take four entries more than the sentence has bytes, so sentences of up to 8188
    // bytes fit without the tables growing.
    begin_nodes_.reserve(kReservedPositions);
    end_nodes_.reserve(kReservedPositions);
  }

  // Ends the life of all nodes and of strings taken from the pools, so pointers to them must not
  // be used afterwards. Theta returns to its default and the keep-alive reference is dropped, but
  // the request type, the message and the strings of set_result stay.
  void clear() override {
    keep_alive_.reset();
    allocator_->free();
    if (ostrs_) ostrs_->clear();
    begin_nodes_.clear();
    end_nodes_.clear();
    feature_constraint_.clear();
    boundary_constraint_.clear();
    size_ = 0;
    theta_ = kDefaultTheta;
    Z_ = 0.0;
    sentence_ = nullptr;
  }

  bool is_available() const override {
    return sentence_ && !begin_nodes_.empty() && !end_nodes_.empty();
  }
  Krmecab_node_t* bos_node() const override { return end_nodes(0); }
  Krmecab_node_t* eos_node() const override { return begin_nodes(size_); }
  Krmecab_node_t** begin_nodes() const override {
    return begin_nodes_.empty() ? nullptr : const_cast<Krmecab_node_t**>(begin_nodes_.data());
  }
  Krmecab_node_t** end_nodes() const override {
    return end_nodes_.empty() ? nullptr : const_cast<Krmecab_node_t**>(end_nodes_.data());
  }
  Krmecab_node_t* end_nodes(std::size_t pos) const override {
    return pos < end_nodes_.size() ? end_nodes_[pos] : nullptr;
  }
  Krmecab_node_t* begin_nodes(std::size_t pos) const override {
    return pos < begin_nodes_.size() ? begin_nodes_[pos] : nullptr;
  }

  const char* sentence() const override { return sentence_; }
  void set_sentence(const char* sentence) override {
    set_sentence(sentence, sentence ? std::strlen(sentence) : 0);
  }
  void set_sentence(const char* sentence, std::size_t len) override {
    // Must run before anything is stored, because it rewinds the pools that the copy below is
    // taken from. A null sentence leaves the lattice cleared and not available.
    clear();
    if (!sentence) return;
    // Positions 0 to len are all valid indexes, since a node can end at len; even an empty
    // sentence gets its slots.
    begin_nodes_.assign(len + 4, nullptr);
    end_nodes_.assign(len + 4, nullptr);
    // Without either bit the lattice keeps the caller's pointer, and the caller's bytes must then
    // stay in place as long as the lattice uses them. The bits are read here, so they have to be
    // set before this call.
    if (has_request_type(MECAB_ALLOCATE_SENTENCE) || has_request_type(MECAB_PARTIAL))
      sentence_ = allocator_->strdup(sentence, len);
    else
      sentence_ = sentence;
    size_ = len;
  }
  std::size_t size() const override { return size_; }

  void set_Z(double Z) override { Z_ = Z; }
  double Z() const override { return Z_; }
  void set_theta(float theta) override { theta_ = theta; }
  float theta() const override { return static_cast<float>(theta_); }

  bool next() override {
    if (!has_request_type(MECAB_NBEST)) {
      set_what("MECAB_NBEST request type is not set");
      return false;
    }
    // False here means there is no further answer and sets no message, unlike the missing request
    // type above. After a success the result is rebuilt on the same lattice, so the text of one
    // answer has to be written before asking for the next.
    if (!allocator_->nbest_generator()->next()) return false;
    Viterbi::buildResultForNBest(this);
    return true;
  }

  int request_type() const override { return request_type_; }
  bool has_request_type(int request_type) const override {
    return (request_type_ & request_type) != 0;
  }
  void set_request_type(int request_type) override { request_type_ = request_type; }
  void add_request_type(int request_type) override { request_type_ |= request_type; }
  void remove_request_type(int request_type) override { request_type_ &= ~request_type; }

  NodeAllocator* allocator() const override { return allocator_.get(); }
  Krmecab_node_t* newNode() override { return allocator_->newNode(); }

  const char* toString() override { return toStringInternal(own_buffer()); }
  const char* toString(const Krmecab_node_t* node) override {
    return toStringInternal(node, own_buffer());
  }
  const char* enumNBestAsString(std::size_t N) override {
    return enumNBestAsStringInternal(N, own_buffer());
  }
  const char* toString(char* out, std::size_t out_size) override {
    StringBuffer os(out, out_size);
    return toStringInternal(&os);
  }
  const char* toString(const Krmecab_node_t* node, char* out, std::size_t out_size) override {
    StringBuffer os(out, out_size);
    return toStringInternal(node, &os);
  }
  const char* enumNBestAsString(std::size_t N, char* out, std::size_t out_size) override {
    StringBuffer os(out, out_size);
    return enumNBestAsStringInternal(N, &os);
  }

  bool has_constraint() const override { return !boundary_constraint_.empty(); }
  int boundary_constraint(std::size_t pos) const override {
    return pos < boundary_constraint_.size() ? boundary_constraint_[pos] : 0;
  }
  const char* feature_constraint(std::size_t pos) const override {
    return pos < feature_constraint_.size() ? feature_constraint_[pos] : nullptr;
  }
  void set_boundary_constraint(std::size_t pos, int boundary_constraint_type) override {
    // The table is created at the first constraint, so an unconstrained sentence has none and
    // has_constraint() stays false. Positions past the table are ignored.
    if (boundary_constraint_.empty()) boundary_constraint_.assign(size_ + 4, 0);
    if (pos < boundary_constraint_.size())
      boundary_constraint_[pos] = static_cast<unsigned char>(boundary_constraint_type);
  }
  void set_feature_constraint(std::size_t begin_pos, std::size_t end_pos,
                              const char* feature) override {
    if (begin_pos >= end_pos || !feature) return;
    if (feature_constraint_.empty()) feature_constraint_.assign(size_ + 4, nullptr);
    // A span reaching past the sentence is shortened to it, and one that starts at or after its
    // end is dropped.
    end_pos = std::min(end_pos, size_);
    if (begin_pos >= end_pos) return;
    set_boundary_constraint(begin_pos, MECAB_TOKEN_BOUNDARY);
    set_boundary_constraint(end_pos, MECAB_TOKEN_BOUNDARY);
    // For the span 2 to 5, positions 2 and 5 become token boundaries and 3 and 4 lie inside the
    // token, so no other split of those bytes is accepted.
    for (std::size_t i = begin_pos + 1; i < end_pos; ++i) set_boundary_constraint(i, MECAB_INSIDE_TOKEN);
    // Only the pointer is stored, so the feature text must live as long as the constraint is in
    // use.
    feature_constraint_[begin_pos] = feature;
  }

  void set_result(const char* result) override;

  const char* what() const override { return what_.c_str(); }
  void set_what(const char* str) override { what_ = str ? str : ""; }
  void keep_alive(std::shared_ptr<const void> owner) override { keep_alive_ = std::move(owner); }

 private:
  static constexpr double kDefaultTheta = 0.75;

  // One buffer serves all the text methods without a caller's buffer, and each use clears it
  // first. A string returned earlier is therefore good only until the next such call or clear().
  StringBuffer* own_buffer() {
    if (!ostrs_) ostrs_ = std::make_unique<StringBuffer>();
    ostrs_->clear();
    return ostrs_.get();
  }

  const char* finish(StringBuffer* os) {
    // The terminator goes through the buffer as well, so a text that fills a fixed buffer exactly,
    // with no byte left for it, is reported as an overflow.
    os->write('\0');
    if (os->error() || !os->str() || os->size() == 0) {
      set_what("output buffer overflow");
      return nullptr;
    }
    return os->str();
  }

  const char* toStringInternal(StringBuffer* os) {
    if (writer_) {
      if (!writer_->write(this, os)) return nullptr;
    } else {
      write_lattice(*this, os);
    }
    return finish(os);
  }

  const char* toStringInternal(const Krmecab_node_t* node, StringBuffer* os) {
    if (!node) {
      set_what("node is NULL");
      return nullptr;
    }
    if (writer_) {
      if (!writer_->writeNode(this, node, os)) return nullptr;
    } else {
      // The plain form of a single node has no line feed and no "EOS", unlike that of the whole
      // path.
      os->write(node->surface, node->length);
      os->write('\t');
      os->write(node->feature);
    }
    return finish(os);
  }

  const char* enumNBestAsStringInternal(std::size_t N, StringBuffer* os) {
    // N is unsigned, so 0 wraps round to the largest value and is refused by the same test as 513.
    if (N - 1 >= NBEST_MAX) {
      set_what("nbest size must be 1 <= nbest <= 512");
      return nullptr;
    }
    for (std::size_t i = 0; i < N; ++i) {
      // Having fewer than N answers is not an error: the answers written so far are kept. All of
      // them are appended to the same buffer.
      if (!next()) break;
      if (writer_) {
        if (!writer_->write(this, os)) return nullptr;
      } else {
        write_lattice(*this, os);
      }
    }
    if (writer_) {
      // A temporary node marks the end of the answers for the writer. It is never linked into the
      // lattice and lives only for this call; its surface is the empty stretch at the end of the
      // sentence.
      Krmecab_node_t eon{};
      eon.status = MECAB_EON_NODE;
      eon.surface = sentence_ ? sentence_ + size_ : "";
      eon.feature = "";
      if (!writer_->writeNode(this, &eon, os)) return nullptr;
    }
    return finish(os);
  }

  const char* sentence_ = nullptr;
  std::size_t size_ = 0;
  double theta_ = kDefaultTheta;
  double Z_ = 0.0;
  int request_type_ = MECAB_ONE_BEST;
  std::string what_;
  std::vector<Krmecab_node_t*> end_nodes_;
  std::vector<Krmecab_node_t*> begin_nodes_;
  std::vector<const char*> feature_constraint_;
  std::vector<unsigned char> boundary_constraint_;
  const Writer* writer_;
  std::unique_ptr<StringBuffer> ostrs_;
  std::unique_ptr<NodeAllocator> allocator_;
  std::string result_text_;
  std::string result_sentence_;
  std::shared_ptr<const void> keep_alive_;
};

// Works in two passes: the first cuts the text into surface and feature pieces, the second joins
// the surfaces into a sentence and builds one node per piece. Parsing stops quietly at "EOS" or at
// the first line without a TAB, and the lines before it are kept. White space between words is not
// in the text, so it is missing from the rebuilt sentence.
void LatticeImpl::set_result(const char* result) {
  // The text and the sentence live in the lattice's own strings until the next set_result: the pools
  // are rewound by set_sentence.
  result_text_ = result ? result : "";
  std::vector<std::pair<std::size_t, std::size_t>> surfaces;  // offset, length in result_text_
  std::vector<std::size_t> features;                           // offset of NUL-ended feature
  char* text = result_text_.data();
  const std::size_t total = result_text_.size();
  // For "ab\tN,x\nc\tV\nEOS\n" this records the surfaces (0, 2) and (7, 1) and the features at 3
  // and 9. The sentence becomes "abc", with one node from 0 to 2 and one from 2 to 3.
  for (std::size_t line = 0; line < total;) {
    std::size_t eol = result_text_.find('\n', line);
    if (eol == std::string::npos) eol = total;
    const std::string_view view(text + line, eol - line);
    const std::size_t start = line;
    line = eol + 1;
    if (view == "EOS") break;
    const std::size_t tab = view.find('\t');
    if (tab == std::string_view::npos) break;
    std::size_t feature_end = view.find('\t', tab + 1);
    if (feature_end == std::string_view::npos) feature_end = view.size();
    // Ends the feature in place by overwriting the TAB or LF after it. The next line's start is
    // already computed, so the search is not disturbed; a last line without LF ends at the
    // string's own NUL.
    if (start + feature_end < total) text[start + feature_end] = '\0';
    surfaces.emplace_back(start, tab);
    features.push_back(start + tab + 1);
  }

  result_sentence_.clear();
  for (const auto& s : surfaces) result_sentence_.append(text + s.first, s.second);
  // Has to come before the first newNode(), since it rewinds the pools and sizes the tables that
  // are filled below.
  set_sentence(result_sentence_.c_str(), result_sentence_.size());

  Krmecab_node_t* bos = newNode();
  bos->surface = sentence_;
  bos->feature = "BOS/EOS";
  bos->is_best = 1;
  bos->status = MECAB_BOS_NODE;
  end_nodes_[0] = bos;
  Krmecab_node_t* eos = newNode();
  eos->surface = "BOS/EOS";
  eos->feature = "BOS/EOS";
  eos->is_best = 1;
  eos->status = MECAB_EOS_NODE;

  Krmecab_node_t* prev = bos;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const std::size_t length = surfaces[i].second;
    Krmecab_node_t* node = newNode();
    node->prev = prev;
    prev->next = node;
    node->surface = sentence_ + offset;
    // The length field has 16 bits, so a longer surface is clipped to 65535. `offset` still
    // advances by the full length, which keeps the following nodes at their right places.
    node->length = static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xffff));
    node->full_length = node->length;
    node->is_best = 1;
    node->status = MECAB_NOR_NODE;
    node->feature = text + features[i];
    begin_nodes_[offset] = node;
    offset += length;
    end_nodes_[offset] = node;
    prev = node;
  }
  prev->next = eos;
  eos->prev = prev;
}

}  // namespace

// Tells whether a candidate node agrees with the boundary and feature constraints. The end is
// measured from the surface, but the beginning includes the white space skipped before it: in "a
// bc" the node "bc" has length 2 and full length 3, so it spans 1 to 4 and a feature constraint
// for it is looked up at 1.
bool is_valid_node(const Lattice& lattice, const Krmecab_node_t& node) {
  const std::size_t end = static_cast<std::size_t>(node.surface - lattice.sentence()) + node.length;
  if (lattice.boundary_constraint(end) == MECAB_INSIDE_TOKEN) return false;
  // Keeps the unsigned subtraction below from wrapping.
  if (node.full_length > end) return false;
  const std::size_t begin = end - node.full_length;
  const char* constraint = lattice.feature_constraint(begin);
  if (!constraint) return true;
  // A feature constraint covers a whole token, so both ends of the node must be token boundaries;
  // a node that starts right but stops short or runs on is refused.
  if (lattice.boundary_constraint(begin) != MECAB_TOKEN_BOUNDARY) return false;
  if (lattice.boundary_constraint(end) != MECAB_TOKEN_BOUNDARY) return false;
  if (std::strcmp(constraint, "*") == 0) return true;
  return partial_match(constraint, node.feature ? node.feature : "");
}

// The caller owns the returned lattice and gives it back through deleteLattice. It has no writer,
// so its text takes the plain form.
Lattice* Lattice::create() { return new LatticeImpl(); }
Lattice* createLattice() { return new LatticeImpl(); }
void deleteLattice(Lattice* lattice) { delete lattice; }
std::unique_ptr<Lattice> makeLattice(const Writer* writer) {
  return std::make_unique<LatticeImpl>(writer);
}

}  // namespace KrMeCab
