// Arbitrary bytes as a front model container: the text analyser reads what it can (plain or zstd,
// legacy or versioned) and analyses a fixed Mandarin and a fixed English sentence without crashing.
#include "front/interface/interface.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;  // progress lines
    (void)quiet;
    const std::vector<char> buffer(data, data + size);
    text_analyzer analyzer(buffer.empty() ? nullptr : buffer.data(), static_cast<long>(buffer.size()), nullptr);
    for (const auto& [lang, sentence] : {std::pair{'c', "你好，世界。今天是3月5日，气温-2.5度。"},
                                         std::pair{'e', "Hello world, it is 5 past 3."}}) {
        std::string text = sentence;
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> labels;
        front::Alignment alignment;
        analyzer.ta(text, 0, fragments, labels, lang, alignment);
        if (!analyzer.ok() && !labels.empty()) __builtin_trap();  // an unread model yields no labels
    }
    return 0;
}
