/*
 * Cleans and cuts English text byte by byte while a linked list of SSML nodes is kept in step with
 * it. The list arrives at filter_noeng with one node per character; once that has removed the
 * multi-byte characters, a node stands for a byte, and the later steps depend on this. Edits that
 * change the length free surplus nodes or copy existing ones, and where a length check fails, text
 * and list are both given up. The splitter finally cuts text and list at the same places.
 */
#include "front-english/eng_preprocess.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "front/utils/tiny_utf8.h"

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }

// The copy is bytewise and comes from malloc, because nodes are released with free. It is
// unlinked, so the caller has to put it into a list.
SSMLInfoStruct* copyNode(const SSMLInfoStruct* n) {
    auto* c = static_cast<SSMLInfoStruct*>(std::malloc(sizeof(SSMLInfoStruct)));
    if (!c) throw std::bad_alloc();
    std::memcpy(c, n, sizeof *c);
    c->next = nullptr;
    return c;
}

// Gives up a text and its list that disagree in length.
bool giveUpIfMisaligned(std::string& text, SSMLInfoStruct** list) {
    // Without a list there is nothing to compare, so plain text passes through untouched.
    if (!list || !*list || static_cast<size_t>(get_len(*list)) == text.size()) return false;
    text.clear();
    delete_ssml_info(*list);
    *list = nullptr;
    return true;
}

// Marks the bytes of every blank-delimited word that is a roman numeral of two letters or more (I, V
// and X, optionally followed by punctuation): its capitals stay together ("Henry VIII").
std::vector<bool> romanNumeralBytes(const std::string& text) {
    std::vector<bool> roman(text.size(), false);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Trailing punctuation is left out of the test and of the marks: in "VIII," the four
        // letters are marked and the comma is not.
        size_t end = i;
        while (end > start && std::strchr(".,;:!?", text[end - 1]) != nullptr) --end;
        // A single letter does not qualify, so the pronoun "I" is not taken for a numeral. Letters
        // such as L or C end the test, so "XL" is not marked either.
        bool numeral = end - start >= 2;
        for (size_t k = start; numeral && k < end; ++k) numeral = text[k] == 'I' || text[k] == 'V' || text[k] == 'X';
        if (numeral) std::fill(roman.begin() + static_cast<std::ptrdiff_t>(start), roman.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
    return roman;
}

}  // namespace

// A converted character shrinks from three bytes to one but remains one character, so a list with
// one node per character still fits afterwards.
std::string half(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xF0) == 0xE0 && i + 2 < n) {
            // The lead byte gives 4 bits and the two others 6 each. Full-width A is U+FF21, and
            // taking away 0xFEE0 leaves 0x41, the ASCII letter.
            const int cp = ((b & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                           (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            if (cp == 0x3000)
                out += ' ';
            else if (cp >= 0xFF01 && cp <= 0xFF5E)
                out += static_cast<char>(cp - 0xFEE0);
            else
                out.append(text, i, 3);
            i += 3;
        } else {
            // A three-byte lead too close to the end is copied with what follows it.
            out += text[i++];
        }
    }
    return out;
}

std::string filter_noeng(const std::string& text, SSMLInfoStruct** list) {
    std::string out;
    out.reserve(text.size());
    SSMLInfoStruct* head = list ? *list : nullptr;
    SSMLInfoStruct* prevKept = nullptr;
    SSMLInfoStruct* cur = head;
    for (size_t i = 0; i < text.size();) {
        const int n = tiny_utf8::tiny_utf8_char_len(text[i]);
        if (n >= 2) {
            // A multi-byte character has one node, however many bytes it takes, so exactly one is
            // unlinked here. When no node has been kept yet, the head itself moves on.
            if (cur) {
                SSMLInfoStruct* next = cur->next;
                if (prevKept)
                    prevKept->next = next;
                else
                    head = next;
                std::free(cur);
                cur = next;
            }
            i += static_cast<size_t>(n);
        } else {
            out += text[i];
            if (cur) {
                prevKept = cur;
                cur = cur->next;
            }
            ++i;
        }
    }
    if (list) {
        *list = head;
        giveUpIfMisaligned(out, list);
    }
    return out;
}

// Only the lengths of from and to matter, and pos counts nodes. For "No." turned into "number "
// the three nodes stay and the third gets four copies behind it. Use the returned head: if to is
// empty and pos is 0, the old first node has been freed.
SSMLInfoStruct* align_length(const std::string& from, const std::string& to, int pos, SSMLInfoStruct* list) {
    const size_t la = from.size(), lb = to.size();
    if (!list || la == 0) return list;
    SSMLInfoStruct* before = nullptr;  // the node in front of the stretch
    SSMLInfoStruct* p = list;
    for (int k = 0; k < pos && p; ++k) {
        before = p;
        p = p->next;
    }
    if (!p) return list;
    // p: first node of the stretch. Walk to the last kept node.
    const size_t keep = la < lb ? la : lb;
    SSMLInfoStruct* last = before;
    SSMLInfoStruct* q = p;
    for (size_t k = 0; k < keep && q; ++k) {
        last = q;
        q = q->next;
    }
    if (lb < la) {
        // Free the stretch's remaining la - lb nodes.
        for (size_t k = keep; k < la && q; ++k) {
            SSMLInfoStruct* next = q->next;
            std::free(q);
            q = next;
        }
        if (last)
            last->next = q;
        else
            list = q;
    } else if (lb > la && last) {
        // Each copy goes directly behind the last kept node, so the stretch grows without touching
        // the nodes after it.
        for (size_t k = la; k < lb; ++k) {
            SSMLInfoStruct* c = copyNode(last);
            c->next = last->next;
            last->next = c;
        }
    }
    return list;
}

void ReplaceStringInPlace(std::string& text, std::string from, std::string to, SSMLInfoStruct** list) {
    ReplaceStringInPlaceExcept(text, from, to, list, nullptr);
}

void ReplaceStringInPlaceExcept(std::string& text, const std::string& from, const std::string& to,
                                SSMLInfoStruct** list, KeepOccurrence keep) {
    // An empty search text would match at every position without moving pos forward, and the loop
    // below would not end.
    if (from.empty()) return;
    giveUpIfMisaligned(text, list);
    SSMLInfoStruct* head = list ? *list : nullptr;
    // Leaving here keeps the list as it is; it also covers a text that the length check has just
    // emptied.
    if (text.find(from) == std::string::npos) return;
    // One pass over text and list together; every occurrence is aligned as align_length does it.
    std::string out;
    out.reserve(text.size());
    SSMLInfoStruct* newHead = nullptr;
    SSMLInfoStruct** tail = &newHead;
    SSMLInfoStruct* cur = head;
    // Clears the node's link, so the caller must have read next beforehand or the rest of the list
    // is lost.
    auto keepNode = [&](SSMLInfoStruct* n) {
        n->next = nullptr;
        *tail = n;
        tail = &n->next;
    };
    size_t pos = 0;
    const size_t la = from.size(), lb = to.size();
    while (true) {
        const size_t at = text.find(from, pos);
        const size_t upto = at == std::string::npos ? text.size() : at;
        out.append(text, pos, upto - pos);
        for (size_t k = pos; k < upto && cur; ++k) {
            SSMLInfoStruct* next = cur->next;
            keepNode(cur);
            cur = next;
        }
        if (at == std::string::npos) break;
        // The test sees the text as it was before this pass, not the output built so far, so its
        // answer does not depend on earlier replacements.
        if (keep && keep(text, at)) {
            // This occurrence stays, with its nodes.
            out += from;
            for (size_t k = 0; k < la && cur; ++k) {
                SSMLInfoStruct* next = cur->next;
                keepNode(cur);
                cur = next;
            }
            pos = at + la;
            continue;
        }
        out += to;
        SSMLInfoStruct* lastOfStretch = nullptr;
        // The first lb nodes of the occurrence are kept and the others freed. Replacing "&" by "
        // and " in "R&D" keeps one node and adds four copies, which makes seven nodes for the
        // seven bytes of "R and D".
        for (size_t k = 0; k < la && cur; ++k) {
            SSMLInfoStruct* next = cur->next;
            if (k < lb) {
                keepNode(cur);
                lastOfStretch = cur;
            } else {
                std::free(cur);
            }
            cur = next;
        }
        for (size_t k = la; k < lb && lastOfStretch; ++k) keepNode(copyNode(lastOfStretch));
        // The search goes on behind the occurrence in the old text, so inserted text is not
        // searched again, even if it contains from.
        pos = at + la;
    }
    if (list) {
        *tail = cur;  // nodes past the text, if any, stay for the length check
        *list = newHead;
    }
    text.swap(out);
    giveUpIfMisaligned(text, list);
}

// Puts a blank between neighbouring capitals: "USB" becomes "U S B", while "VIII" stays whole. New
// nodes go behind an existing one, so the caller's head pointer remains valid.
std::string split_upper_letter(const std::string& text, SSMLInfoStruct* list) {
    // The early return also keeps an empty text away from back() at the end, which needs at least
    // one byte.
    if (text.size() <= 1) return text;
    const std::vector<bool> roman = romanNumeralBytes(text);
    std::string out;
    out.reserve(text.size() * 2);
    SSMLInfoStruct* node = list;
    for (size_t i = 1; i < text.size(); ++i) {
        if (node) node = node->next;
        out += text[i - 1];
        if (isUpper(text[i - 1]) && isUpper(text[i]) && !roman[i]) {
            out += ' ';
            if (node) {
                SSMLInfoStruct* c = copyNode(node);
                c->next = node->next;
                node->next = c;
            }
        }
    }
    out += text.back();
    return out;
}

std::string str2lower(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_upper_and_size_eq_2(const std::string& word) {
    return word.size() == 2 && isUpper(word[0]) && isUpper(word[1]);
}

// A word of exactly two capitals is kept, so "UK NASA" becomes "UK nasa". Punctuation counts
// towards the size, and "UK," is lowered. The length does not change, so the list needs no work.
std::string lower_letter(const std::string& text, SSMLInfoStruct*) {
    std::string out, word;
    auto flush = [&] {
        out += is_upper_and_size_eq_2(word) ? word : str2lower(word);
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            flush();
            out += ' ';
        } else {
            word += c;
        }
    }
    // The last word has no blank behind it and would be lost without this call.
    flush();
    return out;
}

// Cuts behind a full stop whose word has no digit or capital: "Mr. Smith left. he ran." gives "Mr.
// Smith left." and " he ran.", blank included. The nodes move into lists, so the caller's old head
// must no longer be used as the whole list.
void eng_pre_split_sentence(const std::string& text, SSMLInfoStruct* list, std::vector<std::string>& sentences,
                            std::vector<SSMLInfoStruct*>& lists) {
    const bool withList = list != nullptr;
    SSMLInfoStruct* rest = list;
    // Detaches up to n nodes from the front. It gives null when none are left, and that null is
    // still pushed, so lists keeps the same indexes as sentences.
    auto takeNodes = [&rest](size_t n) {
        SSMLInfoStruct* head = rest;
        if (!head || n == 0) return static_cast<SSMLInfoStruct*>(nullptr);
        SSMLInfoStruct* p = head;
        for (size_t k = 1; k < n && p->next; ++k) p = p->next;
        rest = p->next;
        p->next = nullptr;
        return head;
    };
    auto emit = [&](size_t from, size_t to) {  // bytes from..to-1
        sentences.push_back(text.substr(from, to - from));
        if (withList) lists.push_back(takeNodes(to - from));
    };
    size_t start = 0;
    bool hasLetter = false;  // a letter among the bytes from start
    const size_t n = text.size();
    for (size_t p = 0; p < n; ++p) {
        const char c = text[p];
        if (isLetter(c)) hasLetter = true;
        bool ended = false;
        if (c == '.') {
            bool qualifies = true;
            if (p > 0 && text[p - 1] != ' ') {
                for (size_t k = p; k-- > 0 && text[k] != ' ';) {
                    if ((text[k] >= '0' && text[k] <= '9') || isUpper(text[k])) {
                        qualifies = false;
                        break;
                    }
                }
            }
            // A stop that qualifies but has no letter before it does not cut; its bytes stay with
            // the next piece, as in "... ok.".
            if (qualifies && hasLetter) {
                emit(start, p + 1);
                start = p + 1;
                hasLetter = false;
                ended = true;
            } else if (qualifies && p + 1 == n) {
                // A final piece without a letter is dropped with its nodes.
                delete_ssml_info(takeNodes(p + 1 - start));
                start = n;
                ended = true;
            }
        }
        // Whatever is left at the end goes out even without a letter, so a closing "5." is kept:
        // its digit stops it from qualifying.
        if (p + 1 == n && !ended && start < n) emit(start, n);
    }
}
