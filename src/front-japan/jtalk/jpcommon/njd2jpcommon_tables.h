// Tables from the dictionary's names to the label-level names that the word codes are looked up by.
#pragma once

#include "front-japan/jtalk/jpcommon/label_tables.h"

namespace jpcommon {

// pos, pos_group1, pos_group2, pos_group3 ("*" when unset) and the label-level part of speech.
struct PosRow {
    const char* keys[4];
    const char* name;
};

struct NameRow {
    const char* key;
    const char* name;
};

Table<PosRow> posNames();     // 72 rows
Table<NameRow> ctypeNames();  // 58 rows
Table<NameRow> cformNames();  // 28 rows

}  // namespace jpcommon
