// One rule set of each kind read by several threads at once gives every thread the answers of one.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "front/tn/builtin_rule_texts.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/gen_feature.h"
#include "front/tn/maxent_tn.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/symbol_detect.h"
#include "writers/maxent_blob_writer.h"

namespace {

using vyn::tts::Putonghua::CSymbolDetect;
using vyn::tts::Putonghua::CTextPiece;

// The results of one full pass, stored in the order of evaluation, so equality compares them
// position by position.
struct Answers {
    std::vector<std::wstring> types, formats;
    std::vector<int> starts;
    std::vector<bool> conditions;
    bool operator==(const Answers& o) const {
        return types == o.types && formats == o.formats && starts == o.starts && conditions == o.conditions;
    }
};

TEST(SharedRules, ConcurrentReadersAgree) {
    // Plain string streams here: this test also runs under the thread sanitizer, where the in-place
    // character stream of the foundation is not usable with GCC at -O2.
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    std::wistringstream symbolText(
        vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8));
    ASSERT_TRUE(symbols.initialize(symbolText));
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    // The pieces below put 比分 before the typed ３：２ and ＋１ after it, so these conditions have to
    // look at neighbours as well as at the piece itself.
    std::wistringstream ruleText(L"begin interpret time\n"
                                 L"MatchRegexp(0,0,\"^([０-９])+：([０-９])+$\") & WordBeginWith(1,\"＋\") : expression\n"
                                 L"MatchChar(-1,16,\"’″\") | MatchWord(-5,5,\"比分\") : proportion\n"
                                 L"true : time\nend\n");
    rules.initialize(ruleText);
    const auto& interpret = rules.interpretRules.at(L"time");
    // Makes sure no rule was dropped in parsing; otherwise the threads would exercise fewer
    // conditions than intended.
    ASSERT_EQ(interpret.size(), 3u);

    const std::vector<std::wstring> texts = {L"今天２０１１／１２／２５日", L"１２：３０", L"３．５ｋｇ", L"ＡＢＣ",
                                             L"ｗｗｗ．ｅｘａｍｐｌｅ．ｃｏｍ", L"５０％－６０％", L"中文"};
    const std::vector<CTextPiece> pieces = {{L"比分", L"", L"", L"", L""}, {L"３：２", L"time", L"", L"", L""},
                                            {L"＋１", L"", L"", L"", L""}};
    // Shared objects are reached by reference but only read, and everything written is local to
    // the call, so threads can run it at the same time.
    const auto answer = [&] {
        Answers a;
        for (const std::wstring& text : texts) {
            std::wstring type, format, extra;
            CSymbolDetect::detectFormat(symbols, text, type, format, extra);
            a.types.push_back(type);
            a.formats.push_back(format);
            int start = -1, length = -1;
            CSymbolDetect::detectSymbol(symbols, text, start, length);
            a.starts.push_back(start);
        }
        for (int p = 0; p < static_cast<int>(pieces.size()); ++p)
            for (const auto& rule : interpret) a.conditions.push_back(rule.condition->evaluate(pieces, p, 0));
        return a;
    };
    // Taken on one thread before the others start, as the reference for all of them.
    const Answers expected = answer();

    // Sized in full before any thread starts: each thread writes its own element, and no
    // reallocation can move the elements meanwhile. The index t is captured by value because the
    // loop goes on changing it.
    std::vector<Answers> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) got[t] = answer();
        });
    // Joining comes before the comparison, as reading got while a thread still assigns to it would
    // be a data race.
    for (std::thread& th : threads) th.join();
    for (const Answers& a : got) EXPECT_TRUE(a == expected);
}

// The first lookups of a classifier whose weights are built at first use may come from several
// threads at once: the weights are built once and every thread scores with all of them.
TEST(SharedRules, DeferredClassifierBuiltOnceForConcurrentLookups) {
    // Odd numbers weigh for C and even ones for T, with values from -3 to 3. The query below
    // therefore meets N 1 from the default, C 3 from 13 (13 % 7 = 6), T 3 from 398 and T 2 from
    // 250, so a partly built table would change the scores.
    std::vector<tts::tools::MaxentWeight> weights;
    for (int i = 0; i < 400; ++i)
        weights.push_back({"C-1=" + std::to_string(i), i % 2 ? "C" : "T", static_cast<float>(i % 7) - 3.f});
    weights.push_back({"default=default", "N", 1.f});
    tts::tools::ByteWriter w;
    ASSERT_TRUE(tts::tools::writeMaxentBlob(w, "number1", feature_str2, {"N", "C", "T"}, weights));
    // The deferred models get only a string_view of these bytes, so the vector has to live until
    // the last lookup is done.
    const std::vector<char> bytes = w.take();
    // Loaded from the same bytes without deferral, this model supplies the expected scores.
    MaxentModel_TN eager;
    eager.load_bin(bytes.data(), bytes.size());
    std::vector<std::string> query = {"default=default", "C-1=13", "C-1=398", "C-1=250"};
    const auto expected = eager.eval_all(query);

    for (int round = 0; round < 10; ++round) {
        // A fresh model is needed each round because the first lookup, which triggers the build,
        // happens once per model.
        MaxentModel_TN model;
        ASSERT_TRUE(model.load_bin_deferred(std::string_view(bytes.data(), bytes.size()), true));
        std::vector<std::vector<std::pair<std::string, double>>> got(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < got.size(); ++t)
            threads.emplace_back([&, t] {
                // Every thread passes its own copy, so the argument of eval_all is not shared.
                std::vector<std::string> q = query;
                got[t] = model.eval_all(q);
            });
        for (std::thread& th : threads) th.join();
        // The comparison is exact, covering class names, their order and the doubles, since the
        // same weights must give identical sums.
        for (const auto& g : got) EXPECT_EQ(g, expected) << round;
    }
}

}  // namespace
