// Token streams: whitespace, punctuation and single-character symbols, positions, the list reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-english/cst_tokenstream.h"

namespace {

// Holds copies of the stream's strings, so a token can still be compared after later reads and
// after the stream is closed.
struct Tok {
    std::string white, pre, name, post;
    int filePos;
    bool operator==(const Tok& o) const {
        return white == o.white && pre == o.pre && name == o.name && post == o.post && filePos == o.filePos;
    }
};

// Lets a failed comparison print the tokens readably; it has to stay in the namespace of Tok for
// the test library to find it.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{'" << t.white << "' '" << t.pre << "' '" << t.name << "' '" << t.post << "' " << t.filePos << "}";
}

std::vector<Tok> tokens(const char* text, const char* single) {
    // The English voice's sets: default whitespace, pre- and postpunctuation, the given symbols.
    cst_tokenstream_holder ts(ts_open_string(text, " \t\n\r", single, "\"'`({[", "\"'`.,:;!?(){}[]"));
    std::vector<Tok> out;
    // The end is tested before each read, so empty text gives no tokens, while "ab " gives a
    // second, empty one: after "ab" the stream has not yet reported its end.
    while (!ts_eof(ts.get())) {
        const char* name = ts_get(ts.get());
        // Missing punctuation can be a null pointer, which a std::string must not be built from,
        // so it becomes "".
        out.push_back({ts.get()->whitespace, ts.get()->prepunctuation ? ts.get()->prepunctuation : "", name,
                       ts.get()->postpunctuation ? ts.get()->postpunctuation : "", ts.get()->file_pos});
    }
    return out;
}

// Positions include the byte read ahead to find the token's end: in "f(x)" with brackets as
// symbols, "f" ends at 2 because "(" was already read, and both "x" and ")" end at 4, the length
// of the text. Without symbols only the closing bracket is split off, since stripping from the end
// stops at "x". A token made only of punctuation keeps its first character as the name, so "..."
// becomes "." followed by "..".
TEST(TokenStream, TokensWithTheirPunctuation) {
    struct Case {
        const char* text;
        const char* single;
        std::vector<Tok> want;
    } cases[] = {
        {"\"Hello,\" he said.", "", {{"", "\"", "Hello", ",\"", 9}, {" ", "", "he", "", 12}, {" ", "", "said", ".", 17}}},
        {"...", "", {{"", "", ".", "..", 3}}},
        {"!", "", {{"", "", "!", "", 1}}},
        {"\" x", "", {{"", "\"", "", "", 2}, {" ", "", "x", "", 3}}},  // a lone quote: empty name
        {"ab ", "", {{"", "", "ab", "", 3}, {" ", "", "", "", 3}}},    // trailing blank: one empty token
        {"f(x)", "(){}[]", {{"", "", "f", "", 2}, {"", "", "(", "", 3}, {"", "", "x", "", 4}, {"", "", ")", "", 4}}},
        {"f(x)", "", {{"", "", "f(x", ")", 4}}},
        {"ab cd", "", {{"", "", "ab", "", 3}, {" ", "", "cd", "", 5}}},
        {"caf\xc3\xa9!", "", {{"", "", "caf\xc3\xa9", "!", 6}}},  // bytes above 0x7f stay in the body
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text, c.single), c.want) << c.text;
}

TEST(TokenStream, EmptyTextLinesAndLongTokens) {
    cst_tokenstream* ts = ts_open_string("", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ts_eof(ts), 1);
    // Reading past the end yields an empty string rather than null.
    EXPECT_STREQ(ts_get(ts), "");
    ts_close(ts);
    ts = ts_open_string(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ts_eof(ts), 1);
    ts_close(ts);

    ts = ts_open_string("a\nb\nc", nullptr, nullptr, nullptr, nullptr);
    while (!ts_eof(ts)) ts_get(ts);
    // Lines count from 0, so the two newlines leave the number at 2.
    EXPECT_EQ(ts->line_number, 2);
    ts_close(ts);

    // Buffers grow past their first 256 bytes.
    const std::string longWord(5000, 'w');
    const std::string longPunc(700, '.');
    // Each part is longer than 256 bytes, which makes the whitespace, token and punctuation
    // buffers all grow. The "x" marks where the body must end and the 700 full stops begin.
    const std::string text = std::string(600, ' ') + longWord + "x" + longPunc;
    ts = ts_open_string(text.c_str(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(ts_get(ts)), longWord + "x");
    EXPECT_EQ(std::string(ts->whitespace), std::string(600, ' '));
    EXPECT_EQ(std::string(ts->postpunctuation), longPunc);
    ts_close(ts);
}

TEST(TokenStream, QuotedTokensReadAndSources) {
    // The first read starts at a quote and returns the text between the quotes with the escapes
    // removed. The second finds no quote and falls back to an ordinary token, with its punctuation
    // split off by the default sets.
    cst_tokenstream* ts = ts_open_string("  \"a \\\"b\\\" c\" (d).", nullptr, "", nullptr, nullptr);
    EXPECT_STREQ(ts_get_quoted_token(ts, '"', '\\'), "a \"b\" c");
    EXPECT_STREQ(ts_get_quoted_token(ts, '"', '\\'), "d");
    EXPECT_STREQ(ts->prepunctuation, "(");
    EXPECT_STREQ(ts->postpunctuation, ").");
    ts_close(ts);

    ts = ts_open_string("xyz", nullptr, nullptr, nullptr, nullptr);
    char buf[2];
    // The result is the number of items read, here two of the three bytes; a count of 0 reads
    // nothing.
    EXPECT_EQ(ts_read(buf, 1, 2, ts), 2);
    EXPECT_EQ(ts_read(buf, 1, 0, ts), 0);
    ts_close(ts);

    // A source that cannot be opened gives no stream; one that can reads through its callbacks.
    struct Src {
        const char* p;
        int closed;
    } src{"hi there", 0};
    // A nonzero result means the source is open; zero, as from the next callback, makes
    // ts_open_generic return null.
    auto open = [](cst_tokenstream*, const char*) { return 1; };
    auto refuse = [](cst_tokenstream*, const char*) { return 0; };
    auto close = [](cst_tokenstream* t) {
        static_cast<Src*>(t->source_data)->closed = 1;
        return 0;
    };
    // The callback does the stream's bookkeeping itself: it counts file_pos for each byte
    // delivered, and at the end it sets at_end before returning 0.
    auto next = [](cst_tokenstream* t) {
        Src* s = static_cast<Src*>(t->source_data);
        if (!*s->p) {
            t->at_end = 1;
            return 0;
        }
        ++t->file_pos;
        return static_cast<int>(*s->p++);
    };
    EXPECT_EQ(ts_open_generic("x", nullptr, nullptr, nullptr, nullptr, &src, refuse, close, nullptr, nullptr, nullptr,
                              nullptr, next),
              nullptr);
    // Uses the same source as the refused attempt, so reading "hi" first also shows that the
    // refusal consumed no bytes.
    ts = ts_open_generic("x", nullptr, nullptr, nullptr, nullptr, &src, open, close, nullptr, nullptr, nullptr,
                         nullptr, next);
    ASSERT_NE(ts, nullptr);
    EXPECT_STREQ(ts_get(ts), "hi");
    EXPECT_STREQ(ts_get(ts), "there");
    EXPECT_EQ(ts_eof(ts), 1);
    ts_close(ts);
    EXPECT_EQ(src.closed, 1);
}

TEST(TokenStream, Utf8LengthsListReaderAndInputText) {
    EXPECT_EQ(ts_utf8_sequence_length(0x41), 1);
    // Continuation bytes cannot start a sequence; a length of 1 lets a scan over malformed text
    // still move forward.
    for (int b = 0x80; b <= 0xBF; ++b) EXPECT_EQ(ts_utf8_sequence_length(static_cast<char>(b)), 1);
    EXPECT_EQ(ts_utf8_sequence_length(static_cast<char>(0xC3)), 2);
    EXPECT_EQ(ts_utf8_sequence_length(static_cast<char>(0xE4)), 3);
    EXPECT_EQ(ts_utf8_sequence_length(static_cast<char>(0xF0)), 4);

    // Copies the strings out before the list is deleted, since val_string points into the values.
    auto list = [](const char* text) {
        cst_val* l = val_readlist_string(text);
        std::vector<std::string> out;
        for (const cst_val* p = l; p; p = val_cdr(p)) out.push_back(val_string(val_car(p)));
        delete_val(l);
        return out;
    };
    EXPECT_EQ(list("  a b\tc"), (std::vector<std::string>{"a", "b", "c"}));
    // Blanks after the last word give one more, empty entry, as the trailing blank does in the
    // token stream; callers have to expect it.
    EXPECT_EQ(list("  a b\tc \n"), (std::vector<std::string>{"a", "b", "c", ""}));
    EXPECT_EQ(list(""), std::vector<std::string>{});

    cst_utterance* u = new_utterance();
    // Zero is the result for success here.
    EXPECT_EQ(utt_set_input_text(u, "Hello."), 0);
    EXPECT_STREQ(utt_input_text(u), "Hello.");
    delete_utterance(u);
}

}  // namespace
