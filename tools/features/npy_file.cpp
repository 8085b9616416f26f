#include "npy_file.h"

#include "writers/byte_writer.h"

namespace tts::features {

std::string npyBytes(const std::vector<float>& values, size_t rows, size_t cols) {
    std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(rows) + ", " +
                         std::to_string(cols) + "), }";
    // Magic (6), version (2), header length (2), header, padding and a closing newline.
    const size_t unpadded = 10 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header += '\n';
    tools::ByteWriter w;
    w.bytes("\x93NUMPY", 6).u8(1).u8(0).u16(static_cast<uint16_t>(header.size())).bytes(header);
    w.array(values);
    const std::vector<char>& b = w.data();
    return std::string(b.begin(), b.end());
}

}  // namespace tts::features
