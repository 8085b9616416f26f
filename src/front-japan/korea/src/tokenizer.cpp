/*
 * Loads the dictionaries and settings, then turns a byte position of a sentence into a chain of
 * candidate nodes. open() must succeed before lookups, since it fills the dictionary list, the
 * unknown-word templates per category and the white-space record that lookup() reads. lookup()
 * skips white space, adds dictionary words, then adds unknown-word spans through add_unknown().
 * Both sources link their nodes through prepend(), which drops those that break the constraints in
 * the partial form. Nodes come from the caller's allocator, so the tokenizer itself is not changed
 * by a lookup.
 */
#include "front-japan/korea/src/tokenizer.h"

#include <algorithm>

#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/tokenizer";
// Every scan of one lookup stays within this many bytes, which keeps lengths within 16 bits.
constexpr std::ptrdiff_t kMaxSpan = 65535;

}  // namespace

template <class N, class P>
void Tokenizer<N, P>::close() {
  dic_.clear();
  unk_tokens_.clear();
  dictionary_info_.clear();
  property_.close();
}

// Stops at the first failing step with the reason in what_. Members filled before that step keep
// their contents, and the next open() begins with close().
template <class N, class P>
bool Tokenizer<N, P>::open(const Param& param, const DictionaryImages& images) {
  close();
  const std::string prefix = param.get<std::string>("dicdir");

  if (!unkdic_.open(create_filename(prefix, UNK_DIC_FILE).c_str(), images)) {
    what_.failed_check(kSource, 103, "unkdic_.open(create_filename (prefix, UNK_DIC_FILE).c_str())")
        << unkdic_.what();
    return false;
  }
  if (!property_.open(param, images)) {
    what_.failed_check(kSource, 105, "property_.open(param)") << property_.what();
    return false;
  }

  auto sysdic = std::make_unique<Dictionary>();
  if (!sysdic->open(create_filename(prefix, SYS_DIC_FILE).c_str(), images)) {
    what_.failed_check(kSource, 110, "sysdic->open (create_filename(prefix, SYS_DIC_FILE).c_str())")
        << sysdic->what();
    return false;
  }
  // Type 0 marks a system dictionary and type 1 a user dictionary, so a file given in the wrong
  // role is refused.
  if (sysdic->type() != 0) {
    what_.failed_check(kSource, 113, "sysdic->type() == 0") << "not a system dictionary: " << prefix;
    return false;
  }
  property_.set_charset(sysdic->charset());
  // The system dictionary has to go in first: the compatibility check below reads it as
  // dic_.front(), and dictionary_info() hands out its entry as the head of the list.
  dic_.push_back(std::move(sysdic));

  const std::string userdic = param.get<std::string>("userdic");
  if (!userdic.empty()) {
    // Blanks before a name are skipped and quoted names may hold commas, so "a.dic, b.dic" opens
    // a.dic and then b.dic.
    for (const std::string& name : split_csv(userdic, 8192)) {
      auto d = std::make_unique<Dictionary>();
      if (!d->open(name.c_str(), images)) {
        what_.failed_check(kSource, 127, "d->open(dicfile[i])") << d->what();
        return false;
      }
      if (d->type() != 1) {
        what_.failed_check(kSource, 128, "d->type() == 1") << "not a user dictionary: " << name;
        return false;
      }
      if (!dic_.front()->isCompatible(*d)) {
        what_.failed_check(kSource, 130, "sysdic->isCompatible(*d)")
            << "incompatible dictionary: " << name;
        return false;
      }
      dic_.push_back(std::move(d));
    }
  }

  // Dictionary information, system dictionary first, linked in order.
  dictionary_info_.resize(dic_.size());
  // The vector already has its final size here, so the next pointers into its elements stay valid.
  for (std::size_t i = 0; i < dic_.size(); ++i) {
    Krmecab_dictionary_info_t& info = dictionary_info_[i];
    const Dictionary& d = *dic_[i];
    info.filename = d.filename();
    info.charset = d.charset();
    info.size = d.size();
    info.type = static_cast<std::int32_t>(d.type());
    info.lsize = d.lsize();
    info.rsize = d.rsize();
    info.version = static_cast<std::uint16_t>(d.version());
    info.next = i + 1 < dic_.size() ? &dictionary_info_[i + 1] : nullptr;
  }

  // The index in unk_tokens_ is the category number, which lets add_unknown() use a character's
  // category directly. Each category therefore needs an entry in the unknown-word dictionary, or
  // opening fails.
  unk_tokens_.resize(property_.size());
  for (std::size_t i = 0; i < property_.size(); ++i) {
    const char* key = property_.name(i);
    // strnlen bounds the key at the field size, so a name that fills the whole field without a NUL
    // is still read correctly.
    const int value = unkdic_.exactMatchSearch(key, ::strnlen(key, CHAR_NAME_SIZE));
    if (value == -1) {
      what_.failed_check(kSource, 155, "n.value != -1")
          << "cannot find UNK category: " << std::string(key, ::strnlen(key, CHAR_NAME_SIZE));
      return false;
    }
    unk_tokens_[i] = {unkdic_.token(value), unkdic_.token_size(value)};
  }

  space_ = property_.getCharInfo(0x20);

  bos_feature_ = param.get<std::string>("bos-feature");
  unk_feature_ = param.get<std::string>("unk-feature");
  // getBOSNode() points nodes straight at this string, so an empty one is refused here.
  if (bos_feature_.empty()) {
    what_.failed_check(kSource, 171, "*bos_feature_ != '\\0'") << "bos-feature is undefined in dicrc";
    return false;
  }
  max_grouping_size_ = param.get<unsigned long>("max-grouping-size");
  if (max_grouping_size_ == 0) max_grouping_size_ = 24;
  return true;
}

// A rejected node is just left unlinked. It stays in the pool and keeps its id until the allocator
// is rewound, so ids in a chain may have gaps.
template <class N, class P>
template <bool IsPartial>
void Tokenizer<N, P>::prepend(N* node, Lattice* lattice, N** result) const {
  if (IsPartial && !is_valid_node(*lattice, *node)) return;
  node->begin_next = *result;
  *result = node;
}

// The span starts at begin2, after the white space, while begin is where the lookup started. With
// one space before a three-byte character, length is 3 and full_length is 4.
template <class N, class P>
template <bool IsPartial>
void Tokenizer<N, P>::add_unknown(std::size_t category, const char* begin, const char* begin2,
                                  const char* end_pos, Allocator<N, P>* allocator,
                                  Lattice* lattice, N** result) const {
  if (category >= unk_tokens_.size()) return;
  // A span whose length with its white space does not fit 16 bits cannot be a node (a run of white
  // space as long as the scan limit).
  if (end_pos - begin > kMaxSpan) return;
  const Token* token = unk_tokens_[category].first;
  const std::size_t size = unk_tokens_[category].second;
  for (std::size_t k = 0; k < size; ++k) {
    N* node = allocator->newNode();
    node->left_id = token[k].left_id;
    node->right_id = token[k].right_id;
    node->posid = token[k].posid;
    node->word_cost = token[k].word_cost;
    // The feature is a pointer into unkdic_ or unk_feature_, not a copy, so the nodes depend on
    // this tokenizer staying open.
    node->feature = unk_feature_.empty() ? unkdic_.feature(token[k]) : unk_feature_.c_str();
    node->char_category = static_cast<std::uint8_t>(category);
    node->surface = begin2;
    node->length = static_cast<std::uint16_t>(end_pos - begin2);
    node->full_length = static_cast<std::uint16_t>(end_pos - begin);
    node->status = MECAB_UNK_NODE;
    prepend<IsPartial>(node, lattice, result);
  }
}

template <class N, class P>
template <bool IsPartial>
N* Tokenizer<N, P>::lookup(const char* begin, const char* end, Allocator<N, P>* allocator,
                           Lattice* lattice, bool* failed) const {
  if (failed) *failed = false;
  if (!begin || !end || end <= begin || dic_.empty()) return nullptr;
  // With the range cut here, a dictionary word plus its leading white space is at most 65535
  // bytes, and the casts to 16 bits below lose nothing.
  if (end - begin > kMaxSpan) end = begin + kMaxSpan;
  if (IsPartial) {
    // The next token boundary ends every candidate (kept within the span limit).
    const char* sentence = lattice->sentence();
    // The search starts one byte after begin because a boundary at begin itself opens this token.
    // With begin at 3 and boundaries at 3 and 6, the end becomes 6.
    const std::size_t from = static_cast<std::size_t>(begin - sentence) + 1;
    const std::size_t to = static_cast<std::size_t>(end - sentence);
    for (std::size_t pos = from; pos < to && pos < lattice->size(); ++pos) {
      if (lattice->boundary_constraint(pos) == MECAB_TOKEN_BOUNDARY) {
        end = sentence + pos;
        break;
      }
    }
  }

  // Skip white space: the first character against the white-space record, each later one against
  // the character before it.
  CharInfo cinfo{};
  std::size_t mblen = 0;
  const char* begin2 = begin;
  CharInfo mask = space_;
  // On a break, cinfo and mblen describe the first character that is not white space. If the loop
  // runs out instead, they describe the last white-space character and begin2 equals end.
  while (begin2 < end) {
    std::size_t len = 0;
    const CharInfo c = property_.getCharInfo(begin2, end, &len);
    cinfo = c;
    mblen = len;
    if (!c.isKindOf(mask) || len == 0) break;
    begin2 += len;
    mask = c;
  }

  N* result = nullptr;

  // Dictionary words, shortest first per dictionary, the node made last at the head.
  Dictionary::result_type* results = allocator->mutable_results();
  for (const auto& dic : dic_) {
    // The count is capped at the buffer size, so the loop below never reads past the results.
    const std::size_t found = std::min(
        dic->commonPrefixSearch(begin2, static_cast<std::size_t>(end - begin2), results,
                                allocator->results_size()),
        allocator->results_size());
    for (std::size_t i = 0; i < found; ++i) {
      const Token* token = dic->token(results[i]);
      const std::size_t size = dic->token_size(results[i]);
      for (std::size_t k = 0; k < size; ++k) {
        N* node = allocator->newNode();
        node->left_id = token[k].left_id;
        node->right_id = token[k].right_id;
        node->posid = token[k].posid;
        node->word_cost = token[k].word_cost;
        node->feature = dic->feature(token[k]);
        node->length = static_cast<std::uint16_t>(results[i].length);
        node->full_length = static_cast<std::uint16_t>(results[i].length + (begin2 - begin));
        node->surface = begin2;
        node->status = MECAB_NOR_NODE;
        node->char_category = static_cast<std::uint8_t>(cinfo.category);
        prepend<IsPartial>(node, lattice, &result);
      }
    }
  }

  // Once a word was found, unknown candidates are added only if the first character's category has
  // invoke set. In the partial form, words rejected by the constraints do not count as found.
  if (result && !cinfo.invoke) return result;

  const char* begin3 = begin2 + mblen;
  const char* group_end = nullptr;

  // Only white space was left: candidates for the last white-space character, past the end.
  if (begin3 > end) {
    add_unknown<IsPartial>(cinfo.category, begin, begin2, begin3, allocator, lattice, &result);
    if (result) return result;
  }

  if (cinfo.group) {
    // The scan stops once the run is too long both for a group and for the length candidates below
    // to reach its end: the candidates are then the same as after a scan of the whole run, without
    // rescanning long runs at every position.
    const std::size_t limit =
        std::max<std::size_t>(max_grouping_size_, cinfo.unk_length) + 1;
    const char* pos = begin3;
    CharInfo previous = cinfo;
    // The first character is not counted, so a maximum of 24 admits runs of 25 characters. With 24
    // and an unk_length of 2, limit is 25 and a longer scan stops at a count of 26, which yields
    // neither a group nor a group_end.
    std::size_t count = 0;
    while (pos < end && count <= limit) {
      std::size_t len = 0;
      const CharInfo c = property_.getCharInfo(pos, end, &len);
      if (len == 0 || !c.isKindOf(previous)) break;
      pos += len;
      previous = c;
      ++count;
    }
    if (count <= max_grouping_size_)
      add_unknown<IsPartial>(cinfo.category, begin, begin2, pos, allocator, lattice, &result);
    group_end = count <= limit ? pos : nullptr;
  }

  // Adds spans of 1, 2 and so on up to unk_length characters. Reaching group_end stops the loop,
  // so the grouped span is not made twice: three digits with grouping and unk_length 2 give spans
  // of 3, 1 and 2 characters.
  for (std::size_t i = 1; i <= cinfo.unk_length; ++i) {
    if (begin3 > end || begin3 == group_end) break;
    add_unknown<IsPartial>(cinfo.category, begin, begin2, begin3, allocator, lattice, &result);
    if (begin3 == end) break;
    std::size_t len = 0;
    const CharInfo c = property_.getCharInfo(begin3, end, &len);
    // Later characters are compared with the first one, unlike the grouping scan, which compares
    // neighbours.
    if (len == 0 || !cinfo.isKindOf(c)) break;
    begin3 += len;
  }

  // Covers a category with neither grouping nor an unk_length, where begin3 still marks the end of
  // the first character.
  if (!result)
    add_unknown<IsPartial>(cinfo.category, begin, begin2, begin3, allocator, lattice, &result);

  if (IsPartial && !result) {
    // No candidate passed the constraints: one node over the constrained token.
    const char* sentence = lattice->sentence();
    const char* pos = begin2;
    CharInfo last = cinfo;
    while (pos < end) {
      std::size_t len = 0;
      last = property_.getCharInfo(pos, end, &len);
      if (len == 0) break;
      pos += len;
      // Tested after a character is consumed, so the token takes at least one character and ends
      // at the first position not marked as inside it.
      if (lattice->boundary_constraint(static_cast<std::size_t>(pos - sentence)) != MECAB_INSIDE_TOKEN)
        break;
    }
    add_unknown<IsPartial>(last.category, begin, begin2, pos, allocator, lattice, &result);
    if (result) return result;
    // The templates gave no valid node, so the caller's feature is used. The node below skips
    // prepend() and its check, and its connection ids and cost stay zero from newNode().
    const char* feature = lattice->feature_constraint(static_cast<std::size_t>(begin - sentence));
    if (!feature) {
      std::string message = std::string(kSource) + "(368) [new_node->feature] ";
      lattice->set_what(message.c_str());
      // Tells this null apart from an empty lookup. The text goes to the lattice because this
      // const method cannot write what_.
      if (failed) *failed = true;
      return nullptr;
    }
    N* node = allocator->newNode();
    node->char_category = static_cast<std::uint8_t>(last.category);
    node->surface = begin2;
    node->length = static_cast<std::uint16_t>(pos - begin2);
    node->full_length = static_cast<std::uint16_t>(pos - begin);
    node->status = MECAB_UNK_NODE;
    node->feature = feature;
    return node;
  }
  return result;
}

template <class N, class P>
N* Tokenizer<N, P>::getBOSNode(Allocator<N, P>* allocator) const {
  N* node = allocator->newNode();
  node->surface = "BOS/EOS";
  node->feature = bos_feature_.c_str();
  node->is_best = 1;
  node->status = MECAB_BOS_NODE;
  return node;
}

// Shares the surface, feature and is_best of the begin node; only the status differs.
template <class N, class P>
N* Tokenizer<N, P>::getEOSNode(Allocator<N, P>* allocator) const {
  N* node = getBOSNode(allocator);
  node->status = MECAB_EOS_NODE;
  return node;
}

// Instantiating the class does not instantiate its member templates, so both forms of lookup are
// listed separately. The header declares all three extern, so the definitions must be emitted
// here.
template class Tokenizer<Krmecab_node_t, Krmecab_path_t>;
template Krmecab_node_t* Tokenizer<Krmecab_node_t, Krmecab_path_t>::lookup<false>(
    const char*, const char*, Allocator<Krmecab_node_t, Krmecab_path_t>*, Lattice*, bool*) const;
template Krmecab_node_t* Tokenizer<Krmecab_node_t, Krmecab_path_t>::lookup<true>(
    const char*, const char*, Allocator<Krmecab_node_t, Krmecab_path_t>*, Lattice*, bool*) const;

}  // namespace KrMeCab
