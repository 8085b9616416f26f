// Analyses on several threads while the Korean image set is replaced and released: each call keeps the
// set it started with, so every result is the one a quiet process gives (or, once the set is gone, the
// result of no analysis), and nothing is freed under a running call.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/src/image_files.h"
#include "writers/gru_model_writer.h"

namespace {

using Labels = std::vector<std::string>;

std::shared_ptr<const KrMeCab::ImageSet> load(const krmecab_test::TempDir& dir) {
    const auto part = tts::tools::write_gru_model(tts::tools::seeded_gru_weights(99));
    std::string error;
    const auto model = Krfront::gru_init(part.data(), part.size(), &error);
    auto set = KrMeCab::load_image_directory(dir.file("out"), &error, model);
    EXPECT_TRUE(set) << error;
    return set;
}

Labels parse(const char* text) {
    Labels labels;
    korean_parse(text, labels);
    return labels;
}

TEST(KoreanDriverThreads, CallsKeepTheirImageSet) {
    KRMECAB_SKIP_WITHOUT_COMPILER();
    auto source = krmecab_test::DictionarySource::tiny();
    for (const char* row : {"학교,1,1,300,NNG,*,F", "에,2,2,100,JKB,*,F", "간다,1,1,400,VV,*,F"})
        source.rows.push_back(row);
    krmecab_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(krmecab_test::compile_dictionary(source, dir, &error)) << error;
    const auto first = load(dir), second = load(dir);
    ASSERT_TRUE(first && second);

    const char* texts[] = {"학교에 간다.", "학교 학교에, 간다", "123 학교"};
    KrMeCab::install_images(KrMeCab::Language::Korean, first);
    std::vector<Labels> expected;
    for (const char* t : texts) expected.push_back(parse(t));
    KrMeCab::install_images(KrMeCab::Language::Korean, nullptr);
    std::vector<Labels> unanalysed;
    for (const char* t : texts) unanalysed.push_back(parse(t));
    ASSERT_NE(expected[0], unanalysed[0]);

    KrMeCab::install_images(KrMeCab::Language::Korean, first);
    std::atomic<bool> releasing{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 60; ++i) {
                const int k = (w + i) % 3;
                const Labels got = parse(texts[k]);
                // Read after the call: a call that started before the release was announced may still
                // find the set gone, since the set is released only after the announcement.
                const bool may_be_gone = releasing.load();
                if (got != expected[k] && !(may_be_gone && got == unanalysed[k])) ++mismatches;
            }
        });
    }
    for (int i = 0; i < 200; ++i) KrMeCab::install_images(KrMeCab::Language::Korean, i % 2 ? first : second);
    releasing = true;
    KrMeCab::install_images(KrMeCab::Language::Korean, nullptr);
    for (auto& t : workers) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
