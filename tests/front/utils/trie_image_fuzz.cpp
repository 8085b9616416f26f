// Loads damaged trie images and looks keys up in those that pass the load-time validation.
// Input: keys separated by newlines, a zero byte, then edits of four bytes each (a unit index and
// a value, little-endian 16 bits each). The keys are built into a trie by the library, the units are
// damaged by the edits (even indices write a base, odd ones a check) and the image is loaded; every
// key and every key with a byte more is then looked up. The input itself is also loaded as an image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/utils/darts_image.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string imageOf(const std::vector<std::pair<int32_t, uint32_t>>& units) {
    std::string s;
    auto put = [&s](uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(static_cast<uint32_t>(units.size() * 8));
    for (const auto& [base, check] : units) {
        put(static_cast<uint32_t>(base));
        put(check);
    }
    return s;
}

void probe(const tts::DartsImage& trie, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        trie.exactMatchSearch(k);
        const tts::DartsImage::PrefixMatches m = trie.commonPrefixSearch(k + "x");
        check(m.written() <= tts::DartsImage::kPrefixSlots);
        int slots[3];
        trie.commonPrefixSearch(k.c_str(), slots, 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        tts::Cursor raw(data, size);
        tts::DartsImage direct;
        if (direct.load(raw)) probe(direct, {"", "a", "\xe4\xb8\xad"});
    }

    size_t split = 0;
    while (split < size && data[split] != 0) ++split;
    std::vector<std::string> keys;
    std::string key;
    for (size_t i = 0; i < split; ++i) {
        if (data[i] == '\n') {
            if (!key.empty()) keys.push_back(key);
            key.clear();
        } else {
            key += static_cast<char>(data[i]);
        }
    }
    if (!key.empty()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    tts::DartsImage built;
    if (!built.build(keys)) return 0;
    for (size_t i = 0; i < keys.size(); ++i) check(built.exactMatchSearch(keys[i]) == static_cast<int>(i));
    std::vector<std::pair<int32_t, uint32_t>> units = built.units();
    if (units.empty()) return 0;

    for (size_t i = split + 1; i + 4 <= size; i += 4) {
        const uint16_t index = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
        const uint16_t value = static_cast<uint16_t>(data[i + 2] | (data[i + 3] << 8));
        auto& unit = units[(index >> 1) % units.size()];
        if (index & 1)
            unit.second = value;
        else
            unit.first = static_cast<int16_t>(value);  // negative values too
    }
    const std::string image = imageOf(units);
    tts::Cursor cur(image);
    tts::DartsImage damaged;
    if (damaged.load(cur)) probe(damaged, keys);
    return 0;
}
