/*
 * Answers each query by taking the current Korean set afresh and returning one field of its views.
 * Two calls in a row can therefore read different sets when an install falls between them, and a
 * length then need not belong to the pointer fetched before it.
 */
#include "front-japan/korea/src/korean_images.h"

#include <climits>
#include <cstddef>

#include "front-japan/korea/src/image_set.h"

namespace {

// The current Korean images; the set stays installed (and the pointers valid) until it is replaced.
KrMeCab::DictionaryImages korean() {
  const auto set = KrMeCab::current_images(KrMeCab::Language::Korean);
  return set ? set->images() : KrMeCab::DictionaryImages{};
}

// Clamps instead of wrapping, so a length above INT_MAX comes back as INT_MAX and not as a
// negative number.
int as_int(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

}  // namespace

const char* getcharbin_kr() { return korean().charbin; }
int getcharlen_kr() { return as_int(korean().charbin_bytes); }
const std::uint16_t* getmatrixbin_kr() { return korean().matrix; }
int getmatrixlen_kr() { return as_int(korean().matrix_words); }
const char* getsysdict_kr() { return korean().sysdic; }
int getsyslen_kr() { return as_int(korean().sysdic_bytes); }
const char* getunkdict_kr() { return korean().unkdic; }
int getunklen_kr() { return as_int(korean().unkdic_bytes); }
