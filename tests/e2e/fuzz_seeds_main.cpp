// e2e_fuzz_seeds DIR: writes the seed corpora of the end-to-end fuzz targets into
// DIR/e2e_acoustic_container_fuzz, DIR/e2e_front_model_fuzz and, where the dictionary compiler is
// installed, DIR/e2e_japanese_dictionary_fuzz and DIR/e2e_korean_dictionary_fuzz (which must exist):
// small but complete models made by the writers, so that the fuzzers start from inputs that open and
// speak. The dictionary seeds are the decompressed content of containers of a few compiled lexicon rows.
#include "small_front_model.h"

#include "acoustic_model_builder.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"
#include "writers/dict_container_writer.h"
#include "writers/gru_model_writer.h"
#include "writers/hts_toy_voice.h"
#include "writers/hts_voice_writer.h"

#ifdef TTS_DICTIONARY_SEEDS
#include "dict_fixture.h"
#endif

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

#ifdef TTS_DICTIONARY_SEEDS
// A few Japanese rows with the features the Japanese front end reads (part of speech, conjugation,
// base form, reading, pronunciation, accent and its chaining rule), and character categories for kana,
// kanji, Latin letters, digits and Japanese punctuation.
krmecab_test::DictionarySource japaneseSource() {
    krmecab_test::DictionarySource s = krmecab_test::DictionarySource::tiny();
    s.rows = {
        "今日,1,1,100,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1",
        "は,2,2,50,助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,動詞%F2@0",
        "です,2,2,50,助動詞,*,*,*,特殊・デス,基本形,です,デス,デス,1/2,名詞%F1",
        "で,2,2,50,助詞,格助詞,一般,*,*,*,で,デ,デ,0/1,動詞%F1",
        "調べ,1,3,200,動詞,自立,*,*,一段,連用形,調べる,シラベ,シラベ,3/3,C1",
        "た,2,2,50,助動詞,*,*,*,特殊・タ,基本形,た,タ,タ,0/1,動詞%F2@1",
        "年,1,1,100,名詞,接尾,助数詞,*,*,*,年,ネン,ネン,1/2,C3",
        "月,1,1,100,名詞,接尾,助数詞,*,*,*,月,ガツ,ガツ,1/2,C3",
        "日,1,1,100,名詞,接尾,助数詞,*,*,*,日,ニチ,ニチ,1/2,C3",
        "。,0,0,0,記号,句点,*,*,*,*,。,。,。,*/*,*",
    };
    s.char_def =
        "DEFAULT 0 1 0\n"
        "SPACE 0 1 0\n"
        "KANJI 0 0 2\n"
        "HIRAGANA 0 1 2\n"
        "KATAKANA 1 1 2\n"
        "ALPHA 1 1 0\n"
        "NUMERIC 1 1 0\n"
        "SYMBOL 1 1 0\n"
        "0x0020 SPACE\n"
        "0x4E00..0x9FFF KANJI\n"
        "0x3041..0x309F HIRAGANA\n"
        "0x30A1..0x30FF KATAKANA\n"
        "0x0041..0x005A ALPHA\n"
        "0x0061..0x007A ALPHA\n"
        "0x0030..0x0039 NUMERIC\n"
        "0x3000..0x303F SYMBOL\n";
    s.unk_def =
        "DEFAULT,1,1,3000,記号,一般,*,*,*,*,*\n"
        "SPACE,1,1,3000,記号,空白,*,*,*,*,*\n"
        "KANJI,2,2,5000,名詞,一般,*,*,*,*,*\n"
        "HIRAGANA,2,2,5000,名詞,一般,*,*,*,*,*\n"
        "KATAKANA,2,2,5000,名詞,一般,*,*,*,*,*\n"
        "ALPHA,2,3,2000,名詞,固有名詞,組織,*,*,*,*\n"
        "NUMERIC,2,1,2000,名詞,数,*,*,*,*,*\n"
        "SYMBOL,1,1,3000,記号,一般,*,*,*,*,*\n";
    return s;
}

// The decompressed content of a container of the compiled source, with `extra` parts after the four
// dictionary parts; empty when the compiler fails.
std::string dictionaryContent(const krmecab_test::DictionarySource& source, const std::vector<std::string>& extra) {
    krmecab_test::TempDir dir;
    std::string error;
    if (!krmecab_test::compile_dictionary(source, dir, &error)) {
        std::cerr << "e2e_fuzz_seeds: " << error << "\n";
        return {};
    }
    std::vector<std::string> parts;
    for (const char* name : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
        parts.push_back(krmecab_test::read_file(dir.file(std::string("out/") + name)));
    parts.insert(parts.end(), extra.begin(), extra.end());
    return tts::tools::dictContainerContent(std::vector<std::string_view>(parts.begin(), parts.end()));
}
#endif

std::vector<char> hmmVoice() {
    tts::tools::HtsToyVoiceOptions options;
    options.order = 12;
    options.exi_lperiod = 80;  // pitch periods of 80 to 200 samples keep the pulse tables small
    options.exi_hperiod = 200;
    const std::vector<char> data = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(options));
    tts::tools::ContainerParts parts;
    parts.information = tts::tools::informationBlock("seed", "1", "1.0", "toy HMM voice");
    parts.modelType = 1;
    parts.language = 'c';
    parts.modelData.assign(data.begin(), data.end());
    return tts::tools::writeContainer(parts);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: e2e_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string acoustic = std::string(argv[1]) + "/e2e_acoustic_container_fuzz/";
    const std::string front = std::string(argv[1]) + "/e2e_front_model_fuzz/";
    // The smallest networks the builder makes: its hand-set units need 3 duration and 27 acoustic units.
    const tts::voices::NetworkSizes tiny{3, 3, 27, 27};
    const struct {
        std::string path;
        std::vector<char> bytes;
    } seeds[] = {
        {acoustic + "neural_mandarin", tts::voices::buildNeuralVoice('c', tiny)},
        {acoustic + "neural_english", tts::voices::buildNeuralVoice('e', tiny)},
        {acoustic + "hmm_toy", hmmVoice()},
        {front + "legacy", small_model::frontModel(false)},
        {front + "legacy_zstd", small_model::frontModel(true)},
        {front + "v1", small_model::frontModel(false, "v1.0.0")},
        {front + "v2_zstd", small_model::frontModel(true, "v2.0.0")},
    };
    for (const auto& s : seeds) {
        if (s.bytes.empty() || !tts::tools::writeFile(s.path, s.bytes)) {
            std::cerr << "e2e_fuzz_seeds: cannot write " << s.path << "\n";
            return 1;
        }
        std::cout << s.path << " " << s.bytes.size() << " bytes\n";
    }
#ifdef TTS_DICTIONARY_SEEDS
    if (!krmecab_test::compiler_available()) {
        std::cerr << "e2e_fuzz_seeds: no dictionary seeds without mecab-utils (" << krmecab_test::kDictCompiler << ")\n";
        return 0;
    }
    const std::vector<char> gru = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
    const struct {
        std::string path;
        std::string bytes;
    } dictionaries[] = {
        {std::string(argv[1]) + "/e2e_japanese_dictionary_fuzz/japanese_rows", dictionaryContent(japaneseSource(), {})},
        {std::string(argv[1]) + "/e2e_korean_dictionary_fuzz/korean_rows",
         dictionaryContent(krmecab_test::DictionarySource::tiny(), {std::string(gru.begin(), gru.end())})},
    };
    for (const auto& d : dictionaries) {
        if (d.bytes.empty() || !tts::tools::writeFile(d.path, std::vector<char>(d.bytes.begin(), d.bytes.end()))) {
            std::cerr << "e2e_fuzz_seeds: cannot write " << d.path << "\n";
            return 1;
        }
        std::cout << d.path << " " << d.bytes.size() << " bytes\n";
    }
#endif
    return 0;
}
