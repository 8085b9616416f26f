// One compiled dictionary held in memory (character categories, connection matrix, system and
// unknown-word dictionaries), shared read-only by every analysis that runs on it.
//
// The analyser reads these images in place and never copies them. A set is checked once, when it is
// made; an analysis built on a set holds a reference to it for its whole run, so a set replaced or
// released meanwhile stays alive until its last analysis ends. One current set per language is kept
// process-wide; installing and reading the current set are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace KrMeCab {

// Borrowed views of the four parts. Each part starts 8-byte aligned.
struct DictionaryImages {
  const char* charbin = nullptr;
  std::size_t charbin_bytes = 0;
  const std::uint16_t* matrix = nullptr;
  std::size_t matrix_words = 0;  // 16-bit words; an odd last byte of the part is not counted
  const char* sysdic = nullptr;
  std::size_t sysdic_bytes = 0;
  const char* unkdic = nullptr;
  std::size_t unkdic_bytes = 0;
};

// Checks everything an analysis relies on, so that building an analyser per call needs no check that
// can fail on the data: char.bin length equal to 32 N + 262144 and category ids below N; matrix of
// L x R + 2 words; each dictionary's magic, version 102, header sizes inside the image, double array a
// multiple of 8 bytes and tokens of 16, token context ids below the matrix sizes, features inside their
// area and NUL-ended, every trie step inside the double array; the system dictionary's context counts
// equal to the matrix's. On failure returns false and puts one line saying what is wrong in *error.
bool validate_images(const DictionaryImages& images, std::string* error);

class ImageSet {
 public:
  // Validates `images` and wraps them. `owner` keeps the bytes alive for the set's lifetime; `extra`
  // is data that lives and dies with the images (the Korean break predictor's weights). Returns null
  // and fills *error when validation fails.
  static std::shared_ptr<const ImageSet> create(const DictionaryImages& images,
                                                std::shared_ptr<const void> owner,
                                                std::shared_ptr<const void> extra,
                                                std::string* error);

  const DictionaryImages& images() const { return images_; }
  const std::shared_ptr<const void>& extra() const { return extra_; }

  ImageSet(const DictionaryImages& images, std::shared_ptr<const void> owner,
           std::shared_ptr<const void> extra)
      : images_(images), owner_(std::move(owner)), extra_(std::move(extra)) {}

 private:
  DictionaryImages images_;
  std::shared_ptr<const void> owner_;
  std::shared_ptr<const void> extra_;
};

enum class Language { Japanese, Korean };

// The process-wide current set of a language: a snapshot that stays valid while it is held (null when
// none is installed).
std::shared_ptr<const ImageSet> current_images(Language language);

// Makes `set` the current set of `language` (null releases it). Analyses already running keep theirs.
void install_images(Language language, std::shared_ptr<const ImageSet> set);

}  // namespace KrMeCab
