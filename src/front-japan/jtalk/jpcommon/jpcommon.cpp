// The label builder: its word list, and the walk that hands Japanese words and runs of English words
// to the utterance before the labels are written.
#include "front-japan/jtalk/jpcommon/jpcommon.h"

#include <string_view>

#include "front-japan/jtalk/jpcommon/eng_parse.h"

// The nodes hang on raw pointers, so the destructor has to free them; `label` would go by itself.
JPCommon::~JPCommon() { JPCommon_clear(this); }

void JPCommon_initialize(JPCommon* jpcommon) {
    JPCommon_clear(jpcommon);
}

// The node must come from `new` and sit in no other list, because JPCommon_clear deletes each node
// it reaches. With a null list or node nothing happens, and the caller still owns the node.
void JPCommon_push(JPCommon* jpcommon, JPCommonNode* node) {
    if (!jpcommon || !node) return;
    node->prev = jpcommon->tail;
    node->next = nullptr;
    if (jpcommon->tail)
        jpcommon->tail->next = node;
    else
        jpcommon->head = node;
    jpcommon->tail = node;
}

void JPCommon_clear(JPCommon* jpcommon) {
    if (!jpcommon) return;
    for (JPCommonNode* node = jpcommon->head; node;) {
        // The link is read before the delete, since `node` is gone afterwards.
        JPCommonNode* next = node->next;
        delete node;
        node = next;
    }
    jpcommon->head = jpcommon->tail = nullptr;
    jpcommon->label.reset();
}

void JPCommon_refresh(JPCommon* jpcommon) {
    JPCommon_clear(jpcommon);
    JPCommon_initialize(jpcommon);
}

void JPCommon_fprint(const JPCommon* jpcommon, FILE* fp) {
    if (!jpcommon) return;
    for (const JPCommonNode* node = jpcommon->head; node; node = node->next) JPCommonNode_fprint(node, fp);
}

void JPCommon_print(const JPCommon* jpcommon) { JPCommon_fprint(jpcommon, stdout); }

int JPCommon_get_label_size(const JPCommon* jpcommon) {
    return jpcommon && jpcommon->label ? JPCommonLabel_get_size(jpcommon->label.get()) : 0;
}

const std::string* JPCommon_get_label_feature(const JPCommon* jpcommon) {
    return jpcommon && jpcommon->label ? JPCommonLabel_get_feature(jpcommon->label.get()) : nullptr;
}

std::string convert_fullwidth_ascii(const char* text) {
    std::string out;
    if (!text) return out;
    const std::string_view in(text);
    out.reserve(in.size());
    // A three-byte UTF-8 sequence is decoded only when all three bytes are there; a cut-off one is
    // copied byte by byte. For example EF BC A1 decodes to U+FF21, and 0xFF21 - 0xFEE0 = 0x41,
    // "A".
    for (std::size_t i = 0; i < in.size();) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < in.size()) {
            const unsigned cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 6) |
                                (static_cast<unsigned char>(in[i + 2]) & 0x3Fu);
            if (cp == 0x3000) {
                out += ' ';
                i += 3;
                continue;
            }
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                out += static_cast<char>(cp - 0xFEE0);
                i += 3;
                continue;
            }
        }
        out += in[i++];
    }
    return out;
}

namespace {

bool hasLatinLetter(std::string_view text) {
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

void pushNode(JPCommonEnglishParser parser, JPCommonLabel* label, const std::string& english, const JPCommonNode* n) {
    JPCommonLabel_push_word_with(parser, english.c_str(), label, n->pron.c_str(), n->pos.c_str(), n->ctype.c_str(),
                                 n->cform.c_str(), n->acc, n->chain_flag);
}

}  // namespace

void JPCommon_make_label_with(JPCommon* jpcommon, JPCommonEnglishParser parser) {
    if (!jpcommon) return;
    if (!jpcommon->label) jpcommon->label = std::make_unique<JPCommonLabel>();
    JPCommonLabel* label = jpcommon->label.get();
    // Starts from an empty utterance, so a second call rebuilds the labels rather than adding to
    // the earlier ones.
    JPCommonLabel_initialize(label);

    // Consecutive words with Latin letters are spoken as one English text.
    std::string english;
    const std::string none;
    for (const JPCommonNode* node = jpcommon->head; node; node = node->next) {
        const std::string surface = convert_fullwidth_ascii(node->string);
        if (!hasLatinLetter(surface)) {
            // A word without Latin letters ends the run, which must go in first to keep the spoken
            // order. The run borrows this word's fields, which count only if the utterance has no
            // word yet.
            if (!english.empty()) {
                pushNode(parser, label, english, node);
                english.clear();
            }
            pushNode(parser, label, none, node);
            continue;
        }
        // Surfaces are joined without a blank: "in" and "put" reach the parser as "input".
        english += surface;
        if (node->next) {
            const std::string following = convert_fullwidth_ascii(node->next->string);
            // A comma or full stop after the word puts a comma into the English text. The mark
            // itself has no Latin letter, so on the next turn it closes the run: "Hello" and "."
            // give "Hello,".
            if (following == "," || following == ".") english += ',';
        }
    }
    // A run that reaches the end of the list has no following word to flush it, so the last node
    // lends its fields.
    if (!english.empty() && jpcommon->tail) pushNode(parser, label, english, jpcommon->tail);
    JPCommonLabel_make(label);
}

void JPCommon_make_label(JPCommon* jpcommon) { JPCommon_make_label_with(jpcommon, eng_parse); }
