/*
 * Writes converter blocks in memory, loads them into t2s_model and checks which characters are
 * replaced, kept or dropped. A block pairs source characters with indexes into the model's
 * built-in replacement list; make writes it, reads it back through a cursor and returns the model
 * with its bytes. A dictionary, if set, then says which characters are known, and that decides
 * what happens to ideographs. A malformed block must fail the cursor and leave a model that
 * returns text unchanged.
 */
#include "front/tn/t2s_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "front/utils/tiny_utf8.h"
#include "writers/t2s_block_writer.h"

namespace {

using tts::tools::ByteWriter;

// bytes is declared first and so outlives model. Moving a vector keeps its buffer, so a pointer
// into the block would stay valid when make returns.
struct Converter {
    std::vector<char> bytes;
    std::unique_ptr<t2s::t2s_model> model;
};

Converter make(const std::vector<std::pair<std::string, int>>& pairs) {
    Converter c;
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeT2sBlock(w, pairs));
    c.bytes = w.take();
    tts::Cursor cur(c.bytes.data(), c.bytes.size());
    c.model = std::make_unique<t2s::t2s_model>(cur);
    EXPECT_TRUE(cur.ok());
    // The reader has to end exactly where the block does, as other data may follow it.
    EXPECT_TRUE(cur.atEnd());
    return c;
}

// Takes the words by value to sort its own copy: a Darts trie is built from keys in byte order.
tts::DartsImage dictionary(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    tts::DartsImage d;
    EXPECT_TRUE(d.build(words));
    return d;
}

// Gives the first of equal rows, and for a character that is not listed the list's size, one past
// the last valid index.
int entryOf(const std::string& s) {
    const auto& t = t2s::t2s_model::table();
    return static_cast<int>(std::find(t.begin(), t.end(), s) - t.begin());
}

TEST(T2s, BuiltinListPinsItsAnchorRows) {
    const auto& t = t2s::t2s_model::table();
    ASSERT_GT(t.size(), 2000u);
    // Blocks store row numbers, so a shifted row would change what existing blocks mean. These
    // anchors fit U+FF01 plus the index: ０ is U+FF10 at 15 and ～ is U+FF5E at 93. Ideographs start
    // at 94.
    EXPECT_EQ(t[0], "！");
    EXPECT_EQ(t[15], "０");
    EXPECT_EQ(t[32], "Ａ");
    EXPECT_EQ(t[93], "～");
    const char* first[] = {"丢", "并", "乱", "亘", "亚"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t[static_cast<size_t>(94 + i)], first[i]);
    EXPECT_EQ(t[t.size() - 3], "龚");
    EXPECT_EQ(t[t.size() - 2], "龛");
    EXPECT_EQ(t[t.size() - 1], "龟");
    // Equal rows are part of the list; removing them would move every row behind them.
    EXPECT_EQ(std::count(t.begin(), t.end(), "坛"), 5);
    for (size_t i = 94; i < t.size(); ++i) {
        const int cp = tiny_utf8::tiny_utf8_unicode(t[i].c_str());
        EXPECT_TRUE(cp >= 0x4E00 && cp <= 0x9FFF) << i;
    }
}

TEST(T2s, DecisionTable) {
    // 龍 -> 龙 (known), 鳳 -> 凤 (not known), ! -> ！ (not known, outside the ideograph range)
    Converter c = make({{"龍", entryOf("龙")}, {"鳳", entryOf("凤")}, {"!", 0}});
    const tts::DartsImage dict = dictionary({"龙", "天"});
    // The model gets a pointer, so dict has to stay alive while the cases run.
    c.model->set_dictionary(&dict);
    struct Case {
        const char* in;
        const char* out;
    };
    // An unknown result is dropped only if the source is an ideograph. In the mixed case 龍 becomes
    // 龙, ! becomes ！ although that is not in the dictionary, 地 is dropped and 天 stays.
    const Case cases[] = {
        {"", ""},
        {"龍", "龙"},          // in the trie, replacement known
        {"!", "！"},           // in the trie, replacement unknown, source outside the range
        {"鳳", ""},            // in the trie, replacement unknown, source an ideograph
        {"天", "天"},          // not in the trie, known
        {"地", ""},            // not in the trie, unknown ideograph
        {"aかー。", "aかー。"},  // outside the range, passed through
        {"\xe3\x90\x80\xef\xa4\x80", "\xe3\x90\x80\xef\xa4\x80"},  // U+3400 and U+F900 pass
        {"龍!地天", "龙！天"},
        {"\xe5", "\xe5"},  // a sequence cut off by the end of the text is kept
    };
    for (const Case& k : cases) EXPECT_EQ(c.model->t2s(k.in), k.out) << k.in;
}

TEST(T2s, WithoutDictionaryEveryCharacterIsReadable) {
    Converter c = make({{"鳳", entryOf("凤")}});
    // With no dictionary nothing is dropped: 地 stays, and 鳳 gives 凤.
    EXPECT_EQ(c.model->t2s("鳳地"), "凤地");
}

TEST(T2s, BlockReaderSkipsTheRestAndRefusesMalformedBlocks) {
    {
        ByteWriter w;
        ASSERT_TRUE(tts::tools::writeT2sBlock(w, {{"龍", 100}}, "trailing bytes"));
        w.bytes("next");
        const auto bytes = w.take();
        tts::Cursor cur(bytes.data(), bytes.size());
        t2s::t2s_model m(cur);
        EXPECT_TRUE(m.ok());
        // The block's length also covers the trailing bytes, so the cursor stands at "next", four
        // bytes before the end.
        EXPECT_EQ(cur.remaining(), 4u);
    }
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    // L is the stated block length, which includes the four bytes of N; N is the stated length of
    // the units, and actual is how many zero bytes really follow. With 4 + 8 and 16, the units
    // claim twice the room that the block has.
    auto block = [](uint32_t L, uint32_t N, size_t actual) {
        ByteWriter w;
        w.u32(L).u32(N).zeros(actual);
        return w.take();
    };
    ByteWriter bad;
    ASSERT_TRUE(tts::tools::writeT2sBlock(bad, {{"龍", 100000}}));
    const Case cases[] = {
        {"units not a multiple of 8", block(4 + 12, 12, 12)},
        {"units longer than the block", block(4 + 8, 16, 16)},
        {"block longer than the buffer", block(100, 8, 8)},
        {"empty buffer", {}},
        {"value outside the replacement list", bad.take()},
    };
    for (const Case& k : cases) {
        tts::Cursor cur(k.bytes.data(), k.bytes.size());
        t2s::t2s_model m(cur);
        EXPECT_FALSE(m.ok()) << k.name;
        EXPECT_TRUE(cur.failed()) << k.name;
        EXPECT_EQ(m.t2s("a龍"), "a龍") << k.name;
    }
}

// The built-in pairs convert traditional text as the reference converter does, character by character.
TEST(T2s, AgreesWithTheReferenceConverterOnCoveredCharacters) {
    if (std::system("command -v opencc >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs the Debian package opencc";
    Converter c = make(tts::tools::builtinT2sSources());
    const std::string sample = "臺灣電腦軟體與網際網路的發展歷史，龍鳳呈祥，學習漢語書寫體系。經濟貿易協會議決報導";
    // The sample stands in single quotes in the shell command and so must not contain one. printf
    // '%s' adds no newline, which would upset the length check below.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("printf '%s' '" + sample + "' | opencc -c t2s.json").c_str(), "r"),
                                          &pclose);
    ASSERT_TRUE(p);
    char buf[4096];
    const size_t n = fread(buf, 1, sizeof buf, p.get());
    const std::string reference(buf, n);
    const std::string ours = c.model->t2s(sample);
    // The loop pairs characters by position, which needs the same number of them in all three
    // texts.
    ASSERT_EQ(tiny_utf8::tiny_utf8_len(reference.c_str()), tiny_utf8::tiny_utf8_len(sample.c_str()));
    ASSERT_EQ(tiny_utf8::tiny_utf8_len(ours.c_str()), tiny_utf8::tiny_utf8_len(sample.c_str()));
    int compared = 0;
    // Each text has its own byte offset, since a character and its replacement may differ in byte
    // length.
    for (size_t a = 0, b = 0, s = 0; s < sample.size();) {
        const size_t ls = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(sample[s]));
        const size_t la = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(ours[a]));
        const size_t lb = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(reference[b]));
        // Compares only characters that our converter changed; those without a built-in pair are
        // passed over. The final count keeps the test from passing with next to nothing compared.
        if (ours.compare(a, la, sample, s, ls) != 0) {
            EXPECT_EQ(ours.substr(a, la), reference.substr(b, lb)) << sample.substr(s, ls);
            ++compared;
        }
        s += ls;
        a += la;
        b += lb;
    }
    EXPECT_GT(compared, 20);
}

}  // namespace
