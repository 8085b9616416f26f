/*
 * Supplies the numbers behind edge prices: a matrix read in place and a list of penalties by part
 * of speech. Opening checks the two size words against the word count before storing them, because
 * the inline cost functions index with lsize_ and do no range check. The image must therefore
 * outlive the connector.
 */
#include "front-japan/korea/src/connector.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "front-japan/korea/src/param.h"

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/connector";
constexpr std::size_t kPenaltyListBytes = 511;  // the list is cut to this many bytes before splitting
constexpr std::size_t kPenaltyFields = 64;

}  // namespace

bool Connector::open(const Param& param, const DictionaryImages& images) {
  const std::string name = create_filename(param.get<std::string>("dicdir"), MATRIX_FILE);
  const std::string list = param.get<std::string>("left-space-penalty-factor");
  return open(name.c_str(), list.c_str(), images, "r");
}

bool Connector::open(const char* /*name*/, const char* penalty_list, const DictionaryImages& images,
                     const char* /*mode*/) {
  const std::uint16_t* matrix = images.matrix;
  matrix_ = matrix ? reinterpret_cast<const std::int16_t*>(matrix + 2) : nullptr;
  KRMECAB_CHECK_FALSE(what_, kSource, 36, matrix_) << "matrix is NULL";
  const std::size_t words = images.matrix_words;
  // Must come before the two size words are read.
  KRMECAB_CHECK_FALSE(what_, kSource, 36, words >= 2) << "connector file size is invalid:";
  const std::uint16_t lsize = matrix[0];
  const std::uint16_t rsize = matrix[1];
  // The product is taken in 64 bits, since two 16-bit sizes can overflow an int. A 3 x 2 matrix
  // needs 3 * 2 + 2 = 8 words.
  KRMECAB_CHECK_FALSE(what_, kSource, 36,
                      static_cast<std::uint64_t>(lsize) * rsize + 2 == words && lsize > 0 && rsize > 0)
      << "connector file size is invalid:";
  lsize_ = lsize;
  rsize_ = rsize;
  set_left_space_penalty_factor(penalty_list);
  return true;
}

// Adds to the pairs already held; "12,3000,7" adds the pair (12, 3000) and drops the 7.
void Connector::set_left_space_penalty_factor(const char* list) {
  if (!list) return;
  const std::string copy(list, strnlen(list, kPenaltyListBytes));
  if (copy.empty()) return;
  const std::vector<std::string> fields = split_csv(copy, kPenaltyFields);
  // Pairs of (posid, cost); an unpaired last field has no cost and is left out.
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    SpacePenalty p;
    // Base 0 accepts 0x10 as 16 and reads 010 as octal 8. Text that is no number gives 0, and the
    // cast keeps the low 16 bits.
    p.posid = static_cast<std::uint16_t>(std::strtoul(fields[i].c_str(), nullptr, 0));
    p.cost = static_cast<std::int32_t>(std::strtol(fields[i + 1].c_str(), nullptr, 0));
    penalties_.push_back(p);
  }
}

// The first match wins, so a pair appended later does not override an earlier one with the same
// posid.
int Connector::listed_penalty(std::uint16_t posid) const {
  for (const SpacePenalty& p : penalties_)
    if (p.posid == posid) return p.cost;
  return 0;
}

}  // namespace KrMeCab
