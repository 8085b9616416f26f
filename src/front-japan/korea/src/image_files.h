// Loads a compiled dictionary directory (char.bin, matrix.bin, sys.dic, unk.dic, as the dictionary
// compiler writes them) into owned, 8-byte aligned buffers and makes a validated image set of them.
// For tools and tests; the library itself takes its images from dictionary containers.
#pragma once

#include <memory>
#include <string>

#include "front-japan/korea/src/image_set.h"

namespace KrMeCab {

// Null, with the reason in *error (a file that cannot be read, or the validation's message), on
// failure. `extra` travels with the set (see ImageSet::create).
std::shared_ptr<const ImageSet> load_image_directory(const std::string& dir, std::string* error,
                                                     std::shared_ptr<const void> extra = nullptr);

}  // namespace KrMeCab
