// Reading a whole model file into memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/byte_buffer.h"

namespace tts {

// Reads the regular file at `path` whole; false when it cannot be opened, sized or read completely.
bool readModelFile(const char* path, std::vector<char>& bytes);
// The same into an uninitialised buffer (no pass that zeroes it before the file's bytes land).
bool readModelFile(const char* path, ByteBuffer& bytes);

// A regular file mapped read-only for as long as the object lives (a model file read during one load:
// its pages come from the page cache, with no copy of the whole file and no fresh memory zeroed for
// it). The file must keep its length while it is mapped.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False (nothing mapped) when the path is not a regular file that can be opened, or is empty, or
    // cannot be mapped.
    bool map(const char* path);
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace tts
