/*
 * Finds the cheapest segmentation of a lattice's sentence by dynamic programming over byte
 * positions, then derives marginal probabilities and output links from the same nodes. analyze()
 * is the driver: partial input is unpacked first because it replaces the sentence, then the search
 * files nodes in two lists per position, those beginning there and those ending there. The later
 * passes share these lists, the prev links and, when requested, the path records. open() has to
 * succeed beforehand, since the search relies on its check that dictionary and transition table
 * fit each other.
 */
#include "front-japan/korea/src/viterbi.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/viterbi";
// Starting bound of the minimum search: a total must be below it to be chosen. It is held in 64
// bits so that larger sums compare correctly instead of wrapping.
constexpr std::int64_t kInitialCost = 2147483647;
// Beyond this gap the smaller term changes the sum by a factor of less than e^-50, about 2e-22,
// which a double cannot register beside 1.
constexpr double kMinusLogEpsilon = 50.0;

// Returns log(e^x + e^y) without leaving log space. The larger value is factored out, so the
// exponent is at most 0 and exp cannot overflow; two zeros give log(2), about 0.693. With `first`
// set, x holds no term yet and is ignored.
double logsumexp(double x, double y, bool first) {
  if (first) return y;
  const double vmin = std::min(x, y);
  const double vmax = std::max(x, y);
  if (vmax > vmin + kMinusLogEpsilon) return vmax;
  return vmax + std::log(std::exp(vmin - vmax) + 1.0);
}

// Adds up, in log space, the weights of the ways to reach the node, so the alpha of its left
// neighbours must be final. A node without left paths keeps 0.
void calc_alpha(Krmecab_node_t* n, double theta) {
  n->alpha = 0.0f;
  for (const Krmecab_path_t* path = n->lpath; path; path = path->lnext)
    n->alpha = static_cast<float>(
        logsumexp(n->alpha, -theta * path->cost + path->lnode->alpha, path == n->lpath));
}

// Mirror of calc_alpha along the right paths, covering the ways from the node to the sentence end;
// the right neighbours' beta must be final first.
void calc_beta(Krmecab_node_t* n, double theta) {
  n->beta = 0.0f;
  for (const Krmecab_path_t* path = n->rpath; path; path = path->rnext)
    n->beta = static_cast<float>(
        logsumexp(n->beta, -theta * path->cost + path->rnode->beta, path == n->rpath));
}

// Connects every node of the chain beginning at `pos` to its cheapest left neighbour.
template <bool IsAllPath>
bool connect(std::size_t pos, Krmecab_node_t* rnode, Krmecab_node_t** end_node_list,
             const Connector& connector, NodeAllocator* allocator) {
  for (; rnode; rnode = rnode->begin_next) {
    std::int64_t best_cost = kInitialCost;
    Krmecab_node_t* best_node = nullptr;
    // What depends on the right node alone is looked up once for all its left neighbours.
    const std::int16_t* costs = connector.costs_into(rnode->left_id);
    const int rcost = connector.right_cost(rnode);
    for (Krmecab_node_t* lnode = end_node_list[pos]; lnode; lnode = lnode->end_next) {
      const int lcost = costs[lnode->right_id] + rcost;
      // With a left total of 100, a table entry of 20 and a right cost of 30, lcost is 50 and the
      // candidate total 150.
      const std::int64_t cost = lnode->cost + static_cast<std::int64_t>(lcost);
      // On a tie the node met first stays. Nodes are put at the head of the end chain, so that is
      // the one added last.
      if (cost < best_cost) {
        best_node = lnode;
        best_cost = cost;
      }
      // One record joins two lists, the right node's lpath and the left node's rpath, so that the
      // forward and backward sums can share it. Its cost covers this step alone, not the left
      // node's total.
      if (IsAllPath) {
        Krmecab_path_t* path = allocator->newPath();
        path->cost = lcost;
        path->rnode = rnode;
        path->lnode = lnode;
        path->lnext = rnode->lpath;
        rnode->lpath = path;
        path->rnext = lnode->rpath;
        lnode->rpath = path;
      }
    }
    // Callers pass a position where some node ends, so this means that no total stayed below
    // kInitialCost.
    if (!best_node) return false;
    rnode->prev = best_node;
    rnode->next = nullptr;
    rnode->cost = best_cost;
    // Makes the node a left neighbour for the position just past it: one starting at 3 with
    // full_length 2 is filed under 5.
    const std::size_t x = rnode->full_length + pos;
    rnode->end_next = end_node_list[x];
    end_node_list[x] = rnode;
  }
  return true;
}

// Drops candidates that would end past the sentence (white space running to the end): no path can
// use them, and their surfaces lie outside the text.
Krmecab_node_t* drop_past_end(Krmecab_node_t* chain, std::size_t pos, std::size_t size) {
  // Relinks the chain in place and keeps its order. At position 3 of a 5-byte text, full_length 2
  // ends at 5 and stays, while 3 would end at 6 and goes. This must run before connect, which uses
  // the end position as an index.
  Krmecab_node_t* head = nullptr;
  Krmecab_node_t** tail = &head;
  for (Krmecab_node_t* node = chain; node; node = node->begin_next) {
    if (pos + node->full_length > size) continue;
    *tail = node;
    tail = &node->begin_next;
  }
  *tail = nullptr;
  return head;
}

}  // namespace

bool Viterbi::open(const Param& param, const DictionaryImages& images) {
  tokenizer_ = std::make_unique<NodeTokenizer>();
  if (!tokenizer_->open(param, images)) {
    what_.failed_check(kSource, 50, "tokenizer_->open(param)") << tokenizer_->what();
    return false;
  }
  if (!tokenizer_->dictionary_info()) {
    what_.failed_check(kSource, 54, "tokenizer_->dictionary_info()") << "Dictionary is empty";
    return false;
  }
  connector_ = std::make_unique<Connector>();
  if (!connector_->open(param, images)) {
    what_.failed_check(kSource, 57, "connector_->open(param)") << connector_->what();
    return false;
  }
  const Krmecab_dictionary_info_t* info = tokenizer_->dictionary_info();
  // The context ids of dictionary nodes index the connector's costs during the search, so both
  // sizes must agree.
  if (!(info->lsize == connector_->left_size() && info->rsize == connector_->right_size())) {
    what_.failed_check(kSource, 63,
                       "tokenizer_->dictionary_info()->lsize == connector_->left_size() && "
                       "tokenizer_->dictionary_info()->rsize == connector_->right_size()")
        << "Transition table and dictionary are not compatible";
    return false;
  }
  // The sentence-begin and sentence-end nodes use context id 0: an empty table cannot price them.
  if (connector_->left_size() == 0 || connector_->right_size() == 0) {
    what_.failed_check(kSource, 70, "connector_->left_size() > 0 && connector_->right_size() > 0")
        << "Transition table is empty";
    return false;
  }
  return true;
}

bool Viterbi::analyze(Lattice* lattice) const {
  if (!lattice || !lattice->sentence() || !tokenizer_ || !connector_) return false;
  if (!initPartial(lattice)) return false;

  bool result = false;
  // N-best and marginals need the connections that lost as well; the plain search gets by with
  // prev links and allocates no path records.
  const bool all_path =
      lattice->has_request_type(MECAB_NBEST) || lattice->has_request_type(MECAB_MARGINAL_PROB);
  if (all_path) {
    result = lattice->has_constraint() ? viterbi<true, true>(lattice) : viterbi<true, false>(lattice);
  } else {
    result = lattice->has_constraint() ? viterbi<false, true>(lattice) : viterbi<false, false>(lattice);
  }
  if (!result) return false;
  // The order matters: buildBestLattice follows the prev links left by the search, and
  // buildAllLattice may then overwrite them.
  return forwardbackward(lattice) && buildBestLattice(lattice) && buildAllLattice(lattice) &&
         initNBest(lattice);
}

template <bool IsAllPath, bool IsPartial>
bool Viterbi::viterbi(Lattice* lattice) const {
  Krmecab_node_t** end_node_list = lattice->end_nodes();
  Krmecab_node_t** begin_node_list = lattice->begin_nodes();
  if (!end_node_list || !begin_node_list) return false;
  NodeAllocator* allocator = lattice->allocator();
  const std::size_t len = lattice->size();
  const char* begin = lattice->sentence();
  const char* end = begin + len;

  Krmecab_node_t* bos_node = tokenizer_->getBOSNode(allocator);
  bos_node->surface = begin;
  // The begin node counts as ending at 0, which gives the first words a left neighbour.
  end_node_list[0] = bos_node;

  for (std::size_t pos = 0; pos < len; ++pos) {
    // No node ends here, so nothing beginning here could be reached.
    if (!end_node_list[pos]) continue;
    bool failed = false;
    Krmecab_node_t* right_node =
        tokenizer_->template lookup<IsPartial>(begin + pos, end, allocator, lattice, &failed);
    if (failed) return false;
    right_node = drop_past_end(right_node, pos, len);
    begin_node_list[pos] = right_node;
    if (!connect<IsAllPath>(pos, right_node, end_node_list, *connector_, allocator)) {
      lattice->set_what("too long sentence.");
      return false;
    }
  }

  Krmecab_node_t* eos_node = tokenizer_->getEOSNode(allocator);
  eos_node->surface = end;
  begin_node_list[len] = eos_node;
  // Walks back from the sentence end to the last position where a node ends. After trailing white
  // space was dropped this lies before len: for "ab " it can be 2 instead of 3.
  for (std::size_t pos = len + 1; pos-- > 0;) {
    if (end_node_list[pos]) {
      if (!connect<IsAllPath>(pos, eos_node, end_node_list, *connector_, allocator)) {
        lattice->set_what("too long sentence.");
        return false;
      }
      break;
    }
  }
  // connect also files the end node in an end list. If that was position 0, as an empty sentence
  // allows, the begin node must be put back at its head for the later passes.
  end_node_list[0] = bos_node;
  begin_node_list[len] = eos_node;
  return true;
}

bool Viterbi::initPartial(Lattice* lattice) {
  // Ordinary text with constraints needs fixed edges as well, so both ends of the sentence become
  // token boundaries.
  if (!lattice->has_request_type(MECAB_PARTIAL)) {
    if (lattice->has_constraint()) {
      lattice->set_boundary_constraint(0, MECAB_TOKEN_BOUNDARY);
      lattice->set_boundary_constraint(lattice->size(), MECAB_TOKEN_BOUNDARY);
    }
    return true;
  }

  const std::size_t size = lattice->size();
  // Tokens point into this copy, which is cut up with NULs, so they stay readable when
  // set_sentence replaces the lattice's text below.
  char* str = lattice->allocator()->partial_buffer(size + 1);
  std::memcpy(str, lattice->sentence(), size);
  str[size] = '\0';

  struct Token {
    const char* surface;
    std::size_t length;
    const char* pattern;  // NUL-ended, or null
  };
  std::vector<Token> tokens;
  std::string sentence;
  // Each line is "surface" or "surface TAB pattern". The input "ab\tN\nc\nEOS" gives the tokens ab
  // (pattern N) and c, and the sentence "abc". An empty line, such as the one after a final
  // newline, adds a token of length 0.
  for (std::size_t line = 0; line <= size;) {
    char* start = str + line;
    std::size_t eol = line;
    while (eol < size && str[eol] != '\n') ++eol;
    str[eol] = '\0';
    line = eol + 1;
    char* tab = std::strchr(start, '\t');
    if (!tab) {
      if (std::strcmp(start, "EOS") == 0) break;
      tokens.push_back({start, std::strlen(start), nullptr});
    } else {
      *tab = '\0';
      char* pattern = tab + 1;
      char* tab2 = std::strchr(pattern, '\t');
      // Text after a second tab is not part of the pattern.
      if (tab2) *tab2 = '\0';
      tokens.push_back({start, static_cast<std::size_t>(tab - start), pattern});
    }
    if (eol >= size) break;
  }
  for (const Token& t : tokens) sentence.append(t.surface, t.length);

  lattice->set_sentence(sentence.c_str(), sentence.size());  // copied in partial mode

  std::size_t pos = 0;
  for (const Token& t : tokens) {
    lattice->set_boundary_constraint(pos, MECAB_TOKEN_BOUNDARY);
    lattice->set_boundary_constraint(pos + t.length, MECAB_TOKEN_BOUNDARY);
    // A token with a pattern must stay whole, so its inner bytes are closed to boundaries; one
    // without a pattern may still be split. In the example, 0, 2 and 3 become boundaries and 1 an
    // inside position.
    if (t.pattern) {
      lattice->set_feature_constraint(pos, pos + t.length, t.pattern);
      for (std::size_t n = 1; n < t.length; ++n)
        lattice->set_boundary_constraint(pos + n, MECAB_INSIDE_TOKEN);
    }
    pos += t.length;
  }
  return true;
}

bool Viterbi::forwardbackward(Lattice* lattice) {
  if (!lattice->has_request_type(MECAB_MARGINAL_PROB)) return true;
  Krmecab_node_t** end_node_list = lattice->end_nodes();
  Krmecab_node_t** begin_node_list = lattice->begin_nodes();
  const std::size_t len = lattice->size();
  const double theta = lattice->theta();

  end_node_list[0]->alpha = 0.0f;
  // Ascending order makes left neighbours final before they are read; the beta sweep runs in
  // descending order for the same reason.
  for (std::size_t pos = 0; pos <= len; ++pos)
    for (Krmecab_node_t* node = begin_node_list[pos]; node; node = node->begin_next)
      calc_alpha(node, theta);

  begin_node_list[len]->beta = 0.0f;
  for (std::size_t pos = len + 1; pos-- > 0;)
    for (Krmecab_node_t* node = end_node_list[pos]; node; node = node->end_next)
      calc_beta(node, theta);

  // All paths meet in the end node, so its alpha is the log of their total weight. Two paths of
  // equal cost give each of their middle nodes a probability of 0.5.
  const double Z = begin_node_list[len]->alpha;
  lattice->set_Z(Z);

  for (std::size_t pos = 0; pos <= len; ++pos) {
    for (Krmecab_node_t* node = begin_node_list[pos]; node; node = node->begin_next) {
      const float ab = node->alpha + node->beta;
      node->prob = static_cast<float>(std::exp(static_cast<double>(ab) - Z));
      for (Krmecab_path_t* path = node->lpath; path; path = path->lnext)
        path->prob = static_cast<float>(std::exp(static_cast<double>(path->lnode->alpha) -
                                                 theta * path->cost +
                                                 static_cast<double>(path->rnode->beta) - Z));
    }
  }
  return true;
}

bool Viterbi::buildBestLattice(Lattice* lattice) {
  Krmecab_node_t* node = lattice->eos_node();
  // The search stored only backward links; this adds the forward ones that output follows. The
  // walk stops at the node without a predecessor, which is not marked as best.
  for (Krmecab_node_t* prev = nullptr; node && node->prev;) {
    node->is_best = 1;
    prev = node->prev;
    prev->next = node;
    node = prev;
  }
  return true;
}

bool Viterbi::buildAllLattice(Lattice* lattice) {
  if (!lattice->has_request_type(MECAB_ALL_MORPHS)) return true;
  Krmecab_node_t* prev = lattice->bos_node();
  Krmecab_node_t** begin_node_list = lattice->begin_nodes();
  const std::size_t len = lattice->size();
  // Replaces the best-path links with one list of all nodes by start position. is_best is
  // untouched, so the best path can still be told apart.
  for (std::size_t pos = 0; pos <= len; ++pos) {
    for (Krmecab_node_t* node = begin_node_list[pos]; node; node = node->begin_next) {
      prev->next = node;
      node->prev = prev;
      prev = node;
    }
  }
  return true;
}

bool Viterbi::initNBest(Lattice* lattice) {
  if (!lattice->has_request_type(MECAB_NBEST)) return true;
  lattice->allocator()->nbest_generator()->set(lattice);
  return true;
}

bool Viterbi::buildResultForNBest(Lattice* lattice) { return buildAllLattice(lattice); }

bool Viterbi::buildAlternative(Lattice* lattice) {
  const Krmecab_node_t* bos = lattice->bos_node();
  if (!bos) return false;
  for (const Krmecab_node_t* node = bos; node; node = node->next) {
    if (node->status == MECAB_BOS_NODE || node->status == MECAB_EOS_NODE) continue;
    std::fwrite(node->surface, 1, node->length, stdout);
    std::printf("\t%s\n", node->feature);
    // Start including leading white space, which is how begin lists are indexed: surface offset 4,
    // length 2 and full_length 3 give 3.
    const std::size_t pos = static_cast<std::size_t>(node->surface - lattice->sentence()) +
                            node->length - node->full_length;
    for (const Krmecab_node_t* anode = lattice->begin_nodes(pos); anode; anode = anode->begin_next) {
      // Both lengths must match, so alternatives cover the same bytes; the listed node itself
      // matches too if it is in the chain.
      if (anode->length == node->length && anode->full_length == node->full_length) {
        std::printf("@ ");
        std::fwrite(anode->surface, 1, anode->length, stdout);
        std::printf("\t%s\n", anode->feature);
      }
    }
    std::fflush(stdout);
  }
  std::printf("EOS\n");
  std::fflush(stdout);
  return true;
}

}  // namespace KrMeCab
