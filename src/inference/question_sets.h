// The compiled-in question sets, one holder per language: element k of `questions` is question k,
// network input column k of that language's voices. The strings come from generated tables
// (qs_mandarin.cpp, qs_english.cpp, qs_japanese.cpp, qs_korean.cpp, qs_russian.cpp, written by
// tools/gen/questions/gen_questions.py). A holder is built as a temporary, copied into a Questions
// object and released.
#pragma once

#include <array>
#include <string>

#include "inference/questions.h"

namespace inference {

namespace detail {
// Assigns the n newline-terminated lines of table to out[0 .. n-1], in order.
void splitQuestions(const char* table, std::string* out, int n);
}  // namespace detail

// Mandarin: 1286 questions. Column 562 is "*+0_*": a Mandarin voice scales the first
// duration output of the phones that answer it.
struct chi_qs {
    static constexpr int kCount = 1286;
    static constexpr int kDurationScaleColumn = 562;
    std::array<std::string, kCount> questions;
    chi_qs();
};

// English: 1483 questions over English context labels.
struct eng_qs {
    static constexpr int kCount = 1483;
    std::array<std::string, kCount> questions;
    eng_qs();
};

// Japanese: 2623 questions, the largest set; it fixes the question slots of Questions.
struct jap_qs {
    static constexpr int kCount = 2623;
    std::array<std::string, kCount> questions;
    jap_qs();
};

// Korean: 1065 questions.
struct kor_qs {
    static constexpr int kCount = 1065;
    std::array<std::string, kCount> questions;
    kor_qs();
};

// Russian: 1291 questions, used only by the batch facade for the language code r.
struct ru_qs {
    static constexpr int kCount = 1291;
    std::array<std::string, kCount> questions;
    ru_qs();
};

static_assert(jap_qs::kCount == Questions::kMaxQuestions, "the Japanese set fills every question slot");

// Number of questions of the set a neural voice of this language code uses: e English, j Japanese,
// k Korean, Mandarin for every other code.
int voiceQuestionCount(char language);

// Writes that set's count and strings into q (slots past the count are left as they are); does not
// compile. Returns the count.
int fillVoiceQuestions(char language, Questions& q);

// The same for the batch facade, which also knows r (Russian) and only c for Mandarin; any other code
// leaves q with count 0 and returns 0.
int fillFacadeQuestions(char language, Questions& q);

}  // namespace inference
