// SSML list for English text and English phone records into context records.
#include "front/interface/english_fragments.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "front/tn/engine/cmn/str.h"

namespace front {
namespace {

// Copies the UTF-8 form of `value` into a field of N bytes, cut before the first character that
// would not leave room for the terminating NUL.
template <size_t N>
void putField(char (&field)[N], const std::wstring& value) {
    if (value.empty()) return;
    const std::string utf8 = vyn::str::wcstombs(value, vyn::str::eUTF8);
    size_t n = 0;
    while (n < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[n]);
        const size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (n + len > N - 1) break;
        n += len;
    }
    n = std::min(n, utf8.size());
    std::memcpy(field, utf8.data(), n);
    field[n] = '\0';
}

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
            if (e == nullptr) break;
            if (std::strstr(e, ";pw;") == nullptr && std::strstr(e, "eng_sp") == nullptr &&
                std::strstr(e, "eng_sil") == nullptr)
                continue;
            core_type::word w;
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
        if (at != nullptr) labels.emplace_back(at + 4);
    }
}

}  // namespace front
