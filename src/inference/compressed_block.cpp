#include "inference/compressed_block.h"

uint64_t compressedBlockSize(int rows, int cols, int mode) {
    if (rows < 0 || cols < 0) return 0;
    const uint64_t r = static_cast<uint64_t>(rows), c = static_cast<uint64_t>(cols);
    if (mode == 0) return 8 * r + 2 * r * c;
    if (mode == 1) return 4 * r + r * c;
    return 0;
}

bool readCompressData(tts::Cursor& cursor, void* dst, int rows, int cols, int mode, std::vector<float>* first,
                      std::vector<float>* second) {
    if (mode != 0 && mode != 1) return cursor.ok();
    if (rows < 0 || cols < 0) {
        cursor.fail();
        return false;
    }
    if (!cursor.need(compressedBlockSize(rows, cols, mode))) return false;
    const size_t r = static_cast<size_t>(rows), c = static_cast<size_t>(cols);
    if (mode == 0) {
        std::vector<float> mins(r), steps(r);
        cursor.readArray(mins.data(), r);
        cursor.readArray(steps.data(), r);
        float* out = static_cast<float*>(dst);
        for (size_t i = 0; i < r; ++i)
            for (size_t j = 0; j < c; ++j) {
                const uint16_t code = cursor.u16();
                out[i * c + j] = mins[i] + steps[i] * static_cast<float>(code);
            }
        if (first) *first = std::move(mins);
        if (second) *second = std::move(steps);
    } else {
        std::vector<float> scales(r);
        cursor.readArray(scales.data(), r);
        cursor.readBytes(dst, r * c);
        if (first) *first = std::move(scales);
    }
    return cursor.ok();
}
