// Where the Mandarin driver's texts are cut into pieces, and how the pieces' labels join.
#include "wrapper/real_text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the cutter the rest of the text until nothing is left. Lengths are in bytes, and each must
// be at least 1, which is what makes the loop end, and at most what remains. The pieces joined
// together give back the whole text, blanks and line breaks included.
std::vector<std::string> cut(tts::TextCutter& cutter, std::string_view text) {
    std::vector<std::string> pieces;
    while (!text.empty()) {
        const size_t n = cutter.next(text);
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, text.size());
        pieces.emplace_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return pieces;
}

std::string repeat(const std::string& s, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += s;
    return t;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> pieces;
};

TEST(TextCutting, MandarinTextIsCutAfterSentenceEndsBetweenHanCharacters) {
    // The long rows depend on UTF-8 size, as each of these characters takes 3 bytes. The unmarked
    // 2000 characters are cut at 1365, which is 4095 bytes, the last whole character within 4096.
    // With a comma after 600 characters, the cut comes there instead, at 1803 bytes.
    const Case cases[] = {
        {"three sentences", "我们去银行。今天很好！你好吗？", {"我们去银行。", "今天很好！", "你好吗？"}},
        {"a date before the stop", "今天是2024年3月5日。明天", {"今天是2024年3月5日。", "明天"}},
        {"a number before the stop", "价格是3。5元", {"价格是3。5元"}},
        {"a closing quote after the stop", "他说：“你好。”我们走。", {"他说：“你好。”我们走。"}},
        {"a run of stops", "好。。。走吧", {"好。。。", "走吧"}},
        {"a line break, which the driver drops", "好。\n走吧", {"好。\n", "走吧"}},
        {"a blank after the stop", "好。 走吧", {"好。 走吧"}},
        {"Latin text after the stop", "你好。Good morning.", {"你好。Good morning."}},
        {"a comma is no sentence end", "你好，世界", {"你好，世界"}},
        {"a long sentence at its last clause mark", repeat("长", 600) + "，" + repeat("长", 1000) + "。",
         {repeat("长", 600) + "，", repeat("长", 1000) + "。"}},
        {"a long sentence without marks between Han characters", repeat("长", 2000),
         {repeat("长", 1365), repeat("长", 635)}},
    };
    for (const Case& c : cases) {
        // A new cutter for every row keeps anything it may remember of one text from affecting the
        // next.
        auto cutter = tts::makeMandarinCutter();
        EXPECT_EQ(cut(*cutter, c.text), c.pieces) << c.what;
    }
}

TEST(TextCutting, EnglishTextIsCutAfterAFullStopWhereTheEnglishFrontEndEndsASentence) {
    // After a full stop the blanks go to the start of the next piece, but at a comma in a long
    // sentence the blank stays with the piece before it: "then, " ends the first piece at 3006
    // bytes.
    const Case cases[] = {
        {"three sentences", "The cat sat. The dog ran. It was.", {"The cat sat.", " The dog ran.", " It was."}},
        {"a word with a capital", "Mr. Smith came. He sat.", {"Mr. Smith came.", " He sat."}},
        {"a number", "It is 5. The end.", {"It is 5. The end."}},
        {"a lowercase word after", "See e.g. this one.", {"See e.g. this one."}},
        {"two blanks", "He left.  Then he came.", {"He left.", "  Then he came."}},
        {"a question mark", "Why? Because.", {"Why? Because."}},
        {"a long sentence at a comma", repeat("word ", 600) + "then, " + repeat("more ", 600),
         {repeat("word ", 600) + "then, ", repeat("more ", 600)}},
    };
    for (const Case& c : cases) {
        auto cutter = tts::makeEnglishCutter();
        EXPECT_EQ(cut(*cutter, c.text), c.pieces) << c.what;
    }
    // Without a comma, between two lowercase words.
    auto cutter = tts::makeEnglishCutter();
    // The text is 5000 bytes of five-byte words. The cut falls after 819 of them, at 4095 bytes,
    // so no word is split and the first piece keeps its final blank.
    const std::vector<std::string> pieces = cut(*cutter, repeat("word ", 1000));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 4095u);
    EXPECT_EQ(pieces[0].back(), ' ');
}

// A stand-alone driver with a fixed answer; the markup test needs only something to wrap and never
// calls analyze.
class Driver : public tts::FrontEnd {
public:
    void analyze(const std::string&, char, std::vector<std::string>& labels) override { labels.assign(1, "x"); }
};

TEST(TextCutting, MarkupIsNeverCut) {
    // A null cutter means that the text is not to be cut. A "<" anywhere is enough for that, even
    // in "a<b", which is no tag, or after a sentence end that could have been cut.
    auto front = tts::withSentencePieces(std::make_unique<Driver>());
    EXPECT_NE(front->cutter("你好。世界。", 'c'), nullptr);
    EXPECT_NE(front->cutter("Hi there. Bye now.", 'e'), nullptr);
    EXPECT_EQ(front->cutter("<speak>你好。世界。</speak>", 'c'), nullptr);
    EXPECT_EQ(front->cutter("你好。a<b。世界。", 'c'), nullptr);
    EXPECT_EQ(front->cutter("Hi there. <speak>Bye now.", 'e'), nullptr);
}

TEST(TextCutting, MandarinPiecesShareTheSilenceBetweenThem) {
    // The last label of the first list and the first of the second both describe the silence, so
    // they merge into one: "-sil+a" comes from the left and "#c+x$x|" from the right. Two and two
    // labels thus become three, and the joined piece is left empty.
    std::vector<std::string> labels = {"-a+sil#sil+1", "-sil+a#sil+x$x|"};
    std::vector<std::string> piece = {"-sil+sil#c+x$x|", "-c+sil#d+1"};
    tts::joinMandarinPieces(labels, piece);
    EXPECT_EQ(labels, (std::vector<std::string>{"-a+sil#sil+1", "-sil+a#c+x$x|", "-c+sil#d+1"}));
    EXPECT_TRUE(piece.empty());
    // Pieces that do not meet at a silence, and a first piece, are appended as they are.
    std::vector<std::string> more = {"-e+d#f+1"};
    // The list now ends in a label for "c", not a silence, so nothing is merged.
    tts::joinMandarinPieces(labels, more);
    EXPECT_EQ(labels.back(), "-e+d#f+1");
    std::vector<std::string> none;
    std::vector<std::string> first = {"-sil+sil#a+x"};
    tts::joinMandarinPieces(none, first);
    EXPECT_EQ(none, (std::vector<std::string>{"-sil+sil#a+x"}));
}

}  // namespace
