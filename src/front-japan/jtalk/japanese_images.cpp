/*
 * Each accessor takes the current Japanese image set afresh and lets it go before returning, so a
 * pointer and its length come from two separate look-ups, and a load between them can change the
 * set.
 */
#include "front-japan/jtalk/japanese_images.h"

#include <memory>

#include "front-japan/korea/src/image_set.h"

namespace {

KrMeCab::DictionaryImages current() {
  const auto set = KrMeCab::current_images(KrMeCab::Language::Japanese);
  return set ? set->images() : KrMeCab::DictionaryImages{};
}

}  // namespace

const char* getcharbin_jp() { return current().charbin; }
int getcharlen_jp() { return static_cast<int>(current().charbin_bytes); }
const std::uint16_t* getmatrixbin_jp() { return current().matrix; }
int getmatrixlen_jp() { return static_cast<int>(current().matrix_words); }
const char* getsysdict_jp() { return current().sysdic; }
int getsyslen_jp() { return static_cast<int>(current().sysdic_bytes); }
const char* getunkdict_jp() { return current().unkdic; }
int getunklen_jp() { return static_cast<int>(current().unkdic_bytes); }
