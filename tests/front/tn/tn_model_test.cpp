/*
 * Checks the normalisation model from its bytes to its spoken output. Helpers write a block of
 * rule texts and classifier blobs to memory, a cursor feeds it to a tn_model, and read runs tn on
 * a text and checks that the alignment spells the result. Tests vary the block's version, count,
 * length and content, and look at where the cursor stops and whether the model stays usable.
 * Without a cursor the model takes the built-in scripts. The SSML tests set a converter on the
 * model before they call tn_ssml.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "front/tn/gen_feature.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"
#include "normalize_line.h"
#include "writers/maxent_blob_writer.h"
#include "writers/normalization_block_writer.h"
#include "writers/t2s_block_writer.h"

namespace {

using tts::tools::ByteWriter;
using tts::tools::NormalizationBlock;
using tts::tools::writeNormalizationBlock;
using vyn::tts::Putonghua::SSMLInfo;
using Alignment = std::vector<std::pair<wchar_t, int>>;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }
std::wstring wide(const std::string& s) { return vyn::str::mbstowcs(s, vyn::str::eUTF8); }

// Copies from begin to end, so the zero bytes that binary fields contain are kept.
std::string str(std::vector<char> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A classifier answering `answer`, or `other` when the word before the piece is `word`, or (for a
// word starting with "+") the word after it.
std::string classifierBlob(const std::string& name, const std::string& answer, const std::string& word = "",
                           const std::string& other = "") {
    std::vector<std::string> classes = {answer};
    std::vector<tts::tools::MaxentWeight> weights = {{"default=default", answer, 1.f}};
    if (!word.empty()) {
        classes.push_back(other);
        const bool after = word[0] == '+';
        // The leading + only marks the side and is cut off: +月 becomes C+1=月, while 分 becomes
        // C-1=分. Where the feature is present, its 5 beats the default's 1.
        weights.push_back({(after ? "C+1=" + word.substr(1) : "C-1=" + word), other, 5.f});
    }
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, name, feature_str2, classes, weights));
    return str(w.take());
}

const std::string& builtinSymbols() { return tn::builtin_symbol_text(); }
const std::string& builtinNormalization() { return tn::builtin_normalization_text(); }

// Symbol rules that leave clock-like, slashed and digit-only runs to the classifiers.
const char* const kUndecidedSymbols =
    "\n// runs whose reading the classifiers decide\n"
    "CHINESE_CHARACTER\t\"一-龻㐀-䶵豈-龎\"\n"
    "CHINESE_CHARACTERS\t\"^[{CHINESE_CHARACTER}]+\"\n"
    "ALLSYMBOL\t\"([^{CHINESE_CHARACTER}])+\"\n"
    "CLOCK\t\"^[０-９]+：[０-９]+$\"\n"
    "SLASHED\t\"^[０-９]+[／－][０-９]+$\"\n"
    "DIGITS\t\"^[０-９]+$\"\n"
    "REGEXP_ALLSYMBOL\t\"{ALLSYMBOL}\"\n"
    "REGEXP_STRICT {\n"
    "CLOCK\t\"timeME\"\t\"none\"\n"
    "SLASHED\t\"dateymb\"\t\"none\"\n"
    "DIGITS\t\"numberX\"\t\"none\"\n"
    "CHINESE_CHARACTERS\t\"\"\t\"\"\n"
    "}\n";

// Success is expected here, so a test that wants a refusal has to call writeNormalizationBlock
// itself.
std::string block(const std::string& version, const NormalizationBlock& b) {
    ByteWriter w;
    EXPECT_TRUE(writeNormalizationBlock(w, b, version)) << version;
    return str(w.take());
}

// The count stays unset, and the block then announces as many classifiers as it has blobs.
NormalizationBlock builtinBlock(std::vector<std::string> classifiers = {}) {
    NormalizationBlock b;
    b.symbolRules = builtinSymbols();
    b.normalizationRules = builtinNormalization();
    b.classifiers = std::move(classifiers);
    return b;
}

// Alignment as the driver prepares it.
Alignment alignmentOf(const std::string& text) {
    Alignment a;
    for (wchar_t c : wide(text)) a.emplace_back(c, static_cast<int>(a.size()));
    return a;
}

// Tests that go through here check the alignment too: its characters in order must spell the
// output, even where the text stays unread.
std::string read(tn::tn_model& model, std::string text) {
    std::string out;
    std::vector<core_type::norm_piece> pieces;
    Alignment alignment = alignmentOf(text);
    model.tn(text, out, pieces, alignment);
    EXPECT_EQ(u8([&] {
                  std::wstring s;
                  for (const auto& e : alignment) s += e.first;
                  return s;
              }()),
              out);
    return out;
}

TEST(NormalisationModel, BlockShapesOfEveryVersion) {
    const std::string tail = "TAIL";  // whatever follows the block
    const std::string time = classifierBlob("time", "T");
    // A v1.0.0 block holds only the two rule texts, so its size is the offset at which the
    // classifier part of later versions starts.
    const std::string rules = block("v1.0.0", builtinBlock());
    struct Case {
        const char* version;
        std::vector<std::string> blobs;
        std::optional<int32_t> count;
        size_t classifiers;
        size_t extra;  // bytes behind the rule texts
    };
    // The extra bytes are 8 for the fields ahead of the classifiers, present even when there are
    // none, plus a 4-byte length and the blob for each; two blobs give 8 + 8 + both sizes. A count
    // of -3 is taken as no classifiers, not as an error.
    const Case cases[] = {
        {"v0.5.0", {}, {}, 0, 0},
        {"v1.0.0", {}, {}, 0, 0},
        {"v2.0.0", {time}, {}, 1, 8 + 4 + time.size()},
        {"v3.0.0", {}, {}, 0, 8},
        {"v3.1.0", {}, -3, 0, 8},
        {"v3.1.0", {time, classifierBlob("number1", "N")}, {}, 2, 8 + 8 + time.size() + classifierBlob("number1", "N").size()},
    };
    for (const Case& c : cases) {
        NormalizationBlock b = builtinBlock(c.blobs);
        b.count = c.count;
        // An arbitrary value, to show that the reader accepts the block whatever this field holds.
        b.reserved = 0xDEADBEEF;
        const std::string bytes = block(c.version, b) + tail;
        tts::Cursor cursor(bytes);
        tn::tn_model model(&cursor, c.version);
        EXPECT_TRUE(model.ok()) << c.version;
        EXPECT_TRUE(cursor.ok()) << c.version;
        // The cursor must stop right before the tail, as the next part of the front model would be
        // read from there.
        EXPECT_EQ(cursor.position(), rules.size() + c.extra) << c.version;
        EXPECT_EQ(model.classifiers.size(), c.classifiers) << c.version;
        EXPECT_EQ(read(model, "共２５人"), "共二十五人") << c.version;
    }
    // A version without classifiers is never read past its rule texts.
    const std::string bytes = rules + std::string(3, '\xFF');
    // Had the reader tried for a 4-byte field here, three bytes would be too few and the cursor
    // would fail.
    tts::Cursor cursor(bytes);
    tn::tn_model model(&cursor, "v0.5.0");
    EXPECT_TRUE(cursor.ok());
    EXPECT_EQ(cursor.remaining(), 3u);
}

TEST(NormalisationModel, WriterRefusesShapesTheReaderCannotHave) {
    ByteWriter w;
    EXPECT_FALSE(writeNormalizationBlock(w, builtinBlock({classifierBlob("time", "T")}), "v1.0.0"));
    EXPECT_FALSE(writeNormalizationBlock(w, builtinBlock(), ""));
    EXPECT_FALSE(writeNormalizationBlock(w, builtinBlock(), "v9.9.9"));
    // The refusals come before the first byte is written, so the writer is left empty.
    EXPECT_EQ(w.size(), 0u);
}

TEST(NormalisationModel, LaterClassifierOfOneNameWins) {
    const std::string bytes =
        block("v3.1.0", builtinBlock({classifierBlob("time", "T"), classifierBlob("time", "P")}));
    tts::Cursor cursor(bytes);
    tn::tn_model model(&cursor, "v3.1.0");
    ASSERT_EQ(model.classifiers.size(), 1u);
    // Classifiers are kept by name, so the second blob replaces the first and only its class P is
    // left.
    EXPECT_EQ(model.classifiers["time"].outcomes, std::vector<std::string>{"P"});
}

TEST(NormalisationModel, RuleTextEndsAtItsFirstNul) {
    // Rules behind a NUL byte are not read: a model whose texts begin with one reads nothing.
    const std::string nul(1, '\0');
    // Round 0 is the control without a NUL, 1 silences the symbol rules and 2 the normalisation
    // rules; losing either one leaves the digits unread.
    for (int which = 0; which < 3; ++which) {
        NormalizationBlock b = builtinBlock();
        if (which == 1) b.symbolRules = nul + b.symbolRules;
        if (which == 2) b.normalizationRules = nul + b.normalizationRules;
        const std::string bytes = block("v1.0.0", b) + "x";
        tts::Cursor cursor(bytes);
        tn::tn_model model(&cursor, "v1.0.0");
        // The length field still counts the rules behind the NUL, so the cursor passes the full
        // texts and only the x remains.
        EXPECT_EQ(cursor.remaining(), 1u);
        EXPECT_EQ(read(model, "共２５人"), which == 0 ? "共二十五人" : "共２５人") << which;
    }
}

TEST(NormalisationModel, MalformedBlocksFailCleanly) {
    const std::string good =
        block("v3.1.0", builtinBlock({classifierBlob("time", "T"), classifierBlob("fraction", "Y")}));
    // Cuts in the rule texts: 0 and 3 leave the first 4-byte length incomplete, 4 falls just
    // behind it, 100 in the symbol rules, size + 4 at their end and size + 9 one byte into the
    // normalisation rules.
    std::vector<size_t> cuts = {0, 3, 4, 100, builtinSymbols().size() + 4, builtinSymbols().size() + 9};
    const size_t rules = block("v1.0.0", builtinBlock()).size();
    // Cuts behind the rule texts: the first three leave the 8 bytes of fixed fields incomplete, +
    // 8 announces two records but has none, + 11 breaks the first blob's length, and the last
    // takes one byte from the final blob.
    for (size_t cut : {rules, rules + 3, rules + 7, rules + 8, rules + 11, good.size() - 1}) cuts.push_back(cut);
    for (size_t cut : cuts) {
        const std::string bytes = good.substr(0, cut);
        tts::Cursor cursor(bytes);
        testing::internal::CaptureStderr();
        tn::tn_model model(&cursor, "v3.1.0");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("normalisation block"), std::string::npos) << cut;
        EXPECT_FALSE(model.ok()) << cut;
        EXPECT_FALSE(cursor.ok()) << cut;
        // Classifiers read before the break are dropped too: the last cut leaves the first one
        // whole, yet the map is empty.
        EXPECT_TRUE(model.classifiers.empty()) << cut;
        // Still usable: no rules, so the text stays as it is.
        EXPECT_EQ(read(model, "共２５人"), "共２５人") << cut;
    }
    // A count past the records.
    NormalizationBlock b = builtinBlock({classifierBlob("time", "T")});
    // The count promises a million records where one exists, so loading has to end in failure when
    // the bytes run out.
    b.count = 1000000;
    const std::string counted = block("v2.0.0", b);
    tts::Cursor cursor(counted);
    testing::internal::CaptureStdout();
    tn::tn_model model(&cursor, "v2.0.0");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(model.ok());
    EXPECT_FALSE(cursor.ok());
}

TEST(NormalisationModel, InconsistentClassifierBlobIsLeftOut) {
    std::string broken = classifierBlob("number2", "P");
    // Shortened before the block is written, so the length field fits the cut blob and the record
    // behind it is still found. The damage costs that one classifier, not the model.
    broken.resize(broken.size() - 3);
    const std::string bytes = block("v3.0.0", builtinBlock({broken, classifierBlob("time", "T")}));
    tts::Cursor cursor(bytes);
    testing::internal::CaptureStderr();
    tn::tn_model model(&cursor, "v3.0.0");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(model.ok());
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(model.classifiers.size(), 1u);
    EXPECT_EQ(model.classifiers.count("time"), 1u);
    EXPECT_NE(log.find("inconsistent"), std::string::npos);
}

TEST(NormalisationModel, BuiltinScripts) {
    tn::tn_model model(nullptr, nullptr);
    EXPECT_TRUE(model.ok());
    EXPECT_TRUE(model.classifiers.empty());
    // The same address twice: the text is stored once and not built per call, and the reference
    // returned by builtinSymbols depends on that.
    EXPECT_EQ(tn::builtin_symbol_text().data(), tn::builtin_symbol_text().data());
    EXPECT_EQ(read(model, "截至２０１１／１２／２５共２５人"), "截至二零一一年十二月二十五日共二十五人");

    std::string empty;
    std::string out = "old";
    // Empty text clears the output but neither adds to these two records nor removes them.
    std::vector<core_type::norm_piece> pieces(2);
    Alignment alignment;
    model.tn(empty, out, pieces, alignment);
    EXPECT_EQ(out, "");
    EXPECT_EQ(pieces.size(), 2u);
}

// A Chinese text with ambiguous numbers, each settled by a classifier of the front model.
TEST(NormalisationModel, ClassifiersFromTheFrontModelSettleAmbiguousNumbers) {
    NormalizationBlock b;
    // These rules give clock, slashed and digit runs the format none, which is what sends them to
    // the classifiers.
    b.symbolRules = kUndecidedSymbols;
    b.normalizationRules = builtinNormalization();
    b.classifiers = {classifierBlob("time", "T", "分", "P"),          // a score after 比分
                     classifierBlob("fraction", "N", "+月", "Y"),     // a year and month before 月
                     classifierBlob("number2", "M"),                  // dash: arithmetic
                     classifierBlob("number1", "N", "话", "T")};      // digits after 电话: one by one
    const std::string bytes = block("v3.1.0", b);
    tts::Cursor cursor(bytes);
    tn::tn_model model(&cursor, "v3.1.0");
    ASSERT_EQ(model.classifiers.size(), 4u);
    struct Case {
        const char* text;
        const char* spoken;
    };
    // In 算式３－１ the run matches SLASHED and becomes dateymb. No 月 follows, so fraction answers N
    // and the piece turns into numberY; number2 answers M, and the expression is read 三减一. Before
    // 月, Y wins with 5 against 1 and the piece stays a date.
    const Case cases[] = {
        {"比分３：１", "比分三比一"},
        {"下午３：１０", "下午三点十分"},
        {"２０１１／１２月", "二零一一年十二月"},     // dateymb classified "Y"
        {"算式３－１", "算式三减一"},                // dateymb, then numberY: arithmetic
        {"电话１００８６", "电话幺零零八六"},
        {"共２５人", "共二十五人"},
        {"电话１００８６比分３：１共２５人", "电话幺零零八六比分三比一共二十五人"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(model, c.text), c.spoken) << c.text;
    // Without classifiers the undecided pieces keep their text.
    b.classifiers.clear();
    // v1.0.0 has no place for classifiers, and the writer would refuse the block if the list had
    // not been emptied.
    const std::string plain = block("v1.0.0", b);
    tts::Cursor plainCursor(plain);
    tn::tn_model without(&plainCursor, "v1.0.0");
    EXPECT_EQ(read(without, "比分３：１"), "比分３：１");
}

// The classifiers' weights, and the rule texts of a model that parses them at its first request, are
// read after construction: from the front model's bytes when the cursor says they stay, else from
// copies, so that bytes the caller overwrites once construction returns change nothing.
TEST(NormalisationModel, DeferredPartsReadTheirBytesLaterOrTheirCopies) {
    NormalizationBlock b;
    b.symbolRules = kUndecidedSymbols;
    b.normalizationRules = builtinNormalization();
    b.classifiers = {classifierBlob("time", "T", "分", "P"), classifierBlob("number1", "N", "话", "T")};
    const std::string bytes = block("v3.1.0", b);
    for (const bool retained : {false, true}) {
        for (const bool deferRules : {false, true}) {
            // A fresh copy for each round, since the rounds without retention overwrite it.
            std::string buffer = bytes;
            tts::Cursor cursor(buffer);
            // Marked before the model is built, because the constructor is what takes the bytes
            // from the cursor.
            if (retained) cursor.markRetained();
            tn::tn_model model(&cursor, "v3.1.0", deferRules);
            ASSERT_TRUE(model.ok());
            // The length stays the same, so the bytes the cursor pointed at are overwritten in
            // place. In the retained rounds the buffer is left alone and outlives both reads.
            if (!retained) buffer.assign(buffer.size(), 'x');
            const std::string where = std::string(retained ? "retained" : "copied") + (deferRules ? ", deferred" : "");
            EXPECT_EQ(read(model, "比分３：１"), "比分三比一") << where;
            // The second request runs on rules that are parsed by now, and is the first to need
            // number1.
            EXPECT_EQ(read(model, "电话１００８６共２５人"), "电话幺零零八六共二十五人") << where;
        }
    }
}

TEST(NormalisationModel, LongDigitRunInBoundedTime) {
    tn::tn_model model(nullptr, nullptr);
    // 100000 digits between two plain characters at positions 0 and 100001. No time is measured; a
    // cost that grew with the square of the run would show as a test that hardly ends.
    std::string text = "共" + u8(std::wstring(100000, L'７')) + "人";
    std::string out;
    std::vector<core_type::norm_piece> pieces;
    Alignment alignment = alignmentOf(text);
    model.tn(text, out, pieces, alignment);
    const std::wstring spoken = wide(out);
    EXPECT_EQ(spoken.front(), L'共');
    EXPECT_EQ(spoken.back(), L'人');
    EXPECT_EQ(alignment.size(), spoken.size());
    EXPECT_EQ(alignment.back().second, 100001);
}

struct Ssml {
    std::string out;
    std::vector<core_type::norm_piece> pieces;
    std::vector<SSMLInfo> infos;
    SSMLInfo info;
    Alignment alignment;
};

// Copies of the markup and the alignment are passed on, so callers can hand in literals and look
// at the results in one value.
Ssml ssml(tn::tn_model& model, std::string markup, bool normalise, Alignment alignment = {}) {
    Ssml r;
    r.alignment = std::move(alignment);
    model.tn_ssml(markup, r.out, r.pieces, normalise, r.infos, r.info, r.alignment);
    return r;
}

t2s::t2s_model converter() {
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeT2sBlock(w, tts::tools::builtinT2sSources()));
    const std::vector<char> bytes = w.take();
    // Bytes and cursor end with this function and the cursor is not marked as retained, so the
    // returned converter relies on owning what it needs.
    tts::Cursor cursor(bytes.data(), bytes.size());
    return t2s::t2s_model(cursor);
}

TEST(NormalisationModel, SsmlRecordsPerOutputCharacter) {
    tn::tn_model model(nullptr, nullptr);
    t2s::t2s_model t2s = converter();
    // The model gets the address of a local, so the converter has to stay alive while tn_ssml is
    // called.
    model.converter = &t2s;
    const std::string markup =
        "<speak><break time=\"300ms\"/>共<prosody rate=\"fast\">25</prosody>人</speak>";
    // The digits are half width in the markup but full width in the alignment, which describes the
    // text after conversion.
    const Ssml r = ssml(model, markup, true, alignmentOf("共２５人"));
    EXPECT_EQ(r.out, "共二十五人");
    ASSERT_EQ(r.infos.size(), 5u);
    const std::wstring rates = r.infos[0].prosody.rate + L"|" + r.infos[1].prosody.rate + L"|" +
                               r.infos[2].prosody.rate + L"|" + r.infos[3].prosody.rate + L"|" + r.infos[4].prosody.rate;
    // Two digits with the rate fast become three characters that all carry it; 共 and 人 lie outside
    // the element and have none.
    EXPECT_EQ(rates, L"|fast|fast|fast|");
    // The break stands before the first character and has no record to sit in, so it is handed
    // back in the separate info.
    EXPECT_EQ(r.info.brk.time, L"300ms");
    ASSERT_EQ(r.pieces.size(), 3u);
    EXPECT_EQ(r.pieces[1].text, "２５");
    EXPECT_EQ(r.alignment.size(), 5u);
}

TEST(NormalisationModel, SsmlMarkupOnlyStripped) {
    tn::tn_model model(nullptr, nullptr);
    t2s::t2s_model t2s = converter();
    model.converter = &t2s;
    // Pieces and alignment are filled beforehand, because with normalising off both must come back
    // untouched.
    Ssml r;
    r.pieces.resize(1);
    r.pieces[0].text = "kept";
    r.alignment = {{L'x', 7}};
    std::string markup = "<speak>共<say-as interpret-as=\"digits\">25</say-as>人</speak>";
    model.tn_ssml(markup, r.out, r.pieces, false, r.infos, r.info, r.alignment);
    EXPECT_EQ(r.out, "共２５人");
    EXPECT_EQ(r.infos.size(), 4u);
    // The value digits is stored with sayas in front, so code that compares it must use the joined
    // form.
    EXPECT_EQ(r.infos[1].sayas.interpret, L"sayasdigits");
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].text, "kept");
    EXPECT_EQ(r.alignment, (Alignment{{L'x', 7}}));

    // Markup that does not parse: whatever tree the parser built, never a failure.
    const Ssml broken = ssml(model, "<speak>共<prosody>25", true);
    // Only the rule of one record per output character is checked; which text comes out of
    // unclosed elements is left open.
    EXPECT_EQ(broken.infos.size(), wide(broken.out).size());
}

}  // namespace
