#include "writers/crf_block_writer.h"

#include <algorithm>

namespace tts::tools {
namespace {

struct Builder {
    std::vector<std::pair<int32_t, uint32_t>> units;
    std::vector<bool> used;
    std::vector<bool> baseTaken;  // two nodes never share a base, or one could step into the other's children

    void ensure(size_t n) {
        if (units.size() < n) {
            units.resize(n, {0, 0});
            used.resize(n, false);
            baseTaken.resize(n, false);
        }
    }

    // keys[begin, end) share their first `depth` bytes; node is their unit.
    void place(const std::vector<std::pair<std::string, int>>& keys, size_t begin, size_t end, size_t depth,
               size_t node) {
        // Child codes: 0 for a key that ends here, byte + 1 otherwise (keys are sorted, so a key that
        // ends comes first and children are in increasing order).
        std::vector<std::pair<int, std::pair<size_t, size_t>>> children;
        for (size_t i = begin; i < end;) {
            const int code = keys[i].first.size() == depth ? 0 : static_cast<unsigned char>(keys[i].first[depth]) + 1;
            size_t j = i + 1;
            if (code != 0)
                while (j < end && keys[j].first.size() > depth &&
                       static_cast<unsigned char>(keys[j].first[depth]) + 1 == code)
                    ++j;
            children.push_back({code, {i, j}});
            i = j;
        }
        size_t b = 1;
        for (;; ++b) {
            ensure(b + 258);
            bool fits = !baseTaken[b];
            for (const auto& ch : children)
                if (used[b + static_cast<size_t>(ch.first)]) {
                    fits = false;
                    break;
                }
            if (fits) break;
        }
        units[node].first = static_cast<int32_t>(b);
        baseTaken[b] = true;
        for (const auto& ch : children) {
            const size_t at = b + static_cast<size_t>(ch.first);
            used[at] = true;
            units[at].second = static_cast<uint32_t>(b);
        }
        for (const auto& ch : children) {
            const size_t at = b + static_cast<size_t>(ch.first);
            if (ch.first == 0)
                units[at].first = -keys[ch.second.first].second - 1;
            else
                place(keys, ch.second.first, ch.second.second, depth + 1, at);
        }
    }
};

}  // namespace

std::vector<std::pair<int32_t, uint32_t>> buildCrfDoubleArray(std::vector<std::pair<std::string, int>> keys) {
    std::sort(keys.begin(), keys.end());
    Builder b;
    b.ensure(1);
    b.used[0] = true;
    if (!keys.empty()) b.place(keys, 0, keys.size(), 0, 0);
    // Drop unused units at the end.
    size_t last = b.units.size();
    while (last > 1 && !b.used[last - 1]) --last;
    b.units.resize(last);
    return b.units;
}

void writeCrfBlock(ByteWriter& out, const CrfModelParts& parts) {
    const auto units = buildCrfDoubleArray(parts.features);
    std::string labels, templates;
    for (const std::string& c : parts.classes) labels += c + '\0';
    for (const std::string& t : parts.templates) templates += t + '\0';
    templates.append(parts.template_padding, '\0');

    const size_t at = out.reserve32();
    const size_t start = out.size();
    out.u32(parts.version).u32(parts.type).f64(parts.cost_factor);
    out.u32(static_cast<uint32_t>(parts.weights.size())).u32(parts.columns);
    out.u32(static_cast<uint32_t>(units.size() * 8)).u32(static_cast<uint32_t>(labels.size()));
    out.bytes(labels);
    out.u32(static_cast<uint32_t>(templates.size())).bytes(templates);
    for (const auto& u : units) out.i32(u.first).u32(u.second);
    out.array(parts.weights);
    out.patch32(at, static_cast<uint32_t>(out.size() - start));
}

}  // namespace tts::tools
