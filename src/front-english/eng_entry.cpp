/*
 * Turns English text into label strings, one per speech segment, using a single voice kept in
 * EngV. An init call has to register that voice first; without it both synthesis entries return
 * null. They run synthesize under cst_protect, which cuts the text into pieces, analyses each in
 * turn and gathers the labels in one Result before copying them into a C array for the caller. The
 * plain entry first rewrites the text token by token, while the SSML entry leaves it as it is. A
 * separate function prints the words and tokens of a finished utterance as four annotated texts.
 */
#include "front-english/eng_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "front-english/cst_ffeature.h"
#include "front-english/cst_tokenstream.h"
#include "front-english/eng_label.h"

namespace {

// Shared by every call here: null until a registration succeeds, and null again after FreeEng.
cst_voice* EngV = nullptr;

// Feature name and the prefix written for it. The row order is the order of the tags in a label.
const char* const kSsmlTags[][2] = {
    {"ssml_break_strength", "ssml_break_strength:"}, {"ssml_break_time", "ssml_break_time:"},
    {"ssml_pitch", "ssml_pitch:"},                   {"ssml_rate", "ssml_rate:"},
    {"ssml_volume", "ssml_volume:"},                 {"ssml_action_type", "ssml_action_type:"},
};

// A segment whose ssml_pitch is "high" yields "ssml_pitch:high;". Absent and empty features add
// nothing, so a segment without markup gives an empty string.
std::string ssmlTags(const cst_item* seg) {
    std::string tags;
    for (const auto& t : kSsmlTags) {
        if (!item_feat_present(seg, t[0])) continue;
        const char* v = item_feat_string(seg, t[0]);
        if (!v[0]) continue;
        tags += t[1];
        tags += v;
        tags += ';';
    }
    return tags;
}

// The buffer starts as an empty string, so a writer that leaves it untouched yields an empty label
// instead of stray stack bytes.
std::string labelOf(const cst_item* seg, int position, int endKind, char mode) {
    char buf[ENG_LABEL_SIZE];
    buf[0] = '\0';
    eng_write_label(seg, buf, position, endKind, mode);
    return buf;
}

// Changes the first match only and leaves the string alone when there is none.
void overwriteFirst(std::string& s, const char* from, const char* to) {
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, std::strlen(from), to);
}

// Cuts the text into pieces of at most ENG_MAX_ANALYSIS_BYTES bytes: after the last blank of the window
// when it has one, otherwise at the window's end moved back off UTF-8 continuation bytes.
std::vector<std::string> cutPieces(const std::string& text) {
    // Joined together, the pieces give the text back byte for byte. The SSML path relies on this,
    // as it hands out list nodes by piece length.
    std::vector<std::string> pieces;
    size_t from = 0;
    const size_t max = ENG_MAX_ANALYSIS_BYTES;
    while (text.size() - from > max) {
        // The search starts at the window's last byte, so a piece including its blank stays within
        // max. It can also run back into an earlier piece, hence the test against from.
        size_t cut = text.rfind(' ', from + max - 1);
        if (cut != std::string::npos && cut >= from) {
            cut += 1;
        } else {
            // text[cut] would open the next piece, so it must not be a continuation byte. Stopping
            // at from + 1 keeps at least one byte in the piece, without which the loop would not
            // advance.
            cut = from + max;
            while (cut > from + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        }
        pieces.push_back(text.substr(from, cut - from));
        from = cut;
    }
    // The rest is pushed even when the text is empty, so callers get at least one piece.
    pieces.push_back(text.substr(from));
    return pieces;
}

// Detaches the first n nodes of *list and returns them as a list of their own.
SSMLInfoStruct* takeNodes(SSMLInfoStruct** list, size_t n) {
    // A list shorter than n is handed over whole and *list becomes null.
    SSMLInfoStruct* head = *list;
    if (!head || n == 0) return nullptr;
    SSMLInfoStruct* p = head;
    for (size_t k = 1; k < n && p->next; ++k) p = p->next;
    *list = p->next;
    // Cutting the link gives the two lists separate owners; otherwise deleting one would run on
    // into the other.
    p->next = nullptr;
    return head;
}

// Frees what is still in list when the scope ends, also when an analysis error unwinds the stack.
// Nodes taken off before that belong to others.
struct ListHolder {
    SSMLInfoStruct* list;
    ~ListHolder() { delete_ssml_info(list); }
};

// Output of the analyses of one call.
struct Result {
    std::vector<std::string> strings;
};

// One analysis: appends the strings of one piece.
void analysePiece(const std::string& piece, SSMLInfoStruct* list, bool ssml, int* token_words, int* token_count,
                  char mode, int endKind, Result& out) {
    // The utterance takes the list over, so it must not be deleted here.
    cst_utterance* u = ssml ? flite_synth_text_ttsinfo_ssml(piece.c_str(), EngV, token_words, token_count, list)
                            : flite_synth_text_ttsinfo(piece.c_str(), EngV, token_words, token_count);
    cst_utterance_holder hold(u);
    if (!u) return;
    const cst_relation* segs = utt_relation_present(u, "Segment") ? utt_relation(u, "Segment") : nullptr;
    const cst_item* first = segs ? relation_head(segs) : nullptr;
    if (!first) return;
    int n = 0;
    for (const cst_item* s = first; s; s = item_next(s)) ++n;
    // In mode 'e' all segments are written, with positions counting up to 1: five segments get -3,
    // -2, -1, 0, 1.
    if (mode == 'e') {
        int k = 0;
        for (const cst_item* s = first; s; s = item_next(s), ++k) {
            std::string l = labelOf(s, k + 2 - n, 0, mode);
            if (ssml) l += ssmlTags(s);
            out.strings.push_back(std::move(l));
        }
        return;
    }
    // Other modes leave out the first and last segment. With five segments k runs from 1 to 3 and
    // the positions are -2, -1, 0; fewer than three segments write nothing.
    int k = 1;
    const cst_item* s = item_next(first);
    bool wrote = false;
    for (; s && k <= n - 2; s = item_next(s), ++k) {
        std::string r = labelOf(s, k + 2 - n, endKind, mode);
        if (ssml) r += ssmlTags(s);  // a pause between words carries the break asked for there
        out.strings.push_back(std::move(r));
        wrote = true;
    }
    // The last segment has no record of its own, so its tags go on the last one written. Without
    // the wrote test, back() could hit an earlier piece's record or an empty vector.
    if (ssml && wrote && n >= 2) out.strings.back() += ssmlTags(relation_tail(segs));
}

// The spare calloc slots leave null pointers after the last string. The array and its strings are
// separate heap blocks for the caller to free. If an allocation fails, everything is released and
// count stays untouched.
char** toArray(const std::vector<std::string>& strings, int* count) {
    const size_t n = strings.size();
    char** arr = static_cast<char**>(std::calloc(n + 4, sizeof(char*)));
    if (!arr) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        arr[i] = static_cast<char*>(std::malloc(strings[i].size() + 1));
        if (!arr[i]) {
            for (size_t j = 0; j < i; ++j) std::free(arr[j]);
            std::free(arr);
            return nullptr;
        }
        std::memcpy(arr[i], strings[i].c_str(), strings[i].size() + 1);
    }
    *count = static_cast<int>(n);
    return arr;
}

// The tail scan over the caller's text: 1 extra record with end kind 1 after a final ",", with end kind
// 0 after final end punctuation or a trailing blank; -1 for none.
int tailScan(const char* text) {
    // Only an ASCII letter stops the scan; digits, blanks and other bytes are passed over.
    // "Hello." gives 0, "one, 2" gives 1, "Hello" gives -1, and "Hello " gives 0 through its
    // trailing blank.
    const size_t len = std::strlen(text);
    for (size_t i = len; i-- > 0;) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) break;
        if (c == ',') return 1;
        if (c == '.' || c == '!' || c == ';' || c == '?') return 0;
    }
    return len > 0 && text[len - 1] == ' ' ? 0 : -1;
}

char** synthesize(const char* text, const std::string& input, int* count, int* token_words, int* token_count,
                  char mode, SSMLInfoStruct* list, bool ssml) {
    // Owns the nodes that no piece has taken yet.
    ListHolder rest{list};
    Result res;
    // Scans the caller's text, not input: the token pass turns "USA" into "U S A ", whose added
    // blank would count as an ending.
    const int extra = mode == 'e' ? -1 : tailScan(text);
    const std::vector<std::string> pieces = cutPieces(input);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // One node goes with each byte: pieces of 8 and 5 bytes take the first 8 nodes and the
        // next 5.
        SSMLInfoStruct* own = ssml ? takeNodes(&rest.list, pieces[i].size()) : nullptr;
        const bool last = i + 1 == pieces.size();
        analysePiece(pieces[i], own, ssml, token_words, token_count, mode, last && extra == 1 ? 1 : 0, res);
    }
    if (mode == 'e') {
        if (res.strings.empty()) return nullptr;
        return toArray(res.strings, count);
    }
    if (extra >= 0) {
        res.strings.push_back("eng_sp ;--;");
    } else {
        // With no ending found, the first marker of each kind in a record is blanked. The
        // replacements have the same length, so the record keeps its width.
        for (std::string& r : res.strings) {
            overwriteFirst(r, ";pp;", ";  ;");
            overwriteFirst(r, ";ip;", ";  ;");
            overwriteFirst(r, ";sen;", ";   ;");
        }
    }
    return toArray(res.strings, count);
}

}  // namespace

cst_voice* getEngV() { return EngV; }

// Clearing EngV first makes a failed registration return null instead of the previous voice.
cst_voice* InitEng() {
    EngV = nullptr;
    cst_protect([] { EngV = register_cmu_us_tovu(nullptr); });
    return EngV;
}

cst_voice* initeng_new(const char* path) {
    EngV = nullptr;
    cst_protect([path] { EngV = register_cmu_us_tovu(path); });
    return EngV;
}

int initEngFromBuf(const char* buffer) {
    InitEng();
    return updateEngDict(buffer, EngV);
}

int updateEngDict(const char*, cst_voice*) { return 0; }

// Clearing the pointer makes later synthesis calls return null instead of using the unregistered
// voice.
void FreeEng() {
    unregister_cmu_us_tovu(EngV);
    EngV = nullptr;
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Two or more of I, V and X, optionally followed by punctuation ("VIII.").
bool isRoman(std::string_view token) {
    // Only the letters are checked, not their order. A lone "I" fails the length test, and a token
    // of punctuation alone is rejected.
    const size_t end = token.find_last_not_of(".,;:!?");
    if (end == std::string_view::npos) return false;
    token = token.substr(0, end + 1);
    return token.size() >= 2 && token.find_first_not_of("IVX") == std::string_view::npos;
}
}  // namespace

// A token with a lower-case letter or a digit is plain and loses its inner commas and full stops,
// so "e.g." becomes "eg.". Other tokens are spelled out, "USA" becoming "U S A ", unless they are
// roman numerals.
std::string eng_plain_token_pass(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text[i] == ' ') {
            out += ' ';
            ++i;
            continue;
        }
        size_t j = i;
        bool plain = false;
        while (j < n && text[j] != ' ') {
            const char c = text[j];
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) plain = true;
            ++j;
        }
        // A roman numeral of two letters or more is left whole, for the token rules to read it after a
        // name or a title ("Henry VIII") and to spell it elsewhere.
        if (!plain && isRoman(std::string_view(text).substr(i, j - i))) plain = true;
        for (size_t k = i; k < j; ++k) {
            const char c = text[k];
            if (plain) {
                // Between two digits a full stop is a decimal point ("3.14", "$12.50") and a comma groups
                // thousands ("1,234,567"); a full stop that opens the token before a digit is a decimal
                // point too (".5"). They stay, for the number rules to read.
                const bool beforeDigit = k + 1 < j && isDigit(text[k + 1]);
                const bool inNumber = beforeDigit && (k > i ? isDigit(text[k - 1]) : c == '.');
                // The token's last character always stays, as closing punctuation.
                if ((c == ',' || c == '.') && k + 1 != j && !inNumber) continue;
                out += c;
            } else {
                out += c;
                out += ' ';
            }
        }
        i = j;
    }
    const std::string& use = out.empty() ? text : out;
    std::string collapsed;
    // Spelling leaves a blank before the token's own separator, so runs of blanks shrink to one:
    // "USA is" ends as "U S A is".
    collapsed.reserve(use.size());
    for (char c : use)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
    return collapsed;
}

char** Flite_HTS_Engine_synthesize(void*, const char* text, int* count, int* token_words, int* token_count, char mode) {
    if (count) *count = 0;
    if (!text || !count || !EngV) return nullptr;
    char** result = nullptr;
    int n = 0;
    // The count goes to a local first, so the caller's count stays 0 when the analysis fails.
    if (!cst_protect([&] {
            result = synthesize(text, eng_plain_token_pass(text), &n, token_words, token_count, mode, nullptr, false);
        }))
        return nullptr;
    *count = result ? n : 0;
    return result;
}

char** flite_hts_engine_synthesize_ssml(void*, const char* text, int* count, int* token_words, int* token_count,
                                        char mode, SSMLInfoStruct* list) {
    if (count) *count = 0;
    if (!text) return nullptr;
    if (!count || !EngV) {
        // synthesize would free the list through its holder, but it is not reached on this path.
        delete_ssml_info(list);
        return nullptr;
    }
    char** result = nullptr;
    int n = 0;
    // The text goes in without the token pass, since adding or dropping bytes would shift the list
    // nodes against it.
    if (!cst_protect([&] { result = synthesize(text, text, &n, token_words, token_count, mode, list, true); }))
        return nullptr;
    *count = result ? n : 0;
    return result;
}

void get_text_analysis_reusult_eng_new(cst_utterance* utt, char** words_marked, char** words_tagged,
                                       char** tokens_spaced, char** tokens_marked) {
    // These live outside the protected block, so text built before an analysis error is still
    // handed out.
    std::string wm, wt, ts, tm;
    size_t inputLen = 0;
    cst_protect([&] {
        inputLen = std::strlen(utt_input_text(utt));
        // Puts a blank after each UTF-8 character, taking its length from the lead byte. The test
        // on *p stops a cut-off sequence at the terminator.
        auto spaced = [](std::string& out, const char* s) {
            for (const char* p = s; *p;) {
                int len = 1;
                const unsigned char c = static_cast<unsigned char>(*p);
                if ((c & 0xF8) == 0xF0) len = 4;
                else if ((c & 0xF0) == 0xE0) len = 3;
                else if ((c & 0xE0) == 0xC0) len = 2;
                for (int k = 0; k < len && *p; ++k) out += *p++;
                out += ' ';
            }
        };
        int wordIndex = -1;
        for (cst_item* t = relation_head(utt_relation(utt, "Token")); t; t = item_next(t)) {
            const char* pre = item_feat_string(t, "prepunctuation");
            const char* name = item_feat_string(t, "name");
            const char* punc = item_feat_string(t, "punc");
            // Moves on to the token's last word, whose flag decides the break mark: a first token
            // with two words looks at flag 1. A token without words keeps the previous index.
            for (cst_item* w = item_daughter(t); w; w = item_next(w)) ++wordIndex;
            spaced(ts, pre);
            spaced(tm, pre);
            ts += name;
            ts += ' ';
            tm += name;
            tm += ' ';
            if (wordIndex >= 0) {
                const bool brk = wordIndex < CST_UTT_MAX_PHRASE_BREAKS && utt->phrase_break_flags[wordIndex] == 1;
                tm += brk ? "#" : " ";
            }
            spaced(ts, punc);
            spaced(tm, punc);
        }
        int k = 0;
        for (cst_item* w = relation_head(utt_relation(utt, "Word")); w; w = item_next(w), ++k) {
            wt += ' ';
            wt += item_feat_string(w, "name");
            wt += '/';
            wt += ffeature_string(w, "pos");
            wm += item_feat_string(w, "name");
            wm += k < CST_UTT_MAX_PHRASE_BREAKS && utt->phrase_break_flags[k] == 1 ? "#" : "*";
            const char* punc = ffeature_string(w, "punc");
            // Both an empty string and "0" count as no punctuation.
            if (punc[0] && std::strcmp(punc, "0") != 0) {
                wt += ' ';
                wt += punc;
                wt += "/w";
                wm += punc;
            }
        }
    });
    // Each buffer holds 20 bytes per input byte, or more when its text needs it.
    auto give = [inputLen](char** to, const std::string& s) {
        if (!to) return;
        // Five input bytes give at least 100. The size always exceeds the text by one or more, and
        // calloc's zeroes end the string that memcpy copies without its terminator.
        const size_t size = std::max(20 * inputLen, s.size() + 1);
        *to = static_cast<char*>(std::calloc(size ? size : 1, 1));
        if (*to) std::memcpy(*to, s.c_str(), s.size());
    };
    give(words_marked, wm);
    give(words_tagged, wt);
    give(tokens_spaced, ts);
    give(tokens_marked, tm);
}
