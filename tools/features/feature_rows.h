// The rows the neural networks of a voice are given, built by the library's own code: the front end of
// the language (text to full-context labels), the compiled-in question set (labels to 0/1 rows, the
// duration network's input) and the acoustic row builder (one row per 5 ms frame from the phone rows
// and five state durations per phone). Training takes its inputs from here, so that it sees exactly the
// rows the engine builds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tts::features {

constexpr int kStates = 5;
// The acoustic row's columns after the q question columns.
constexpr int kPositionColumns = 11;

// 'c', 'e', 'j' or 'k'.
bool knownLanguage(char language);
// The built-in front model's file name for the language ("mandarin.front", ...).
std::string frontFileName(char language);

// The labels of a label file: one per line, either the label alone or "start end label" with
// non-negative integer times (100 ns units) that do not go backwards. Blank lines are skipped. False,
// with a one-line reason, for a file without labels or with a damaged line (control bytes, bytes that
// are not UTF-8, two or more than three fields, bad times).
bool parseLabels(std::string_view text, std::vector<std::string>& labels, std::string& error);

// State durations: one line of five non-negative integers (frames) per label, `expected` lines (blank
// lines skipped). False with a reason when the count or a value is wrong or no frame is left.
bool parseDurations(std::string_view text, size_t expected, std::vector<int>& durations, std::string& error);

// The labels that the voice's front end makes from `text` with the front model `model` (its bytes).
// False with a reason when the model cannot be read or the text gives no label.
bool textLabels(char language, std::string_view model, const std::string& text, std::vector<std::string>& labels,
                std::string& error);

struct Rows {
    int questions = 0;              // q
    std::vector<float> duration;    // labels x q
    int frames = 0;                 // 0 without durations
    std::vector<float> acoustic;    // frames x (q + 11)
};

// The question rows of `labels` and, when `durations` is given (5 per label), the acoustic rows.
bool buildRows(char language, const std::vector<std::string>& labels, const std::vector<int>* durations, Rows& rows,
               std::string& error);

}  // namespace tts::features
