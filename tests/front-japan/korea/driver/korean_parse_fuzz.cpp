// Arbitrary bytes as Korean text through the whole front end, on a tiny compiled dictionary with seeded
// predictor weights and the English front end running.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "front-english/eng_entry.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/src/image_files.h"
#include "writers/gru_model_writer.h"

namespace {

krmecab_test::TempDir* dictionary_dir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto source = krmecab_test::DictionarySource::tiny();
    for (const char* row : {"학교,1,1,300,NNG,*,F", "에,2,2,100,JKB,*,F", "가다,1,1,400,VV,*,F",
                            "하,1,1,200,XSV,*,F", "다,2,2,100,EF,*,F"})
        source.rows.push_back(row);
    dictionary_dir = new krmecab_test::TempDir();
    std::string error;
    const auto part = tts::tools::write_gru_model(tts::tools::seeded_gru_weights(12345));
    const auto model = Krfront::gru_init(part.data(), part.size(), &error);
    std::shared_ptr<const KrMeCab::ImageSet> images;
    if (krmecab_test::compile_dictionary(source, *dictionary_dir, &error))
        images = KrMeCab::load_image_directory(dictionary_dir->file("out"), &error, model);
    if (!images) std::fprintf(stderr, "no dictionary, the analysis stays empty: %s\n", error.c_str());
    KrMeCab::install_images(KrMeCab::Language::Korean, images);
    InitEng();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> labels;
    korean_parse(text.c_str(), labels);
    if (labels.empty()) __builtin_trap();  // every text gives at least one label
    return 0;
}
