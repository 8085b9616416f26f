// The English label writer: one Segment item of a finished utterance as an English phone-info record
// ("eng_<phone> ;--;" and five boundary marks) or, with mode 'e', as the record, "AAA;" and the English
// full-context label.
#pragma once
#include "front-english/cst_utterance.h"

constexpr int ENG_LABEL_SIZE = 600;

// out has room for ENG_LABEL_SIZE bytes; nothing is written past them.
void eng_write_label(const cst_item* segment, char* out, int position, int end_kind, char mode);
