// Pools of records that are handed out in order and taken back all at once.
//
// A lattice takes thousands of nodes and edges per sentence; instead of freeing them one by one, its
// pools rewind between sentences and reuse the chunks they already have. Records keep their address
// until the pool is rewound or destroyed.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace KrMeCab {

// Fixed-size records, `chunk_size` per chunk. alloc() returns a record that keeps whatever it held
// before (callers that need zeroed records clear them).
template <class T>
class FreeList {
 public:
  explicit FreeList(std::size_t chunk_size) : chunk_size_(chunk_size ? chunk_size : 1) {}
  FreeList(const FreeList&) = delete;
  FreeList& operator=(const FreeList&) = delete;

  T* alloc() {
    if (pos_ == chunk_size_) {
      ++chunk_;
      pos_ = 0;
    }
    // Default-initialised: records of plain types are not zeroed here, their users write them.
    if (chunk_ == chunks_.size()) chunks_.push_back(std::unique_ptr<T[]>(new T[chunk_size_]));
    return &chunks_[chunk_][pos_++];
  }

  // Makes every record available again; no memory is released.
  void free() {
    pos_ = 0;
    chunk_ = 0;
  }

  std::size_t chunks() const { return chunks_.size(); }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t pos_ = 0;
  std::size_t chunk_ = 0;
  std::size_t chunk_size_;
};

// Runs of variable length (sentence copies, feature copies). A run longer than the chunk size gets a
// chunk of its own size.
template <class T>
class ChunkFreeList {
 public:
  explicit ChunkFreeList(std::size_t chunk_size) : chunk_size_(chunk_size ? chunk_size : 1) {}
  ChunkFreeList(const ChunkFreeList&) = delete;
  ChunkFreeList& operator=(const ChunkFreeList&) = delete;

  T* alloc(std::size_t n) {
    while (chunk_ < chunks_.size()) {
      Chunk& c = chunks_[chunk_];
      if (c.size - pos_ >= n) {
        T* r = c.data.get() + pos_;
        pos_ += n;
        return r;
      }
      ++chunk_;
      pos_ = 0;
    }
    const std::size_t size = n > chunk_size_ ? n : chunk_size_;
    chunks_.push_back(Chunk{size, std::unique_ptr<T[]>(new T[size])});
    chunk_ = chunks_.size() - 1;
    pos_ = n;
    return chunks_.back().data.get();
  }

  // Copies `n` items and appends a value-initialised terminator.
  T* copy(const T* src, std::size_t n) {
    T* r = alloc(n + 1);
    if (n) std::memcpy(r, src, n * sizeof(T));
    r[n] = T();
    return r;
  }

  void free() {
    pos_ = 0;
    chunk_ = 0;
  }

 private:
  struct Chunk {
    std::size_t size;
    std::unique_ptr<T[]> data;
  };
  std::vector<Chunk> chunks_;
  std::size_t pos_ = 0;
  std::size_t chunk_ = 0;
  std::size_t chunk_size_;
};

}  // namespace KrMeCab
