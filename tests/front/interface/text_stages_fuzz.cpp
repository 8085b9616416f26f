// Random bytes through the driver's own text stages (filter, fragments, markup removal, alignment, the
// English front end's input of SSML) and, read as a word list, through the context records and labels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "front/interface/driver_steps.h"
#include "front/interface/english_text.h"
#include "front/interface/fragments.h"
#include "front/interface/front_container.h"

namespace {

void textStages(const std::string& text) {
    front::Alignment a;
    front::init_alignment_info(a, text);
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    front::trim_alignment_info(a, text, trimmed);
    int flag = 0;
    const std::string kept =
        front::filter_chars(trimmed, flag, a, [](const std::string& ch) { return ch == "，" || ch == "。"; });
    std::vector<core_type::fragment> fragments;
    front::get_fragments(kept, fragments, 'c', 1, a);
    // SSML form with a record list that may be shorter than the text.
    std::vector<front::SSMLInfo> records(kept.size() % 7);
    front::get_fragments_ssml(kept, fragments, records, 'c', flag, a);
    front::finish_alignment(a);
    std::string plain;
    front::delete_xml_new(text, plain);
    front::half(text);
    // The English front end's input without a front model: one node per byte whenever there is a list.
    front::EnglishInput english;
    front::english_input(text, english);
    if (english.list != nullptr && static_cast<size_t>(get_len(english.list)) != english.text.size()) __builtin_trap();
}

void records(const uint8_t* data, size_t size) {
    static const char* const kPhones[] = {"n", "i", "h", "ao", "a", "eng", "m", "sh", "er", "ong"};
    std::vector<std::vector<core_type::word>> sentences(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        core_type::word w;
        w.boundary = data[i] % 16;
        for (int k = 0; k < (data[i + 1] & 3); ++k) {
            core_type::phoneme p;
            p.text = kPhones[(data[i + 1] >> 2) % 10];
            p.tone = static_cast<uint8_t>((data[i + 1] >> k) % 6);
            w.phonemes.push_back(p);
        }
        sentences.back().push_back(w);
        if (data[i] & 0x80) sentences.emplace_back();
    }
    std::vector<front::Xlab> list(1, front::Xlab("sil"));
    front::getChsXlabs(sentences, list);
    std::vector<std::string> labels;
    front::finish_records(list, "", "", labels);
    if (labels.size() != list.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: textStages(text); break;
        case 1: records(data + 1, size - 1); break;
        default: {
            front::FrontContainer c;
            c.open(text.data(), text.size());
            break;
        }
    }
    return 0;
}
