// Containers for the tests of the Japanese and Korean front end: made by the writers from given parts,
// and the Japanese dictionary of the installed package when it is there.
#pragma once

#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "writers/dict_container_writer.h"

namespace jktest {

inline constexpr const char* kNaistDir = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

inline std::vector<char> container(const std::vector<std::string_view>& parts) {
  std::vector<char> out;
  std::string error;
  tts::tools::writeDictContainer(parts, &out, &error, 1);
  return out;
}

inline std::vector<char> frame(std::string_view content) {
  std::vector<char> out;
  std::string error;
  tts::tools::zstdFrame(content, &out, &error, 1);
  return out;
}

// A frame that does not record its content size.
inline std::vector<char> frame_without_size(std::string_view content) {
  std::vector<char> out(ZSTD_compressBound(content.size()));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
  ZSTD_inBuffer in{content.data(), content.size(), 0};
  ZSTD_outBuffer o{out.data(), out.size(), 0};
  ZSTD_compressStream2(cctx, &o, &in, ZSTD_e_end);
  ZSTD_freeCCtx(cctx);
  out.resize(o.pos);
  return out;
}

// The same container recompressed into a frame that does not record its content size, as a streaming
// writer makes it; empty when `container` is not one frame that gives its size.
inline std::vector<char> without_size(const std::vector<char>& container) {
  const unsigned long long size = ZSTD_getFrameContentSize(container.data(), container.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return {};
  std::string content(static_cast<std::size_t>(size), '\0');
  const std::size_t got = ZSTD_decompress(content.data(), content.size(), container.data(), container.size());
  if (ZSTD_isError(got) || got != size) return {};
  return frame_without_size(content);
}

// A frame of `header` followed by `zeros` zero bytes, compressed piece by piece (the content is never
// held whole), with or without its content size.
inline std::vector<char> zero_padded_frame(std::string_view header, unsigned long long zeros, bool with_size) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, with_size ? 1 : 0);
  if (with_size) ZSTD_CCtx_setPledgedSrcSize(cctx, header.size() + zeros);
  std::vector<char> out;
  std::vector<char> piece(ZSTD_CStreamOutSize());
  const std::string block(1 << 20, '\0');
  auto feed = [&](std::string_view in_bytes, ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{in_bytes.data(), in_bytes.size(), 0};
    for (;;) {
      ZSTD_outBuffer o{piece.data(), piece.size(), 0};
      const std::size_t left = ZSTD_compressStream2(cctx, &o, &in, mode);
      out.insert(out.end(), piece.data(), piece.data() + o.pos);
      if (ZSTD_isError(left)) return;
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) return;
    }
  };
  feed(header, ZSTD_e_continue);
  for (unsigned long long left = zeros; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(left, block.size()));
    feed(std::string_view(block.data(), n), ZSTD_e_continue);
    left -= n;
  }
  feed({}, ZSTD_e_end);
  ZSTD_freeCCtx(cctx);
  return out;
}

inline bool read_file(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The installed Japanese dictionary as a container (empty when the package is not installed).
inline const std::vector<char>& naist_container() {
  static const std::vector<char> bytes = [] {
    std::string parts[4];
    const char* names[4] = {"char.bin", "matrix.bin", "sys.dic", "unk.dic"};
    for (int i = 0; i < 4; ++i)
      if (!read_file(std::string(kNaistDir) + "/" + names[i], &parts[i])) return std::vector<char>();
    return container({parts[0], parts[1], parts[2], parts[3]});
  }();
  return bytes;
}

#define JK_REQUIRE_NAIST()                                                                              \
  if (jktest::naist_container().empty())                                                                \
  GTEST_SKIP() << "needs the package open-jtalk-mecab-naist-jdic (" << jktest::kNaistDir << ")"

}  // namespace jktest
