// Containers for the tests of the Japanese and Korean front end: made by the writers from given parts,
// and the Japanese dictionary of the installed package when it is there.
#pragma once

#include <zstd.h>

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
