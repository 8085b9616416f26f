// The character converter: before normalisation every character listed in the converter's trie is
// replaced by an entry of the built-in replacement list (full-width forms of ASCII, simplified forms of
// traditional characters), and every CJK ideograph that the pronunciation dictionary cannot read is
// dropped, so that later stages see only characters they can pronounce.
#pragma once

#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/utils/darts_image.h"

namespace t2s {

class t2s_model {
public:
    // Reads the converter block: uint32 L, then L bytes: uint32 N, N bytes of trie units (N a
    // multiple of 8, 4 + N <= L), the rest skipped. The cursor ends 4 + L bytes after the block start.
    // A malformed block, or a trie value outside the replacement list, leaves the converter empty
    // (ok() false) and fails the cursor.
    explicit t2s_model(tts::Cursor& cursor);

    bool ok() const { return loaded_; }

    // The pronunciation model's character dictionary (not owned). Until it is set, every character
    // counts as readable.
    void set_dictionary(const tts::DartsImage* dictionary) { dictionary_ = dictionary; }
    const tts::DartsImage* dictionary() const { return dictionary_; }

    std::string t2s(const std::string& text) const;

    // The built-in replacement list: entries 0-93 are U+FF01..U+FF5E, then simplified ideographs.
    static const std::vector<std::string>& table();

private:
    bool knows(std::string_view s) const;

    tts::DartsImage trie_;
    const tts::DartsImage* dictionary_ = nullptr;
    bool loaded_ = false;
};

}  // namespace t2s
