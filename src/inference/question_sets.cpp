/*
 * Maps a language code to a compiled-in question set and moves its strings into a Questions
 * object. The voice functions fall back to Mandarin for an unknown code, while the facade one
 * reports 0.
 */
#include "inference/question_sets.h"

#include <cstring>
#include <utility>

namespace inference {

namespace detail {

// Stops at n lines or at the end of the table, and a last line without a newline still counts.
// With two lines and n = 3, out[2] is left untouched.
void splitQuestions(const char* table, std::string* out, int n) {
    for (int k = 0; k < n && *table; ++k) {
        const char* end = std::strchr(table, '\n');
        if (!end) end = table + std::strlen(table);
        out[k].assign(table, static_cast<size_t>(end - table));
        table = *end ? end + 1 : end;
    }
}

}  // namespace detail

namespace {

template <class Set>
int copySet(Questions& q) {
    // The holder is a temporary: its strings are moved, not copied.
    Set set;
    q.count = Set::kCount;
    for (int k = 0; k < Set::kCount; ++k)
        q.questionStrings[static_cast<size_t>(k)] = std::move(set.questions[static_cast<size_t>(k)]);
    return Set::kCount;
}

}  // namespace

// The cases must match those of fillVoiceQuestions, or the count reported here would differ from
// the set loaded.
int voiceQuestionCount(char language) {
    switch (language) {
        case 'e': return eng_qs::kCount;
        case 'j': return jap_qs::kCount;
        case 'k': return kor_qs::kCount;
        default: return chi_qs::kCount;
    }
}

int fillVoiceQuestions(char language, Questions& q) {
    switch (language) {
        case 'e': return copySet<eng_qs>(q);
        case 'j': return copySet<jap_qs>(q);
        case 'k': return copySet<kor_qs>(q);
        default: return copySet<chi_qs>(q);
    }
}

int fillFacadeQuestions(char language, Questions& q) {
    switch (language) {
        case 'e': return copySet<eng_qs>(q);
        case 'c': return copySet<chi_qs>(q);
        case 'j': return copySet<jap_qs>(q);
        case 'k': return copySet<kor_qs>(q);
        case 'r': return copySet<ru_qs>(q);
        default: q.count = 0; return 0;
    }
}

}  // namespace inference
