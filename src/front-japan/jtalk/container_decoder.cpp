#include "front-japan/jtalk/container_decoder.h"

#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/byte_buffer.h"
#include "common/cursor.h"

namespace jtalk {

namespace {

// Where the compressed bytes come from, one piece at a time.
class Source {
 public:
  virtual ~Source() = default;
  // Points *in at the next piece (empty at the end of the input). False on a read error.
  virtual bool next(ZSTD_inBuffer* in, std::string* error) = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(const char* data, std::size_t size) : data_(data), size_(size) {}
  bool next(ZSTD_inBuffer* in, std::string*) override {
    const std::size_t piece = std::min(ZSTD_DStreamInSize(), size_ - pos_);
    *in = ZSTD_inBuffer{data_ + pos_, piece, 0};
    pos_ += piece;
    return true;
  }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class FileSource : public Source {
 public:
  explicit FileSource(std::FILE* file) : file_(file), piece_(ZSTD_DStreamInSize()) {}
  bool next(ZSTD_inBuffer* in, std::string* error) override {
    const std::size_t got = std::fread(piece_.data(), 1, piece_.size(), file_.get());
    if (got == 0 && std::ferror(file_.get())) {
      *error = "the container file cannot be read";
      return false;
    }
    *in = ZSTD_inBuffer{piece_.data(), got, 0};
    return true;
  }

 private:
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> piece_;
};

struct StreamFree {
  void operator()(ZSTD_DStream* s) const { ZSTD_freeDStream(s); }
};

// The error of a frame that announces more than a container may hold.
std::string too_large(unsigned long long bytes) {
  return "the container's zstd frame holds " + std::to_string(bytes) + " bytes, more than the " +
         std::to_string(kMaxContainerBytes) + " a container may hold";
}

// One zstd frame decoded on demand into the caller's buffers.
class FrameDecoder {
 public:
  explicit FrameDecoder(Source& source) : source_(source) {}

  // Creates the stream and reads the first piece; *content_size is the frame's content size.
  bool start(unsigned long long* content_size, std::string* error) {
    stream_.reset(ZSTD_createDStream());
    if (!stream_) {
      *error = "ZSTD_createDStream() error ";
      return false;
    }
    const std::size_t init = ZSTD_initDStream(stream_.get());
    if (ZSTD_isError(init)) {
      *error = std::string("ZSTD_initDStream() error : ") + ZSTD_getErrorName(init) + " ";
      return false;
    }
    if (!source_.next(&in_, error)) return false;
    if (in_.size == 0) {
      *error = "the container is empty";
      return false;
    }
    // ZSTD_CONTENTSIZE_UNKNOWN for a frame written without its size: the parts' lengths and the bound
    // on the decoded bytes then stand in for it.
    *content_size = ZSTD_getFrameContentSize(in_.src, in_.size);
    if (*content_size == ZSTD_CONTENTSIZE_ERROR) {
      // Let the decoder name what is wrong with the frame.
      char probe[1];
      if (read(probe, sizeof probe, error)) *error = "the container is not a zstd frame";
      return false;
    }
    if (*content_size != ZSTD_CONTENTSIZE_UNKNOWN && *content_size > kMaxContainerBytes) {
      *error = too_large(*content_size);
      return false;
    }
    return true;
  }

  // Decodes exactly n bytes into dst.
  bool read(char* dst, std::size_t n, std::string* error) {
    ZSTD_outBuffer out{dst, n, 0};
    while (out.pos < out.size) {
      if (ended_) {
        *error = "the container's frame ends before its parts";
        return false;
      }
      if (!step(&out, error)) return false;
    }
    return true;
  }

  // Decodes and drops the rest of the frame, then requires the input to end with it.
  bool finish(std::string* error) {
    std::vector<char> scratch(ZSTD_DStreamOutSize());
    while (!ended_) {
      ZSTD_outBuffer out{scratch.data(), scratch.size(), 0};
      if (!step(&out, error)) return false;
    }
    if (in_.pos < in_.size) return trailing(error);
    if (!input_end_) {
      if (!source_.next(&in_, error)) return false;
      if (in_.size > 0) return trailing(error);
    }
    return true;
  }

 private:
  bool trailing(std::string* error) {
    *error = "bytes follow the container's zstd frame";
    return false;
  }

  // One decoding call; fails on a zstd error, when the input ends inside the frame, or when the frame
  // decodes to more than a container may hold.
  bool step(ZSTD_outBuffer* out, std::string* error) {
    if (in_.pos == in_.size && !input_end_) {
      if (!source_.next(&in_, error)) return false;
      if (in_.size == 0) input_end_ = true;
    }
    const std::size_t produced_before = out->pos;
    const std::size_t consumed_before = in_.pos;
    const std::size_t hint = ZSTD_decompressStream(stream_.get(), out, &in_);
    if (ZSTD_isError(hint)) {
      *error = std::string("ZSTD_decompressStream() error : ") + ZSTD_getErrorName(hint) + " ";
      return false;
    }
    decoded_ += out->pos - produced_before;
    if (decoded_ > kMaxContainerBytes) {
      *error = "the container's zstd frame decodes to more than " + std::to_string(kMaxContainerBytes) +
               " bytes, the most a container may hold";
      return false;
    }
    if (hint == 0) {
      ended_ = true;
    } else if (input_end_ && out->pos == produced_before && in_.pos == consumed_before) {
      *error = "the container's zstd frame is truncated";
      return false;
    }
    return true;
  }

  Source& source_;
  std::unique_ptr<ZSTD_DStream, StreamFree> stream_;
  ZSTD_inBuffer in_{nullptr, 0, 0};
  bool input_end_ = false;
  bool ended_ = false;
  unsigned long long decoded_ = 0;
};

constexpr std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// The part lengths of a decoded header (int32 each); *block_bytes is their room, each part 8-aligned.
// The parts must end within the frame's content size, or, for a frame that does not give it
// (ZSTD_CONTENTSIZE_UNKNOWN), within the most a container may hold.
bool read_lengths(const std::vector<char>& header, std::size_t part_count, unsigned long long content_size,
                  std::vector<std::size_t>* lengths, std::size_t* block_bytes, std::string* error) {
  tts::Cursor cursor(header.data(), header.size());
  unsigned long long end = header.size();
  *block_bytes = 0;
  for (std::size_t i = 0; i < part_count; ++i) {
    const std::int32_t length = cursor.i32();
    if (length < 0) {
      *error = "part " + std::to_string(i + 1) + " has the negative length " + std::to_string(length);
      return false;
    }
    lengths->push_back(static_cast<std::size_t>(length));
    end += static_cast<unsigned long long>(length);
    *block_bytes += align8(static_cast<std::size_t>(length));
  }
  if (content_size == ZSTD_CONTENTSIZE_UNKNOWN) {
    if (end <= kMaxContainerBytes) return true;
    *error = "the parts end at byte " + std::to_string(end) + ", past the " + std::to_string(kMaxContainerBytes) +
             " bytes a container may hold";
    return false;
  }
  if (end > content_size) {
    *error = "the parts end at byte " + std::to_string(end) + ", past the container's " +
             std::to_string(content_size) + " decoded bytes";
    return false;
  }
  return true;
}

bool decode(Source& source, std::size_t part_count, ContainerParts* out, std::string* error) {
  FrameDecoder frame(source);
  unsigned long long content_size = 0;
  if (!frame.start(&content_size, error)) return false;

  const std::size_t header_size = 4 * part_count;
  if (content_size != ZSTD_CONTENTSIZE_UNKNOWN && content_size < header_size) {
    *error = "the container holds " + std::to_string(content_size) + " bytes, less than its " +
             std::to_string(header_size) + "-byte header";
    return false;
  }
  std::vector<char> header(header_size);
  if (!frame.read(header.data(), header.size(), error)) return false;

  std::vector<std::size_t> lengths;
  std::size_t block_bytes = 0;
  if (!read_lengths(header, part_count, content_size, &lengths, &block_bytes, error)) return false;

  // One buffer for every part (on huge pages when it is large: a fault per 2 MB instead of per 4 KB
  // while the frame is decoded into it).
  auto block = std::make_shared<tts::ByteBuffer>();
  if (!block->allocate(block_bytes + 8)) {
    *error = "no memory for the container's " + std::to_string(block_bytes) + " bytes";
    return false;
  }
  char* const base = block->data();
  std::vector<std::string_view> parts;
  std::size_t offset = 0;
  for (const std::size_t length : lengths) {
    if (!frame.read(base + offset, length, error)) return false;
    parts.emplace_back(base + offset, length);
    offset += align8(length);
  }
  if (!frame.finish(error)) return false;
  out->owner = std::move(block);
  out->parts = std::move(parts);
  return true;
}

// Where each part goes when the frame is decoded whole into one buffer at offset `pad` (0..7): in
// place when it starts 8-aligned; moved down to the aligned start below it when that is free (the
// header's bytes, or what an earlier part left); the last part up into the buffer's 8 spare bytes;
// else into a buffer of its own.
struct Placement {
  enum Kind { kInPlace, kMove, kOwn } kind = kInPlace;
  std::size_t from = 0, to = 0;  // offsets in the buffer
};

struct Layout {
  std::vector<Placement> parts;
  std::size_t copied = 0, moved = 0;  // bytes into buffers of their own, bytes moved in the buffer
};

Layout layout_for(std::size_t pad, std::size_t header_size, const std::vector<std::size_t>& lengths) {
  Layout l;
  std::size_t start = pad + header_size, free_from = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::size_t n = lengths[i];
    Placement p;
    p.from = p.to = start;
    const std::size_t down = start & ~std::size_t{7};
    if (n == 0 || down == start) {
      free_from = start + n;
    } else if (down >= free_from) {
      p.kind = Placement::kMove;
      p.to = down;
      free_from = down + n;
      l.moved += n;
    } else if (i + 1 == lengths.size()) {
      p.kind = Placement::kMove;
      p.to = down + 8;
      l.moved += n;
    } else {
      p.kind = Placement::kOwn;
      l.copied += n;
    }
    l.parts.push_back(p);
    start += n;
  }
  return l;
}

// Every buffer the parts live in.
struct DecodedBlock {
  tts::ByteBuffer whole;
  std::vector<tts::ByteBuffer> own;
};

// The one-call road for a container in memory that is exactly one frame with its content size: zstd
// decodes into the parts' buffer directly, without the stream's window copies. False with *error
// empty when the container does not take this road or its decoding fails (the stream then reads it
// again and names the fault); false with *error set on a fault found here.
bool decode_whole(const char* data, std::size_t size, std::size_t part_count, ContainerParts* out,
                  std::string* error) {
  const std::size_t frame_size = ZSTD_findFrameCompressedSize(data, size);
  if (ZSTD_isError(frame_size) || frame_size != size) return false;
  const unsigned long long content_size = ZSTD_getFrameContentSize(data, size);
  const std::size_t header_size = 4 * part_count;
  if (content_size == ZSTD_CONTENTSIZE_ERROR || content_size == ZSTD_CONTENTSIZE_UNKNOWN ||
      content_size < header_size)
    return false;
  if (content_size > kMaxContainerBytes) {
    *error = too_large(content_size);
    return false;
  }

  // The header first, through a stream that stops after it.
  MemorySource header_source(data, size);
  FrameDecoder frame(header_source);
  unsigned long long announced = 0;
  std::vector<char> header(header_size);
  if (!frame.start(&announced, error) || !frame.read(header.data(), header.size(), error)) {
    error->clear();
    return false;
  }
  std::vector<std::size_t> lengths;
  std::size_t block_bytes = 0;
  if (!read_lengths(header, part_count, content_size, &lengths, &block_bytes, error)) return false;

  std::size_t pad = 0;
  Layout layout = layout_for(0, header_size, lengths);
  for (std::size_t p = 1; p < 8; ++p) {
    Layout l = layout_for(p, header_size, lengths);
    if (l.copied < layout.copied || (l.copied == layout.copied && l.moved < layout.moved)) {
      layout = std::move(l);
      pad = p;
    }
  }
  auto block = std::make_shared<DecodedBlock>();
  const std::size_t room = pad + static_cast<std::size_t>(content_size) + 8;
  if (!block->whole.allocate(room)) {
    *error = "no memory for the container's " + std::to_string(room) + " bytes";
    return false;
  }
  char* const base = block->whole.data();
  const std::size_t got = ZSTD_decompress(base + pad, static_cast<std::size_t>(content_size), data, size);
  if (ZSTD_isError(got) || got != content_size) return false;

  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const Placement& p = layout.parts[i];
    const std::size_t n = lengths[i];
    if (n == 0) {
      parts.emplace_back(base, 0);
      continue;
    }
    if (p.kind == Placement::kMove) std::memmove(base + p.to, base + p.from, n);
    if (p.kind != Placement::kOwn) {
      parts.emplace_back(base + p.to, n);
      continue;
    }
    tts::ByteBuffer own;
    if (!own.assign(std::string_view(base + p.from, n))) {
      *error = "no memory for the container's " + std::to_string(n) + " bytes";
      return false;
    }
    parts.emplace_back(own.data(), n);
    block->own.push_back(std::move(own));
  }
  out->owner = std::move(block);
  out->parts = std::move(parts);
  return true;
}

}  // namespace

bool decode_container(const char* data, std::size_t size, std::size_t part_count, ContainerParts* out,
                      std::string* error) {
  if (!data || size == 0) {
    *error = "the container is empty";
    return false;
  }
  if (decode_whole(data, size, part_count, out, error)) return true;
  if (!error->empty()) return false;
  MemorySource source(data, size);
  return decode(source, part_count, out, error);
}

bool decode_container_file(const char* path, std::size_t part_count, ContainerParts* out,
                           std::string* error) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    *error = std::string("cannot open the container file ") + (path ? path : "(null)");
    return false;
  }
  FileSource source(file);
  return decode(source, part_count, out, error);
}

}  // namespace jtalk
