/*
 * Turns recorded slot pointers into character offsets and lengths, checking each index against
 * count_ first so that the null pointers of unfilled slots stay untouched.
 */
#include "front/tn/engine/cmn/regexp_results.h"

namespace vyn::RegExp {

match_result::match_result() : starts_(kSlots, nullptr), ends_(kSlots, nullptr) {}

int match_result::substart(int i) const {
    if (i < 0 || i >= count_) return -1;
    return static_cast<int>(starts_[static_cast<size_t>(i)] - text_);
}

int match_result::sublength(int i) const {
    if (i < 0 || i >= count_) return 0;
    return static_cast<int>(ends_[static_cast<size_t>(i)] - starts_[static_cast<size_t>(i)]);
}

}  // namespace vyn::RegExp
