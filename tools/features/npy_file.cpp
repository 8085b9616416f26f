/*
 * Turns a float matrix into the bytes of a .npy file and reads such bytes back. Writing builds the
 * dictionary text, pads it and appends the values. Reading checks the magic, takes the header by
 * its stated length, searches it for three keys and reads the floats only once the shape agrees
 * with the bytes left. The header helpers work on views into the input, so the input must outlive
 * the call.
 */
#include "npy_file.h"

#include "common/cursor.h"
#include "writers/byte_writer.h"

#include <cstring>
#include <limits>

namespace tts::features {

namespace {

// The text after `key` in the header dictionary, without leading spaces; empty when missing.
std::string_view valueOf(std::string_view header, std::string_view key) {
    // A plain text search, not a dictionary parser: the callers pass the key with its quotes and
    // colon, so a header with a space before the colon counts as lacking the key.
    const size_t at = header.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view rest = header.substr(at + key.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest;
}

// "(r, c)" with both counts below 2^40.
bool parseShape(std::string_view s, size_t& rows, size_t& cols) {
    if (s.empty() || s.front() != '(') return false;
    size_t i = 1;
    size_t dims[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        while (i < s.size() && s[i] == ' ') ++i;
        const size_t b = i;
        size_t v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + static_cast<size_t>(s[i] - '0');
            // Testing after each digit keeps v below 2^40 before the next multiplication by ten,
            // so the count cannot wrap.
            if (v >= (size_t{1} << 40)) return false;
            ++i;
        }
        // No digit was read, as for the second count of the one-dimensional "(5,)".
        if (i == b) return false;
        dims[d] = v;
        while (i < s.size() && s[i] == ' ') ++i;
        if (d == 0) {
            if (i >= s.size() || s[i] != ',') return false;
            ++i;
        }
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    // Trailing commas are accepted, so "(3, 80,)" passes, while "(3, 80, 2)" stops here at the
    // third number.
    if (i >= s.size() || s[i] != ')') return false;
    rows = dims[0];
    cols = dims[1];
    return true;
}

}  // namespace

std::string npyBytes(const std::vector<float>& values, size_t rows, size_t cols) {
    std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(rows) + ", " +
                         std::to_string(cols) + "), }";
    // Magic (6), version (2), header length (2), header, padding and a closing newline.
    const size_t unpadded = 10 + header.size() + 1;
    // The outer modulo turns a full 64 into no padding. A 60-character header gives 71 bytes, 7
    // past a multiple of 64, so 57 spaces put the data at offset 128.
    header.append((64 - unpadded % 64) % 64, ' ');
    header += '\n';
    tools::ByteWriter w;
    // The stored length counts the padding and the newline but not the 10 bytes before the header.
    w.bytes("\x93NUMPY", 6).u8(1).u8(0).u16(static_cast<uint16_t>(header.size())).bytes(header);
    w.array(values);
    const std::vector<char>& b = w.data();
    return std::string(b.begin(), b.end());
}

bool parseNpy(std::string_view bytes, NpyArray& out, std::string& error) {
    // Resetting first means that a parse refused by the checks below leaves an empty array, not
    // the caller's earlier contents.
    out = NpyArray();
    Cursor c(bytes);
    if (c.bytes(6) != std::string_view("\x93NUMPY", 6)) {
        error = "not a .npy file";
        return false;
    }
    const uint8_t major = c.u8();
    c.u8();
    // Any other major version yields length 0, which is refused below.
    const uint32_t headerLength = major == 1 ? c.u16() : major == 2 ? c.u32() : 0;
    const std::string_view header = c.bytes(headerLength);
    if (!c.ok() || headerLength == 0) {
        error = "a damaged .npy header";
        return false;
    }
    const std::string_view descr = valueOf(header, "'descr':");
    const std::string_view order = valueOf(header, "'fortran_order':");
    size_t rows = 0, cols = 0;
    // A missing key gives an empty view, which fails these comparisons just as a wrong value does.
    if (descr.substr(0, 5) != "'<f4'" || order.substr(0, 5) != "False" ||
        !parseShape(valueOf(header, "'shape':"), rows, cols)) {
        error = "not a two-dimensional float32 array in C order";
        return false;
    }
    if (c.remaining() != rows * cols * sizeof(float)) {
        error = "the data do not match the shape";
        return false;
    }
    out.values.resize(rows * cols);
    for (float& v : out.values) v = c.f32();
    out.rows = rows;
    out.cols = cols;
    return c.ok();
}

}  // namespace tts::features
