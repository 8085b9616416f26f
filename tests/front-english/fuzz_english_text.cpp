// Arbitrary bytes as English text: through the preprocessing (both forms, with a list of one node per
// byte), the sentence splitter, and the plain and SSML entries in both output modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-english/eng_preprocess.h"
#include "front-english/cst_tokenstream.h"

namespace {

// Adds at the front, so the node made last is the head: with n = 4 the marks from i = 0 and i = 3
// sit on the tail and the head. With n = 0 the list is null.
SSMLInfoStruct* listOf(size_t n) {
    SSMLInfoStruct* head = nullptr;
    for (size_t i = 0; i < n; ++i) {
        auto* node = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
        if (i % 3 == 0) node->break_strength[0] = 's';
        node->next = head;
        head = node;
    }
    return head;
}

// The strings and the array are separate allocations. A null array skips the loop, and free
// accepts null.
void release(char** out, int count) {
    for (int i = 0; out && i < count; ++i) std::free(out[i]);
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cst_voice* voice = InitEng();
    if (!voice || size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // The entries take C strings, so the text ends at the first zero byte; without one, substr
    // keeps everything.
    text = text.substr(0, text.find('\0'));
    const char mode = size > 0 && (data[0] & 1) ? 'e' : 'c';

    std::string plain = text;
    eng_preprocess(plain, 'c');
    int count = 0, tc = 0;
    int tw[1000];
    release(Flite_HTS_Engine_synthesize(nullptr, plain.c_str(), &count, tw, &tc, mode), count);

    std::string s = text;
    size_t chars = 0;
    // Steps by the length its lead byte announces, giving one list node per character.
    for (size_t i = 0; i < s.size(); i += static_cast<size_t>(ts_utf8_sequence_length(s[i]))) ++chars;
    SSMLInfoStruct* list = listOf(chars);
    eng_preprocess_ssml(s, 'e', &list);
    std::vector<std::string> sentences;
    std::vector<SSMLInfoStruct*> lists;
    eng_pre_split_sentence(s, list, sentences, lists);
    for (size_t i = 0; i < sentences.size(); ++i) {
        tc = 0;
        // There may be fewer lists than sentences, so a sentence without one gets null.
        SSMLInfoStruct* own = i < lists.size() ? lists[i] : nullptr;
        release(flite_hts_engine_synthesize_ssml(nullptr, sentences[i].c_str(), &count, tw, &tc, mode, own), count);
    }
    return 0;
}
