#include "front/tn/engine/cmn/regexp_charsets.h"

#include <algorithm>
#include <cwchar>

#include "front/tn/engine/cmn/regexp_opcodes.h"

namespace vyn::RegExp {

namespace {

bool scan(const wchar_t* list, wchar_t c) {
    for (; *list; ++list)
        if (*list == c) return true;
    return false;
}

}  // namespace

void charset_index::build(const wchar_t* code, int length) {
    entries_.clear();
    runs_.clear();
    std::vector<Run> runs;
    // Nodes lie one after the other; only ANYOF, ANYBUT and EXACTLY carry text after the node.
    for (int p = 1; p + kNodeWords <= length;) {
        const int op = code[p];
        p += kNodeWords;
        if (op != ANYOF && op != ANYBUT && op != EXACTLY) continue;
        const wchar_t* text = code + p;
        const size_t n = std::wcslen(text);
        if (op != EXACTLY && n >= kIndexedLength) {
            // Ranges are written in ascending order, so one pass collects runs of consecutive
            // characters; the runs are then sorted and merged.
            runs.clear();
            for (size_t i = 0; i < n;) {
                const auto lo = static_cast<int64_t>(static_cast<int32_t>(text[i]));
                size_t j = i + 1;
                while (j < n && static_cast<int64_t>(static_cast<int32_t>(text[j])) == lo + static_cast<int64_t>(j - i)) ++j;
                runs.push_back({static_cast<int32_t>(lo), static_cast<int32_t>(text[j - 1])});
                i = j;
            }
            add(p, runs);
        }
        p += static_cast<int>(n) + 1;
    }
}

void charset_index::build(const wchar_t* code, int length, const std::vector<ListRuns>& lists,
                          const std::vector<Run>& runs) {
    entries_.clear();
    runs_.clear();
    std::vector<Run> listRuns;
    int32_t previous = 0;
    for (const ListRuns& list : lists) {
        // A place that is not a list's, or out of order: not the lists of this program; read them instead.
        const int32_t at = list.offset;
        if (at <= previous || at < 1 + kNodeWords || static_cast<int64_t>(at) + list.length >= length ||
            (code[at - kNodeWords] != ANYOF && code[at - kNodeWords] != ANYBUT)) {
            build(code, length);
            return;
        }
        previous = at;
        if (static_cast<size_t>(list.length) < kIndexedLength) continue;
        listRuns.assign(runs.begin() + list.first, runs.begin() + list.first + list.count);
        add(at, listRuns);
    }
}

void charset_index::add(int32_t offset, std::vector<Run>& listRuns) {
    // Sorted and merged, any cut of a list into runs gives the same runs.
    std::sort(listRuns.begin(), listRuns.end(), [](const Run& x, const Run& y) { return x.lo < y.lo; });
    const auto first = static_cast<uint32_t>(runs_.size());
    for (const Run& r : listRuns) {
        if (runs_.size() > first && static_cast<int64_t>(r.lo) <= static_cast<int64_t>(runs_.back().hi) + 1)
            runs_.back().hi = std::max(runs_.back().hi, r.hi);
        else
            runs_.push_back(r);
    }
    entries_.push_back({offset, first, static_cast<uint32_t>(runs_.size()) - first});
}

bool charset_index::contains(const wchar_t* code, const wchar_t* list, wchar_t c) const {
    if (entries_.empty()) return scan(list, c);
    const auto offset = static_cast<int32_t>(list - code);
    const auto e = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                    [](const Entry& x, int32_t o) { return x.offset < o; });
    if (e == entries_.end() || e->offset != offset) return scan(list, c);
    const Run* begin = runs_.data() + e->first;
    const Run* end = begin + e->count;
    const Run* r = std::upper_bound(begin, end, static_cast<int32_t>(c),
                                    [](int32_t v, const Run& x) { return v < x.lo; });
    return r != begin && static_cast<int32_t>(c) <= (r - 1)->hi;
}

}  // namespace vyn::RegExp
