/*
 * Provides the default weight loading for layers, weights first and then bias, from files or from
 * a cursor, and a helper that reads raw elements.
 */
#include "inference/layer.h"

#include <cstdio>
#include <string>

// Returns the number of whole elements read, which may be less than n; -1 means that the file did
// not open.
long readRawFile(const char* path, void* dst, size_t elemSize, size_t n) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("ERROR: Cannot open file %s\n", path);
        return -1;
    }
    const size_t got = n ? std::fread(dst, elemSize, n, f) : 0;
    std::fclose(f);
    return static_cast<long>(got);
}

bool Layer::FromFile(const char* prefix) {
    if (!weights.FromFile(prefix)) return false;
    const std::string biasPrefix = std::string(prefix) + ".bias";
    return bias.FromFile(biasPrefix.c_str()) != 0;
}

bool Layer::FromBuf(tts::Cursor& cursor, char) {
    // A tensor without storage (the SVD layer's weights) still consumes its one value.
    return weights.readFrom(cursor) && bias.readFrom(cursor);
}
