// The container loader on arbitrary bytes: the first byte picks the form, raw bytes as the container
// itself, or the rest as content behind a plausible header (lengths taken from the input) compressed
// into one zstd frame, with or without its content size; both languages. A load either fails cleanly
// or installs validated images.
#include <zstd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "front-japan/jtalk/dictionary_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool korean = data[0] & 1;
  const bool framed = data[0] & 2;
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const std::size_t rest_size = size - 1;
  std::vector<char> container;
  if (!framed) {
    container.assign(rest, rest + rest_size);
  } else {
    // Header: part lengths from the input's bytes, so that they often fit the content.
    const std::size_t parts = korean ? 5 : 4;
    std::string content;
    for (std::size_t i = 0; i < parts; ++i) {
      std::uint32_t length = i < rest_size ? static_cast<std::uint8_t>(rest[i]) : 0;
      if (data[0] & 4) length |= 0x80000000u;  // negative lengths now and then
      char b[4];
      std::memcpy(b, &length, 4);
      content.append(b, 4);
    }
    content.append(rest, rest_size);
    // Now and then a frame that does not record its content size, as a streaming writer makes it.
    container.resize(ZSTD_compressBound(content.size()));
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    if (!cctx) return 0;
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, (data[0] & 16) ? 0 : 1);
    ZSTD_inBuffer in{content.data(), content.size(), 0};
    ZSTD_outBuffer out{container.data(), container.size(), 0};
    const std::size_t left = (data[0] & 16) ? ZSTD_compressStream2(cctx, &out, &in, ZSTD_e_end)
                                            : ZSTD_compress2(cctx, container.data(), container.size(),
                                                             content.data(), content.size());
    ZSTD_freeCCtx(cctx);
    if (ZSTD_isError(left) || ((data[0] & 16) && left != 0)) return 0;
    container.resize((data[0] & 16) ? out.pos : left);
    if (data[0] & 8 && !container.empty()) container.pop_back();  // truncated
  }
  const long length = static_cast<long>(container.size());
  if (korean) {
    loadmem_kr(container.data(), length);
    freedict_kr();
  } else {
    loadmem_jp(container.data(), length);
    freedict_jp();
  }
  return 0;
}
