/*
 * Loads a Japanese or Korean dictionary container from a file or from memory and installs it as
 * the image set of its language. Both roads decode the container into its parts and meet in one
 * function that builds the set. Installing is the last step, so a load that fails earlier prints
 * one line to stderr, returns false and does not reach the call that replaces the language's set.
 * Freeing goes through the same call with a null set.
 */
#include "front-japan/jtalk/dictionary_load.h"

#include <cstdio>
#include <memory>
#include <string>

#include "front-japan/jtalk/container_decoder.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/src/image_set.h"


namespace {

using KrMeCab::DictionaryImages;
using KrMeCab::ImageSet;
using KrMeCab::Language;

void report(const char* function, const std::string& error) {
  std::fprintf(stderr, "ERROR: %s() in dictionary_load: %s\n", function, error.c_str());
}

// Needs at least four parts in container order. The images only point into the decoded block, so
// its owner must be kept for as long as they are used.
DictionaryImages images_of(const jtalk::ContainerParts& parts) {
  DictionaryImages images;
  images.charbin = parts.parts[0].data();
  images.charbin_bytes = parts.parts[0].size();
  // The cast relies on the decoder starting each part on an 8-byte boundary.
  images.matrix = reinterpret_cast<const std::uint16_t*>(parts.parts[1].data());
  // Counted in 16-bit words: 10 bytes give 5, and an odd last byte is left out.
  images.matrix_words = parts.parts[1].size() / 2;
  images.sysdic = parts.parts[2].data();
  images.sysdic_bytes = parts.parts[2].size();
  images.unkdic = parts.parts[3].data();
  images.unkdic_bytes = parts.parts[3].size();
  return images;
}

// The Korean set's extra data: the break predictor's weights read from the model part.
bool korean_extra(const jtalk::ContainerParts& parts, std::shared_ptr<const void>* extra,
                  std::string* error) {
  // Index 4 exists only when five parts were asked for, so the caller tests the language first.
  const std::string_view model = parts.parts[4];
  if (model.size() < static_cast<std::size_t>(kKoreanModelMinBytes)) {
    *error = "the break predictor's model part has " + std::to_string(model.size()) +
             " bytes, less than the " + std::to_string(kKoreanModelMinBytes) + " its weights take";
    return false;
  }
  auto weights = Krfront::gru_init(model.data(), model.size(), error);
  if (!weights) return false;
  *extra = std::move(weights);
  return true;
}

bool install(const char* function, Language language, bool decoded, const jtalk::ContainerParts& parts,
             std::string error) {
  // This test must come first: after a failed decode the parts vector is empty and indexing it
  // would be undefined.
  if (!decoded) {
    report(function, error);
    return false;
  }
  std::shared_ptr<const void> extra;
  if (language == Language::Korean && !korean_extra(parts, &extra, &error)) {
    report(function, error);
    return false;
  }
  auto set = ImageSet::create(images_of(parts), parts.owner, std::move(extra), &error);
  if (!set) {
    report(function, error);
    return false;
  }
  KrMeCab::install_images(language, std::move(set));
  return true;
}

bool load_memory(const char* function, Language language, const char* buf, long len) {
  // Tested while still signed: cast to size_t, -1 would become a huge size.
  if (len <= 0) {
    report(function, "the container's length " + std::to_string(len) + " is not positive");
    return false;
  }
  const std::size_t count = language == Language::Japanese ? jtalk::kJapaneseParts : jtalk::kKoreanParts;
  jtalk::ContainerParts parts;
  std::string error;
  const bool decoded = jtalk::decode_container(buf, static_cast<std::size_t>(len), count, &parts, &error);
  return install(function, language, decoded, parts, std::move(error));
}

bool load_file(const char* function, Language language, const char* path) {
  const std::size_t count = language == Language::Japanese ? jtalk::kJapaneseParts : jtalk::kKoreanParts;
  jtalk::ContainerParts parts;
  std::string error;
  const bool decoded = jtalk::decode_container_file(path, count, &parts, &error);
  return install(function, language, decoded, parts, std::move(error));
}

}  // namespace

bool loaddict_jp(const char* path) { return load_file("loaddict_jp", Language::Japanese, path); }
bool loadmem_jp(const char* buf, long len) { return load_memory("loadmem_jp", Language::Japanese, buf, len); }
void freedict_jp() { KrMeCab::install_images(Language::Japanese, nullptr); }

bool loaddict_kr(const char* path) { return load_file("loaddict_kr", Language::Korean, path); }
bool loadmem_kr(const char* buf, long len) { return load_memory("loadmem_kr", Language::Korean, buf, len); }
// The break predictor's weights go with the Korean set they belong to.
void freedict_kr() { KrMeCab::install_images(Language::Korean, nullptr); }
