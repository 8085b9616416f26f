// PLDataDescriptor<float>: the float tensor of the phrasing model's layer family.
//
// `data` is what operations read and write (row-major), `storage` the zero-filled block the record owns
// (released by the destructor), `shape` the dimensions, outermost first. The element count is the
// product of the dimensions (1 for an empty shape). Records are never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

template <class T>
struct PLDataDescriptor {
    T* data = nullptr;
    T* storage = nullptr;
    std::vector<int> shape;

    PLDataDescriptor() = default;
    explicit PLDataDescriptor(std::vector<int> dims) { allocate(std::move(dims)); }
    PLDataDescriptor(const PLDataDescriptor&) = delete;
    PLDataDescriptor& operator=(const PLDataDescriptor&) = delete;
    ~PLDataDescriptor() { std::free(storage); }

    // Product of the dimensions; 0 for a negative dimension or one that overflows.
    size_t count() const {
        size_t n = 1;
        for (int d : shape) {
            if (d < 0) return 0;
            if (d != 0 && n > SIZE_MAX / sizeof(T) / static_cast<size_t>(d)) return 0;
            n *= static_cast<size_t>(d);
        }
        return n;
    }
    // Rows of a layer input: the product of every dimension but the last (1 for at most one).
    size_t rows() const {
        size_t n = 1;
        for (size_t i = 0; i + 1 < shape.size(); ++i) n *= static_cast<size_t>(shape[i] < 0 ? 0 : shape[i]);
        return n;
    }
    int last() const { return shape.empty() ? 1 : shape.back(); }

    // A zero-filled block for this shape; data = storage. False (and no block) when it cannot be had.
    bool allocate(std::vector<int> dims) {
        std::free(storage);
        storage = data = nullptr;
        shape = std::move(dims);
        const size_t n = count();
        storage = static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
        if (!storage) {
            shape.clear();
            return false;
        }
        data = storage;
        return true;
    }
};
