// Normalisation throughput: segmentation and reading of 100 KB of news-like Chinese text with
// numbers, dates, times, money and units, with the built-in rules.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/text_segment.h"

namespace {

using vyn::tts::Putonghua::CDoNormalization;
using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::CTextSegment;

// Both rule sets, parsed from the built-in texts on construction. The segmenter needs the two
// together, while the reading step takes only the normalisation rules.
struct Rules {
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    Rules() {
        const std::wstring n =
            vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinNormalizationRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(n);
        rules.initialize(in);
        const std::wstring s =
            vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> sin(s);
        symbols.initialize(sin);
    }
};

// Sentences of about 100 bytes each, folded to full width as the character converter leaves them.
std::vector<std::wstring> newsText(size_t bytes) {
    const wchar_t* const parts[] = {
        L"据新华社报道，截至2019/10/31，本市常住人口达1,234,567人，比去年增长12.5%。",
        L"会议将于明天14:30在市政府礼堂召开，预计持续2小时，约300名代表出席。",
        L"该车型官方指导价为25.8万元，百公里油耗6.5L，最高时速180km/h。",
        L"受冷空气影响，今天夜间最低气温-5℃～3℃，请市民注意防寒保暖。",
        L"第3季度公司营收达到$1.2亿，同比增长3/4，净利润为￥3,500万元。",
        L"如有疑问请拨打客服热线95588或访问www.example.com了解详情。",
        L"G123次列车于8:05从北京南站发车，全程1,318公里，运行4小时28分。",
        L"2008年北京奥运会上，中国代表团共获得51枚金牌，位列金牌榜第1名。"};
    std::vector<std::wstring> out;
    size_t size = 0;
    for (size_t i = 0; size < bytes; ++i) {
        // Since 5 and 8 share no factor, the index visits all eight sentences before repeating: 3,
        // 0, 5, 2, 7, 4, 1, 6.
        std::wstring s = parts[(i * 5 + 3) % (sizeof parts / sizeof parts[0])];
        // Printable ASCII other than the space moves up by 0xFEE0, so '1' (0x31) becomes U+FF11.
        // Characters outside that range, such as Han or ℃, stay as they are.
        for (wchar_t& c : s)
            if (c >= 0x21 && c <= 0x7E) c = static_cast<wchar_t>(c + 0xFEE0);
        // Measured after folding, because a full-width digit takes three bytes where the ASCII one
        // took one. The sentence that reaches the target is kept whole, so the total can slightly
        // exceed it.
        size += vyn::str::wcstombs(s, vyn::str::eUTF8).size();
        out.push_back(std::move(s));
    }
    return out;
}

void BM_NormalizeNewsText(benchmark::State& state) {
    // Static, so the rules are parsed once even if the library calls this function several times,
    // and always before the timed loop.
    static const Rules rules;
    const std::vector<std::wstring> sentences = newsText(100 * 1024);
    size_t characters = 0;
    for (const auto& s : sentences) characters += s.size();
    std::vector<CTextPiece> pieces;
    for (auto _ : state) {
        for (const std::wstring& sentence : sentences) {
            CTextSegment segmenter;
            segmenter.segmentText(sentence, pieces, rules.rules, rules.symbols);
            // Pieces are addressed by index and the size is read again on every pass, so the loop
            // would stay valid even if transform changed the vector it is given. Pieces with an
            // empty type are skipped, so their cost is that of segmentation alone.
            for (size_t i = 0; i < pieces.size(); ++i)
                if (!pieces[i].type.empty())
                    CDoNormalization::transform(rules.rules, pieces, static_cast<int>(i), false);
            benchmark::DoNotOptimize(pieces.data());
        }
    }
    // The count covers the input characters of all iterations, and kIsRate divides it by the
    // elapsed time.
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(characters) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NormalizeNewsText)->Unit(benchmark::kMillisecond);

void BM_ParseBuiltinRules(benchmark::State& state) {
    // Decoded once outside the loop, so the timing leaves out the UTF-8 conversion.
    const std::wstring text =
        vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinNormalizationRules()), vyn::str::eUTF8);
    for (auto _ : state) {
        // A new rule set and stream in each iteration make every parse start from nothing.
        // Constructing and destroying them is therefore part of the measured time.
        vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
        vyn::cmn::inputcharstream<wchar_t> in(text);
        rules.initialize(in);
        benchmark::DoNotOptimize(rules.formatRules.size());
    }
}
BENCHMARK(BM_ParseBuiltinRules)->Unit(benchmark::kMillisecond);

}  // namespace
