/*
 * Reads the four parts of a dictionary directory one after another, stops at the first that fails,
 * and hands views of the buffers to ImageSet::create. The holder of the buffers goes along as the
 * set's owner, so the views and the memory behind them share one lifetime.
 */
#include "front-japan/korea/src/image_files.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

namespace {

// One file's bytes in 8-byte aligned storage.
struct AlignedBytes {
  // The 64-bit element type is what gives the alignment; `bytes` keeps the true file length, since
  // the last word may end in padding.
  std::vector<std::uint64_t> words;
  std::size_t bytes = 0;
  const char* data() const { return reinterpret_cast<const char*>(words.data()); }
};

bool read_file(const std::string& path, AlignedBytes* out, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  out->bytes = static_cast<std::size_t>(size);
  // Rounds up to whole words and zeroes them: a 13-byte file takes 2 words, and the last 3 bytes
  // stay zero.
  out->words.assign((out->bytes + 7) / 8, 0);
  in.seekg(0);
  // An empty file skips the read and succeeds here; whether an empty part is acceptable is left to
  // the validation.
  if (out->bytes && !in.read(reinterpret_cast<char*>(out->words.data()), size)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return true;
}

struct DirectoryImages {
  AlignedBytes charbin, matrix, sysdic, unkdic;
};

}  // namespace

std::shared_ptr<const ImageSet> load_image_directory(const std::string& dir, std::string* error,
                                                     std::shared_ptr<const void> extra) {
  auto files = std::make_shared<DirectoryImages>();
  if (!read_file(create_filename(dir, CHAR_PROPERTY_FILE), &files->charbin, error) ||
      !read_file(create_filename(dir, MATRIX_FILE), &files->matrix, error) ||
      !read_file(create_filename(dir, SYS_DIC_FILE), &files->sysdic, error) ||
      !read_file(create_filename(dir, UNK_DIC_FILE), &files->unkdic, error))
    return nullptr;
  DictionaryImages images;
  images.charbin = files->charbin.data();
  images.charbin_bytes = files->charbin.bytes;
  images.matrix = reinterpret_cast<const std::uint16_t*>(files->matrix.words.data());
  images.matrix_words = files->matrix.bytes / 2;
  images.sysdic = files->sysdic.data();
  images.sysdic_bytes = files->sysdic.bytes;
  images.unkdic = files->unkdic.data();
  images.unkdic_bytes = files->unkdic.bytes;
  // Moving `files` passes on the pointer alone. The vectors stay where they are, so the addresses
  // in `images` remain right.
  return ImageSet::create(images, std::move(files), std::move(extra), error);
}

}  // namespace KrMeCab
