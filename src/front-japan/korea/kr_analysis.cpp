#include "front-japan/korea/kr_analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Krfront {
namespace {

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The tag as "%*s %[A-Z]" reads it: skip blanks, one non-blank field, skip blanks, capitals. False
// when a step finds nothing.
bool read_tag(std::string_view line, std::string& tag) {
    std::size_t i = 0;
    while (i < line.size() && is_c_space(line[i])) ++i;
    const std::size_t field = i;
    while (i < line.size() && !is_c_space(line[i])) ++i;
    if (i == field) return false;
    while (i < line.size() && is_c_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z') ++i;
    if (i == start) return false;
    tag.assign(line.substr(start, i - start));
    return true;
}

// Polynomial hashes of every prefix of a text, modulo 2^61 - 1.
class PrefixHash {
public:
    static constexpr std::uint64_t kMod = (std::uint64_t{1} << 61) - 1;
    static constexpr std::uint64_t kBase = 1000003;

    explicit PrefixHash(std::string_view text) : prefix_(text.size() + 1), power_(text.size() + 1) {
        power_[0] = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            prefix_[i + 1] = add(mul(prefix_[i], kBase), static_cast<unsigned char>(text[i]) + 1);
            power_[i + 1] = mul(power_[i], kBase);
        }
    }
    // Hash of text[begin, begin + length).
    std::uint64_t window(std::size_t begin, std::size_t length) const {
        return sub(prefix_[begin + length], mul(prefix_[begin], power_[length]));
    }
    static std::uint64_t of(std::string_view s) {
        std::uint64_t h = 0;
        for (const char c : s) h = add(mul(h, kBase), static_cast<unsigned char>(c) + 1);
        return h;
    }

private:
    static std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        const std::uint64_t r = static_cast<std::uint64_t>(p & kMod) + static_cast<std::uint64_t>(p >> 61);
        return r >= kMod ? r - kMod : r;
    }
    static std::uint64_t add(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t r = a + b;
        return r >= kMod ? r - kMod : r;
    }
    static std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : a + kMod - b; }

    std::vector<std::uint64_t> prefix_;
    std::vector<std::uint64_t> power_;
};

}  // namespace

void read_analysis(std::string_view analysis, std::vector<std::string>& surfaces, std::vector<std::string>& tags) {
    analysis = analysis.substr(0, std::min(analysis.size(), analysis.find('\0')));
    std::string tag;
    std::size_t start = 0;
    for (std::size_t nl = analysis.find('\n'); nl != std::string_view::npos; nl = analysis.find('\n', start)) {
        const std::string_view line = analysis.substr(start, nl - start);
        start = nl + 1;
        if (line == "EOS") break;
        std::string this_tag;
        if (read_tag(line, this_tag)) tag = std::move(this_tag);
        surfaces.emplace_back(line.substr(0, line.find('\t')));
        tags.push_back(tag);
    }
}

// Any occurrence of "A B" has a blank at its offset |A|, so the candidates of a pair are the windows
// around the text's blanks. The pairs are grouped by (|A|, |B|); each group hashes the windows of that
// shape around every blank once and looks its pairs up. A hash hit is confirmed byte by byte (a
// collision falls back to a plain search), so the answer is exact.
void mark_word_ends(std::string_view text, std::vector<std::string>& surfaces) {
    const std::size_t n = surfaces.size();
    if (n < 2) return;
    struct Pair {
        std::size_t left, right, index;  // byte lengths of surfaces index-1 and index
    };
    std::vector<Pair> pairs;
    pairs.reserve(n - 1);
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t a = surfaces[i - 1].size(), b = surfaces[i].size();
        if (a + 1 + b <= text.size()) pairs.push_back({a, b, i});
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return x.left != y.left ? x.left < y.left : x.right < y.right;
    });
    std::vector<std::size_t> blanks;
    for (std::size_t p = 0; p < text.size(); ++p)
        if (text[p] == ' ') blanks.push_back(p);
    const PrefixHash hash(text);

    std::vector<char> ends(n, 0);
    std::unordered_map<std::uint64_t, std::size_t> windows;  // hash -> start of one window with it
    std::string pattern;
    for (std::size_t g = 0; g < pairs.size();) {
        const std::size_t a = pairs[g].left, b = pairs[g].right, length = a + 1 + b;
        windows.clear();
        windows.reserve(blanks.size());
        for (const std::size_t p : blanks)
            if (p >= a && p + 1 + b <= text.size()) windows.emplace(hash.window(p - a, length), p - a);
        for (; g < pairs.size() && pairs[g].left == a && pairs[g].right == b; ++g) {
            const std::size_t i = pairs[g].index;
            pattern = surfaces[i - 1];
            pattern += ' ';
            pattern += surfaces[i];
            const auto hit = windows.find(PrefixHash::of(pattern));
            if (hit == windows.end()) continue;
            ends[i - 1] = std::memcmp(text.data() + hit->second, pattern.data(), length) == 0 ||
                          text.find(pattern) != std::string_view::npos;
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (ends[i]) surfaces[i] += ' ';
}

}  // namespace Krfront
