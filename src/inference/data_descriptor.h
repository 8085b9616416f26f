// DataDescriptor<float>: the float tensor that network layers read and write.
//
// `data` is what layers use; `storage` is the zero-filled block the tensor owns (freed by the
// destructor); `shape` lists the dimensions, outermost first. The element count is the product of
// the dimensions, and an empty shape counts one element. Layers take their row count from an input
// tensor: the product of every dimension but the last.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cursor.h"

template <class T>
struct DataDescriptor {
    T* data = nullptr;
    T* storage = nullptr;
    std::vector<int> shape;

    DataDescriptor() = default;
    DataDescriptor(const DataDescriptor&) = delete;
    DataDescriptor& operator=(const DataDescriptor&) = delete;
    DataDescriptor(DataDescriptor&& o) noexcept : data(o.data), storage(o.storage), shape(std::move(o.shape)) {
        o.data = o.storage = nullptr;
    }
    DataDescriptor& operator=(DataDescriptor&& o) noexcept {
        if (this != &o) {
            release();
            data = o.data;
            storage = o.storage;
            shape = std::move(o.shape);
            o.data = o.storage = nullptr;
        }
        return *this;
    }
    ~DataDescriptor() { std::free(storage); }

    // Product of the dimensions (1 for an empty shape); 0 when a dimension is negative or the
    // product does not fit in size_t.
    size_t count() const {
        size_t n = 1;
        for (int d : shape) {
            if (d < 0) return 0;
            if (d != 0 && n > SIZE_MAX / static_cast<size_t>(d)) return 0;
            n *= static_cast<size_t>(d);
        }
        return n;
    }
    // Rows of a layer input: the product of every dimension but the last (1 for one dimension).
    size_t rows() const {
        if (shape.size() <= 1) return 1;
        size_t n = 1;
        for (size_t i = 0; i + 1 < shape.size(); ++i) n *= static_cast<size_t>(shape[i] < 0 ? 0 : shape[i]);
        return n;
    }

    // Gives the tensor this shape and a zero-filled block of max(count, minElements) elements;
    // data = storage. False (and an empty tensor) when the block cannot be had.
    bool allocate(std::vector<int> dims, size_t minElements = 0) { return allocateBlock(std::move(dims), minElements, true); }
    // The same for a tensor whose count() values are read next: only the elements past them are
    // zeroed, the first count() are left for the reader to fill.
    bool allocateToRead(std::vector<int> dims, size_t minElements = 0) {
        return allocateBlock(std::move(dims), minElements, false);
    }
    void release() {
        std::free(storage);
        storage = data = nullptr;
        shape.clear();
    }
    // Frees the block and keeps the shape (a tensor whose values are no longer needed).
    void freeStorage() {
        std::free(storage);
        storage = data = nullptr;
    }

    // Reads count() raw little-endian values from the cursor into the storage (which must exist);
    // the cursor fails when they are not all there.
    bool readFrom(tts::Cursor& cur) {
        const size_t n = count();
        if (!storage) return cur.skip(n * sizeof(T));
        if (!cur.readArray(storage, n)) return false;
        data = storage;
        return true;
    }

    // Reads count() values from the file prefix + ".bin" (no header); values past the count are
    // ignored. Returns 1, or 0 after "ERROR: Cannot open file %s\n" when the file cannot be opened
    // and after "ERROR: Short file %s\n" when it holds fewer values.
    int FromFile(const char* prefix);

private:
    bool allocateBlock(std::vector<int> dims, size_t minElements, bool zeroAll) {
        release();
        shape = std::move(dims);
        size_t n = count();
        if (n < minElements) n = minElements;
        if (n == 0) n = 1;  // a valid, distinct pointer even for a zero dimension
        if (n > SIZE_MAX / sizeof(T)) {
            shape.clear();
            return false;
        }
        storage = static_cast<T*>(zeroAll ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T)));
        if (!storage) {
            shape.clear();
            return false;
        }
        if (!zeroAll) {
            const size_t filled = std::min(count(), n);
            std::memset(static_cast<void*>(storage + filled), 0, (n - filled) * sizeof(T));
        }
        data = storage;
        return true;
    }
};

// Reads up to n values of T from path into dst; -1 when the file cannot be opened, else the count read.
long readRawFile(const char* path, void* dst, size_t elemSize, size_t n);

template <class T>
int DataDescriptor<T>::FromFile(const char* prefix) {
    std::string name = std::string(prefix) + ".bin";
    if (!storage) return 0;
    const long got = readRawFile(name.c_str(), storage, sizeof(T), count());
    if (got < 0) return 0;
    if (static_cast<size_t>(got) < count()) {
        std::printf("ERROR: Short file %s\n", name.c_str());
        return 0;
    }
    data = storage;
    return 1;
}
