/*
 * Reads model files whole, either copied into a buffer the caller owns or mapped read-only. Both
 * readModelFile overloads share readWhole, which opens, checks and sizes the file, then asks a
 * callback for storage of that size before reading. The callbacks differ only in how they
 * allocate, and a failure at any step leaves the caller's buffer empty. MappedFile takes the other
 * road and unmaps its pages when destroyed.
 */
#include "wrapper/model_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>

namespace tts {

namespace {

// Opens the regular file at path, sizes it and reads it into the storage that `room(size, into)`
// provides (false when it cannot be had).
template <class Room>
bool readWhole(const char* path, Room room) {
    if (!path) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    if (!f) return false;
    struct stat st {};
    // Tests the stream already open, not the path again, so the answer is about the very file that
    // is read.
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
    char* into = nullptr;
    if (!room(static_cast<size_t>(size), into)) return false;
    // An empty file succeeds without fread, since the storage pointer may then be null; a short
    // read fails.
    return size == 0 || std::fread(into, 1, static_cast<size_t>(size), f.get()) == static_cast<size_t>(size);
}

}  // namespace

bool readModelFile(const char* path, std::vector<char>& bytes) {
    bytes.clear();
    const bool ok = readWhole(path, [&](size_t n, char*& into) {
        try {
            bytes.resize(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        into = bytes.data();
        return true;
    });
    if (!ok) bytes.clear();
    return ok;
}

bool readModelFile(const char* path, ByteBuffer& bytes) {
    bytes.reset();
    const bool ok = readWhole(path, [&](size_t n, char*& into) {
        if (!bytes.allocate(n)) return false;
        into = bytes.data();
        return true;
    });
    if (!ok) bytes.reset();
    return ok;
}

MappedFile::~MappedFile() {
    if (data_) munmap(data_, size_);
}

bool MappedFile::map(const char* path) {
    // An object maps once: a second call fails and keeps the first mapping.
    if (!path || data_) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* at = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file is ruled out here.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);  // the mapping holds the file
    if (at == MAP_FAILED) return false;
    data_ = at;
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

}  // namespace tts
