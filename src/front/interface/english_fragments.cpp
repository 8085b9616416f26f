// SSML list for English text and English phone records into context records.
#include "front/interface/english_fragments.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "front-english/eng_entry.h"
#include "front-english/eng_preprocess.h"
#include "front/tn/engine/cmn/str.h"

namespace front {
namespace {

// Copies the UTF-8 form of `value` into a field of N bytes, cut before the first character that
// would not leave room for the terminating NUL.
template <size_t N>
void putField(char (&field)[N], const std::wstring& value) {
    // An empty value leaves the field untouched, so the caller must pass a field that is already
    // zeroed, as the calloc in convert_ssml_info does.
    if (value.empty()) return;
    const std::string utf8 = vyn::str::wcstombs(value, vyn::str::eUTF8);
    size_t n = 0;
    while (n < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[n]);
        // The lead byte gives the length of the character; a stray continuation byte counts as
        // one. In a field of 8 bytes, two three-byte characters fit (6 bytes), while a third would
        // need 9 and only 7 are free beside the NUL.
        const size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (n + len > N - 1) break;
        n += len;
    }
    // A last character that is cut short in the input can carry `n` past the end of the string, so
    // it is clamped before the copy.
    n = std::min(n, utf8.size());
    std::memcpy(field, utf8.data(), n);
    field[n] = '\0';
}

// The per-token word counts the English front end fills during one analysis; it stops at this many.
constexpr size_t kTokenBufferEntries = 1000;

// Has to come from the C allocator, because process_eng_xlabs gives the buffer back with
// std::free.
int* newTokenBuffer() { return static_cast<int*>(std::calloc(kTokenBufferEntries, sizeof(int))); }

// Returns the address of the null link that ends the list, which for an empty list is the head
// itself. A caller can therefore append by plain assignment in both cases.
SSMLInfoStruct** tailOf(SSMLInfoStruct** list) {
    while (*list != nullptr) list = &(*list)->next;
    return list;
}

// Takes the first token between blanks, and an empty name when the entry holds only blanks.
std::string phoneName(const char* entry) {
    std::string_view e(entry);
    const size_t from = e.find_first_not_of(" \t\n\r\f\v");
    if (from == std::string_view::npos) return {};
    const size_t to = e.find_first_of(" \t\n\r\f\v", from);
    return std::string(e.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

}  // namespace

void convert_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, SSMLInfoStruct** list) {
    *list = nullptr;
    SSMLInfoStruct** tail = list;
    for (const auto& r : records) {
        // Zero filling also makes `next` null, so the list is properly ended after each node that
        // is linked in.
        auto* node = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
        if (node == nullptr) return;  // what was built so far stays linked
        putField(node->volume, r.prosody.volume);
        putField(node->pitch, r.prosody.pitch);
        putField(node->rate, r.prosody.rate);
        node->prosody_flags[0] = r.prosody.begin ? 1 : 0;
        node->prosody_flags[1] = r.prosody.active ? 1 : 0;
        putField(node->break_time, r.brk.time);
        putField(node->break_strength, r.brk.strength);
        putField(node->action_type, r.actionType);
        node->action_flags[0] = r.actionBegin ? 1 : 0;
        node->action_flags[1] = r.actionActive ? 1 : 0;
        *tail = node;
        tail = &node->next;
    }
}

int process_eng_xlabs(char** entries, int count, int* token_buffer, std::vector<Xlab>& records) {
    if (entries != nullptr && count > 0) {
        std::vector<core_type::word> words;
        int start = 0;
        for (int i = 0; i < count; ++i) {
            const char* e = entries[i];
            // A null entry ends the grouping, which also means that the entries read below, from
            // `start` to `i`, are not null.
            if (e == nullptr) break;
            if (std::strstr(e, ";pw;") == nullptr && std::strstr(e, "eng_sp") == nullptr &&
                std::strstr(e, "eng_sil") == nullptr)
                continue;
            core_type::word w;
            // The closing record belongs to its word. With end marks at entries 2 and 4, the first
            // word takes entries 0 to 2 and the second 3 and 4; entries after the last end mark
            // join no word.
            for (int k = start; k <= i; ++k) {
                core_type::phoneme p;
                p.text = phoneName(entries[k]);
                w.phonemes.push_back(std::move(p));
            }
            words.push_back(std::move(w));
            start = i + 1;
        }
        getEngXlabs(words, records, entries, static_cast<size_t>(count));
    }
    // Stands outside the count test above, so an output array with a count of zero is released as
    // well. The array must really have count + 4 slots; std::free ignores the null ones.
    if (entries != nullptr) {
        for (int i = 0; i < std::max(count, 0) + 4; ++i) std::free(entries[i]);
        std::free(entries);
    }
    std::free(token_buffer);
    return 1;
}

void append_english_labels(char* const* entries, int count, std::vector<std::string>& labels) {
    if (entries == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (entries[i] == nullptr) continue;
        const char* at = std::strstr(entries[i], "AAA;");
        // Skips the four bytes of the marker. The label is a copy and stays valid after the
        // entries are freed.
        if (at != nullptr) labels.emplace_back(at + 4);
    }
}

void english_fragment_records(const core_type::fragment& fragment, char lang, std::vector<Xlab>& records) {
    std::string text = fragment.text;
    const bool ssml = !fragment.ssml.empty();
    SSMLInfoStruct* list = nullptr;
    if (ssml) convert_ssml_info(fragment.ssml, &list);
    eng_preprocess_ssml(text, lang, ssml ? &list : nullptr);
    int* tokens = newTokenBuffer();
    int token_count = 0;
    int count = 0;
    char** out = nullptr;
    if (!text.empty()) {
        out = ssml ? flite_hts_engine_synthesize_ssml(nullptr, text.c_str(), &count, tokens, &token_count, lang, list)
                   : Flite_HTS_Engine_synthesize(nullptr, text.c_str(), &count, tokens, &token_count, lang);
    } else {
        // No analysis will take the list when preprocessing leaves no text, so it is released
        // here. process_eng_xlabs still runs below with a null output, to free the token buffer.
        delete_ssml_info(list);
    }
    // The conversion starts from an empty list and does not see the records of earlier fragments;
    // the result is appended afterwards.
    std::vector<Xlab> fresh;
    process_eng_xlabs(out, count, tokens, fresh);
    records.insert(records.end(), fresh.begin(), fresh.end());
}

// Covers text that was gathered but never analysed; labels() takes the list out of the object
// before using it.
EnglishVoiceText::~EnglishVoiceText() { delete_ssml_info(list_); }

void EnglishVoiceText::add(const core_type::fragment& fragment) {
    std::string text = fragment.text;
    const bool ssml = !fragment.ssml.empty();
    SSMLInfoStruct* list = nullptr;
    if (ssml) convert_ssml_info(fragment.ssml, &list);
    eng_preprocess_ssml(text, 'e', ssml ? &list : nullptr);
    // A fragment that preprocessing empties leaves no trace: no joining blank, no nodes, and no
    // change to the SSML flag.
    if (text.empty()) {
        delete_ssml_info(list);
        return;
    }
    ssml_ = ssml_ || ssml;
    // Joining "ab" and "cd" gives "ab cd", five bytes, and for SSML five nodes: two, one for the
    // blank, and two.
    if (!text_.empty()) {
        text_ += ' ';
        // The joining blank has its own (empty) node so that the list stays one node per byte.
        if (ssml_) *tailOf(&list_) = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
    }
    text_ += text;
    *tailOf(&list_) = list;
}

void EnglishVoiceText::labels(const std::string& document_break_strength, const std::string& document_break_time,
                              std::vector<std::string>& labels, std::vector<Xlab>& records) {
    if (text_.empty()) return;
    std::vector<std::string> sentences;
    std::vector<SSMLInfoStruct*> lists;
    SSMLInfoStruct* list = list_;
    // The object gives up the list before it is split, otherwise the destructor would release
    // nodes that now belong to the sentences.
    list_ = nullptr;
    eng_pre_split_sentence(text_, ssml_ ? list : nullptr, sentences, lists);
    if (!ssml_) delete_ssml_info(list);
    for (size_t i = 0; i < sentences.size(); ++i) {
        SSMLInfoStruct* own = i < lists.size() ? lists[i] : nullptr;
        int* tokens = newTokenBuffer();
        int token_count = 0;
        int count = 0;
        char** out = ssml_ ? flite_hts_engine_synthesize_ssml(nullptr, sentences[i].c_str(), &count, tokens,
                                                              &token_count, 101, own)
                           : Flite_HTS_Engine_synthesize(nullptr, sentences[i].c_str(), &count, tokens, &token_count, 101);
        // Must come before process_eng_xlabs, which frees the entries that the labels are read
        // from.
        append_english_labels(out, count, labels);
        // `records` may already hold entries, so the place where this sentence's records begin is
        // kept. If the first sentence yields none, the document's break settings are not passed on
        // to a later one.
        const size_t first = records.size();
        process_eng_xlabs(out, count, tokens, records);
        if (i == 0 && first < records.size()) {
            records[first].ssml_break_strength = document_break_strength;
            records[first].ssml_break_time = document_break_time;
        }
    }
    // Lists of sentences that were not analysed (none: one per sentence) are released here.
    for (size_t i = sentences.size(); i < lists.size(); ++i) delete_ssml_info(lists[i]);
    // With the text gone, a second call returns at once and appends nothing.
    text_.clear();
}

}  // namespace front
