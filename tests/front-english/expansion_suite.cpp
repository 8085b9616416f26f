/*
 * Checks how pieces of text turn into spoken words, from the small helpers up to whole tokens. The
 * number readers, the Roman numeral converter and the test for sayable letter strings are called
 * directly, and the two letter machines are listed path by path and compared with their source
 * lists. The token tests let Tokenized split a text and then expand one token, because the
 * neighbours influence the reading. Rules runs with a TestLexicon and the later tests with the
 * compiled-in one, so the same token can read differently in the two.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "front-english/cst_fsm.h"
#include "front-english/us_expand.h"
#include "front-english/us_numbers.h"
#include "text_fixture.h"

namespace {

using english_text_test::Tokenized;
using english_text_test::wordsTaken;

// The rows fix where one way of reading gives way to another. en_exp_number groups up to twelve
// digits into thousands, millions and billions, but reads thirteen digits one by one. Leading
// zeros are dropped, so "00" has no words while "0" is "zero". A comma is no digit to
// en_exp_number, which then reads character by character, whereas en_exp_ordinal skips it.
TEST(NumberExpansion, Readings) {
    struct Case {
        // The readers share one signature, so a row can name the function it tests. en_exp_id
        // reads in pairs: an odd length leaves the first digit alone, so "12345" is split 1, 23,
        // 45, and a pair with a leading zero becomes "oh five". Years such as "2005" are an
        // exception and read as "two thousand five".
        cst_val* (*f)(const char*);
        const char* in;
        const char* words;
    } cases[] = {
        {en_exp_number, "0", "zero"},
        {en_exp_number, "00", ""},
        {en_exp_number, "10", "ten"},
        {en_exp_number, "07", "seven"},
        {en_exp_number, "15", "fifteen"},
        {en_exp_number, "25", "twenty five"},
        {en_exp_number, "100", "one hundred"},
        {en_exp_number, "105", "one hundred five"},
        {en_exp_number, "0123", "one hundred twenty three"},
        {en_exp_number, "1001", "one thousand one"},
        {en_exp_number, "1000000", "one million"},
        {en_exp_number, "000005", "five"},
        {en_exp_number, "123456789012", "one hundred twenty three billion four hundred fifty six million seven hundred "
                                         "eighty nine thousand twelve"},
        {en_exp_number, "1234567890123", "one two three four five six seven eight nine zero one two three"},
        {en_exp_number, "1,000", "one umpty zero zero zero"},
        {en_exp_ordinal, "1,000", "one thousandth"},
        {en_exp_ordinal, "12", "twelfth"},
        {en_exp_ordinal, "21", "twenty first"},
        {en_exp_ordinal, "100", "one hundredth"},
        {en_exp_ordinal, "1000000", "one million"},
        {en_exp_ordinal, "2000000000", "two billtionth"},
        {en_exp_ordinal, "00", ""},
        {en_exp_id, "2000", "two thousand"},
        {en_exp_id, "1900", "nineteen hundred"},
        {en_exp_id, "1905", "nineteen oh five"},
        {en_exp_id, "2005", "two thousand five"},
        {en_exp_id, "1984", "nineteen eighty four"},
        {en_exp_id, "2015", "twenty fifteen"},
        {en_exp_id, "305", "three oh five"},
        {en_exp_id, "300", "three hundred"},
        {en_exp_id, "050", "zero fifty"},
        {en_exp_id, "05", "oh five"},
        {en_exp_id, "00", "zero zero"},
        {en_exp_id, "7", "seven"},
        {en_exp_id, "12345", "one twenty three forty five"},
        {en_exp_id, "123456", "twelve thirty four fifty six"},
        {en_exp_real, "-1.5e3", "minus one point five e three"},
        {en_exp_real, "+2E4", "plus two e four"},
        {en_exp_real, "2.", "two point"},
        {en_exp_real, ".5", "point five"},
        {en_exp_real, "3.14", "three point one four"},
        {en_exp_digits, "4x", "four umpty"},
        {en_exp_digits, "", ""},
        {en_exp_letters, "aA", "_a _a"},
        {en_exp_letters, "AB1", "_a b one"},
        {en_exp_letters, "x-", "x -"},
    };
    // wordsTaken gets the list and nothing here deletes it afterwards; an empty expected string
    // stands for a list without words.
    for (const Case& c : cases) EXPECT_EQ(wordsTaken(c.f(c.in)), c.words) << c.in;
}

TEST(NumberExpansion, RomanNumerals) {
    const std::pair<const char*, int> cases[] = {{"XIV", 14}, {"IX", 9}, {"VIII", 8}, {"XXXIX", 39}, {"", 0},
                                                 {"xiv", 0},  {"IIX", 10}};
    for (const auto& [s, v] : cases) EXPECT_EQ(en_exp_roman(s), v) << s;
}

TEST(SayAsWord, Words) {
    // Capitals give the same answer as small letters, and a digit or an apostrophe makes the
    // answer 0. "html" and "bcd" fail for lack of a vowel, while "xyz" passes because y counts as
    // one.
    const std::pair<const char*, int> cases[] = {
        {"nasa", 1}, {"nato", 1}, {"ibm", 0},  {"html", 0}, {"strength", 1}, {"xyz", 1},
        {"bcd", 0},  {"NASA", 1}, {"", 0},     {"a1", 0},   {"scrunch", 1},  {"o'brn", 0},
    };
    for (const auto& [w, v] : cases) EXPECT_EQ(us_aswd(w), v) << w;
}

// Every path the two machines accept, enumerated from the compiled-in arrays, equals the lists they
// were generated from.
std::set<std::string> accepted(const cst_fsm* fsm) {
    std::set<std::string> out;
    // Depth-first walk that carries the letters read so far. It is a std::function so that it can
    // call itself, and it ends because the machines have no loops.
    std::function<void(int, std::string)> walk = [&](int state, std::string path) {
        // The machines see every vowel as the one symbol 'V', and reaching it completes a cluster.
        // A path s, t, V therefore adds "st".
        if (fsm_transition(fsm, state, 'V') >= 0) out.insert(path);
        for (int sym = 'a'; sym <= 'z'; ++sym) {
            // m and n are folded into 'N', which is followed separately below, and the vowels and
            // y into 'V'; none of them is tried as a letter.
            if (sym == 'm' || sym == 'n' || sym == 'a' || sym == 'e' || sym == 'i' || sym == 'o' || sym == 'u' ||
                sym == 'y')
                continue;
            const int next = fsm_transition(fsm, state, sym);
            if (next >= 0) walk(next, path + static_cast<char>(sym));
        }
        const int next = fsm_transition(fsm, state, 'N');
        if (next >= 0) walk(next, path + 'N');
    };
    // State 0 is left by the boundary symbol '#', so the walk starts behind it with an empty path.
    walk(fsm_transition(fsm, 0, '#'), "");
    return out;
}

// Reads one list file: lines starting with '#' are skipped and the others hold clusters separated
// by blanks.
std::set<std::string> listed(const char* file, bool reversed) {
    std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/../tools/gen/english/fsm/" + file);
    // The ASSERT macros need a void function, so a missing file is reported here and the empty set
    // then fails the comparison in the caller.
    EXPECT_TRUE(in.good()) << file;
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            // A lone "-" stands for the empty cluster, the path that meets a vowel right after the
            // boundary.
            if (w == "-") w.clear();
            // The coda machine reads a word from its end, so a listed "kst" has to be compared as
            // "tsk".
            if (reversed) w.assign(w.rbegin(), w.rend());
            out.insert(w);
        }
    }
    return out;
}

TEST(SayAsWord, MachinesAcceptExactlyTheLists) {
    // The table sizes are pinned besides the sets, since two machines of different size can accept
    // the same clusters.
    EXPECT_EQ(us_aswd_onset_fsm.num_transitions, 203);
    EXPECT_EQ(us_aswd_coda_fsm.num_transitions, 454);
    const auto onsets = accepted(&us_aswd_onset_fsm);
    const auto codas = accepted(&us_aswd_coda_fsm);
    EXPECT_EQ(onsets.size(), 149u);
    EXPECT_EQ(codas.size(), 369u);
    EXPECT_EQ(onsets, listed("onsets.txt", false));
    EXPECT_EQ(codas, listed("codas.txt", true));
    // A letter straight from state 0 has no transition; a caller must feed '#' first.
    EXPECT_EQ(fsm_transition(&us_aswd_onset_fsm, 0, 'b'), -1);
}

// Token in context -> words. Each row runs the tokenizer on the text and expands token k.
TEST(TokenToWords, Rules) {
    english_text_test::TestLexicon lex;  // which letter strings are words depends on the lexicon
    // Context decides many rows. "$3 million" reads "three" for token 0 and "million dollars" for
    // token 1, so the currency moves behind the second token. "1/2" alone is "a half", but after
    // "2" it is "and a half". A dash between numbers means a range if they rise, as in "10-20";
    // "20-10" is read digit by digit. "MA" becomes the state after "Boston", not after "in".
    struct Case {
        const char* text;
        int k;
        const char* words;
    } cases[] = {
        // telephone numbers
        {"555-1234", 0, "five five five* one two three four"},
        {"at 555 555 1234", 1, "five five five"},
        {"555 555 1234 now", 2, "one two three four"},
        // times
        {"10:30", 0, "ten thirty"},
        {"10:00", 0, "ten"},
        {"10:30am", 0, "ten thirty _a m"},
        {"7:00pm", 0, "seven p m"},
        // ranges and dashes
        {"10-20", 0, "ten to twenty"},
        {"20-10", 0, "two zero* one zero*"},
        {"12-345-678", 0, "one two* three four five* six seven eight*"},
        {"1-2-3", 0, "one two to three"},
        {"well-known", 0, "well known"},
        // numbers through the classification tree
        {"in 1984", 1, "nineteen eighty four"},
        {"the 1960s", 1, "nineteen sixty 's"},
        {"room 42", 1, "forty two"},
        {"1,000", 0, "one thousand"},
        {"3.14", 0, "three point one four"},
        {"21st", 0, "twenty first"},
        {"000", 0, "zero zero zero"},
        {"00", 0, "zero zero"},
        // money
        {"$5.50", 0, "five dollars fifty cents"},
        {"$1.01", 0, "one dollar one cent"},
        {"$2.00", 0, "two dollars"},
        {"$1", 0, "one dollar"},
        {"$1,200", 0, "one thousand two hundred dollars"},
        {"$3 million", 0, "three"},
        {"$3 million", 1, "million dollars"},
        {"$2.555", 0, "two point five five five dollars"},
        // fractions
        {"1/2", 0, "a half"},
        {"3/4", 0, "three fourth 's"},
        {"1/3", 0, "one third"},
        {"5/3", 0, "five slash three"},
        {"2 1/2", 0, "two"},
        {"2 1/2", 1, "and a half"},
        // units and percent
        {"5kg", 0, "five kilograms"},
        {"2,000lbs", 0, "two thousand pounds"},
        {"50%", 0, "fifty per cent"},
        // roman numerals
        {"Henry VIII", 1, "the eighth"},
        {"King George IV", 2, "the fourth"},
        {"chapter XIV", 1, "fourteen"},
        {"XIV", 0, "x i v"},
        // titles and places
        {"Mr. Smith", 0, "mister"},
        {"Mrs. Smith", 0, "missus"},
        {"Dr. Smith", 0, "doctor"},
        {"at 5 St.", 2, "street"},
        {"Elm St, here", 1, "street"},
        {"St. Paul", 0, "saint"},
        // homographs and letters
        {"to read", 1, "reed"},
        {"I read", 1, "red"},
        {"can lead", 1, "leed"},
        {"5 am", 1, "_a m"},
        {"I am", 1, "am"},
        {"J Smith", 0, "j"},
        {"A Smith", 0, "_a"},
        {"is A", 1, "_a"},
        {"a cat", 0, "a"},
        {"N.A.S.A.", 0, "n _a s _a"},
        {"abc123", 0, "_a b c one twenty three"},
        {"NASA", 0, "nasa"},
        {"IBM", 0, "i b m"},
        {"Hello", 0, "hello"},
        // contractions and quotes
        {"we'll", 0, "we 'll"},
        {"dog's", 0, "dog 's"},
        {"shouldn'tve", 0, "shouldnt 've"},
        {"don't", 0, "dont"},
        {"it\xE2\x80\x99s", 0, "it 's"},
        // state abbreviations
        {"Boston MA", 1, "massachusetts"},
        {"in MA", 1, "ma"},
        {"Austin TX 78701", 1, "texas"},
        {"NY", 0, "new york"},
        {"Calif", 0, "california"},
    };
    for (const Case& c : cases) {
        // A new tokenization for each row, so features written by one expansion can't reach the
        // next.
        Tokenized t(c.text);
        // Without this token k might not exist and the expansion would get no item.
        ASSERT_GT(t.tokenCount(), c.k) << c.text;
        // Tokens before k are not expanded first; they serve as context with the features the
        // tokenizer gave them.
        EXPECT_EQ(wordsTaken(us_tokentowords(t.token(c.k))), c.words) << c.text << " token " << c.k;
    }
}

TEST(TokenToWords, LetterStringsTheCompiledInLexiconKnows) {
    // Not sayable by the letter machines, yet words of the compiled-in lexicon: read as one word.
    const std::pair<const char*, const char*> cases[] = {
        {"IBM", "ibm"},
        {"abc123", "abc one twenty three"},
    };
    for (const auto& [text, words] : cases) {
        // No TestLexicon is in scope here. With it, Rules expects "i b m" and "_a b c one twenty
        // three" for the same two texts.
        Tokenized t(text);
        EXPECT_EQ(wordsTaken(us_tokentowords(t.token(0))), words) << text;
    }
}

// Expansion also writes to the token, and these are the effects that remain after the words are
// returned.
TEST(TokenToWords, TokenFeaturesWritten) {
    {
        Tokenized t("Mr. Smith");
        wordsTaken(us_tokentowords(t.token(0)));
        // The full stop of an abbreviation is taken out of the punctuation, as it doesn't end a
        // sentence.
        EXPECT_STREQ(item_feat_string(t.token(0), "punc"), "");
    }
    {
        Tokenized t("at 555 555 1234");
        wordsTaken(us_tokentowords(t.token(1)));
        // The first group of a telephone number gains a comma that the text doesn't have.
        EXPECT_STREQ(item_feat_string(t.token(1), "punc"), ",");
    }
    {
        Tokenized t("abc123");
        wordsTaken(us_tokentowords(t.token(0)));
        // The class chosen for a mix of letters and digits is kept on the token, while its name
        // stays as written.
        EXPECT_STREQ(item_feat_string(t.token(0), "nsw"), "nide");
        EXPECT_STREQ(item_feat_string(t.token(0), "name"), "abc123");
    }
    {
        Tokenized t("10-20");  // the name is swapped while the parts are read, then restored
        wordsTaken(us_tokentowords(t.token(0)));
        EXPECT_STREQ(item_feat_string(t.token(0), "name"), "10-20");
    }
}

TEST(TokenToWords, CallerSuppliedFeatures) {
    Tokenized t("IBM rocks");
    // A token that brings its own phones stays one word with its name unchanged; it is neither
    // spelt nor put in small letters.
    item_set_string(t.token(0), "phones", "ay b iy eh m");
    EXPECT_EQ(wordsTaken(us_tokentowords(t.token(0))), "IBM");
    // A token marked as a comment yields no words at all.
    item_set_string(t.token(1), "ssml_comment", "1");
    EXPECT_EQ(wordsTaken(us_tokentowords(t.token(1))), "");
    Tokenized a("W3C now");
    item_set_string(a.token(0), "ssml_alias", "consortium");
    // The alias replaces the words whatever name is passed; here the name "W3" isn't even the
    // token's own.
    EXPECT_EQ(wordsTaken(us_expand_token(a.token(0), "W3")), "consortium");
}

TEST(TokenToWords, LongTokensStayLinear) {
    // Letters are spelt, digits read one by one; both in one pass over the token.
    const std::string letters(100000, 'q');
    Tokenized t(letters);
    cst_val* w = us_tokentowords(t.token(0));
    // One word per letter, since a string of q alone is not sayable.
    EXPECT_EQ(val_length(w), 100000);
    // The list is measured and not handed to wordsTaken, so the test deletes it itself.
    delete_val(w);
    // Far beyond the twelve digits that en_exp_number can group, so one word per digit is
    // expected.
    const std::string digits(10000, '7');
    Tokenized d(digits);
    w = us_tokentowords(d.token(0));
    EXPECT_EQ(val_length(w), 10000);
    delete_val(w);
}

}  // namespace
