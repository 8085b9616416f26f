/*
 * Copies raw and length-prefixed fields out of a Cursor, giving each caller an array of its own
 * only once the whole field is known to be there.
 */
#include "wrapper/model_reading.h"

namespace tts {

bool readBinaryData(char* dst, Cursor& cursor, int n) {
    if (n < 0) {
        cursor.fail();
        return false;
    }
    return cursor.readBytes(dst, static_cast<size_t>(n));
}

long readBinaryFile(std::unique_ptr<char[]>& dst, Cursor& cursor) {
    dst.reset();
    const uint32_t n = cursor.u32();
    // Checked before allocating, so a damaged count cannot request a huge array.
    if (!cursor.need(n)) return -1;
    std::unique_ptr<char[]> bytes(new char[n]);
    cursor.readBytes(bytes.get(), n);
    dst = std::move(bytes);
    return static_cast<long>(n);
}

long readBinaryFile(std::unique_ptr<float[]>& dst, Cursor& cursor) {
    dst.reset();
    const uint32_t n = cursor.u32();
    if (!cursor.need(n)) return -1;
    // N = 10 gives 2 floats from 8 bytes, and the last 2 bytes are skipped.
    const size_t count = n / 4;
    std::unique_ptr<float[]> values(new float[count]);
    cursor.readArray(values.get(), count);
    cursor.skip(n - count * 4);
    dst = std::move(values);
    return static_cast<long>(count);
}

}  // namespace tts
