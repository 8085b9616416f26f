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

    struct Run {
        int32_t lo, hi;
    };
    // The characters of one list as the compiler wrote them: `count` runs from `first` of a run
    // table, `length` characters in all, the list's first character at `offset` in the program.
    struct ListRuns {
        uint32_t first;
        uint32_t count;
        int64_t length;
        int32_t offset;
    };

    // Indexes the long lists of the program's ANYOF and ANYBUT nodes.
    void build(const wchar_t* code, int length);
    // The same from the runs and places of every list of the program, in program order, as the
    // compiler wrote them (none holding the character 0): the program is not read again.
    void build(const wchar_t* code, int length, const std::vector<ListRuns>& lists, const std::vector<Run>& runs);

    // Whether c occurs in the zero-terminated list at `list` (inside the program at `code`).
    bool contains(const wchar_t* code, const wchar_t* list, wchar_t c) const;

private:
    struct Entry {
        int32_t offset;  // of the list in the program
        uint32_t first;  // its runs in runs_
        uint32_t count;
    };
    // Appends the sorted and merged runs of one list and its entry.
    void add(int32_t offset, std::vector<Run>& listRuns);

    std::vector<Entry> entries_;
    std::vector<Run> runs_;
};

}  // namespace vyn::RegExp
