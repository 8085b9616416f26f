// Random text, plain or markup-like, through the whole analysis on a small front model.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "front/interface/interface.h"
#include "small_front_model.h"

// The first byte holds the options and the rest is the text: bit 0 wraps it in a document with a
// break, bit 1 picks English, so 3 does both. The model and analyzer are built once and kept
// between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<char> model = small_model::frontModel(false);
    static text_analyzer analyzer(model.data(), static_cast<long>(model.size()), nullptr);
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) text = "<speak>" + text + "<break time=\"200ms\"/></speak>";
    const char lang = (data[0] & 2) ? 'e' : 'c';
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    front::Alignment alignment;
    std::vector<front::Xlab> records;
    analyzer.ta(text, 0, fragments, labels, lang, alignment, &records);
    // For Mandarin, labels and records must pair up one to one whenever there are labels.
    if (lang != 'e' && !labels.empty() && labels.size() != records.size()) __builtin_trap();
    return 0;
}
