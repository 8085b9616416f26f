#include "writers/crf_block_writer.h"

#include <algorithm>

namespace tts::tools {
namespace {

// Units not yet used, in increasing order, form a doubly linked list, so that the search for a base
// visits only positions where the first child could go instead of every base from 1.
struct Builder {
    static constexpr size_t kNone = static_cast<size_t>(-1);

    std::vector<std::pair<int32_t, uint32_t>> units;
    std::vector<bool> used;
    std::vector<bool> baseTaken;  // two nodes never share a base, or one could step into the other's children
    std::vector<size_t> nextFree, prevFree;
    size_t firstFree = kNone, lastFree = kNone;

    void ensure(size_t n) {
        const size_t old = units.size();
        if (old >= n) return;
        units.resize(n, {0, 0});
        used.resize(n, false);
        baseTaken.resize(n, false);
        nextFree.resize(n, kNone);
        prevFree.resize(n, kNone);
        for (size_t i = old; i < n; ++i) {
            prevFree[i] = lastFree;
            if (lastFree == kNone)
                firstFree = i;
            else
                nextFree[lastFree] = i;
            lastFree = i;
        }
    }

    void take(size_t at) {
        used[at] = true;
        const size_t p = prevFree[at], n = nextFree[at];
        (p == kNone ? firstFree : nextFree[p]) = n;
        (n == kNone ? lastFree : prevFree[n]) = p;
    }

    // The smallest base b >= 1 that no node has taken and whose child units are all free. The unit of
    // the first (smallest) child code is free for every such b, so only free units are visited.
    size_t findBase(const std::vector<std::pair<int, std::pair<size_t, size_t>>>& children) {
        const size_t first = static_cast<size_t>(children.front().first);
        for (size_t at = firstFree;; at = nextFree[at]) {
            if (at == kNone) {
                const size_t tail = units.size();
                ensure(tail + 259);
                at = tail;
            }
            if (at < first + 1) continue;
            const size_t b = at - first;
            ensure(b + 258);
            if (baseTaken[b]) continue;
            bool fits = true;
            for (size_t i = 1; i < children.size() && fits; ++i)
                fits = !used[b + static_cast<size_t>(children[i].first)];
            if (fits) return b;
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
        const size_t b = findBase(children);
        units[node].first = static_cast<int32_t>(b);
        baseTaken[b] = true;
        for (const auto& ch : children) {
            const size_t at = b + static_cast<size_t>(ch.first);
            take(at);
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
    b.take(0);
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
