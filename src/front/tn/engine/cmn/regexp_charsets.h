// Membership tests for the character lists of a program. A bracket list is stored in the program as
// the explicit list of its characters (a range gives every character in it); long lists are indexed
// here as sorted runs so that a test costs a binary search instead of a scan of the whole list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyn::RegExp {

class charset_index {
public:
    // Lists shorter than this are scanned.
    static constexpr size_t kIndexedLength = 32;

    // Indexes the long lists of the program's ANYOF and ANYBUT nodes.
    void build(const wchar_t* code, int length);

    // Whether c occurs in the zero-terminated list at `list` (inside the program at `code`).
    bool contains(const wchar_t* code, const wchar_t* list, wchar_t c) const;

private:
    struct Entry {
        int32_t offset;  // of the list in the program
        uint32_t first;  // its runs in runs_
        uint32_t count;
    };
    struct Run {
        int32_t lo, hi;
    };
    std::vector<Entry> entries_;
    std::vector<Run> runs_;
};

}  // namespace vyn::RegExp
