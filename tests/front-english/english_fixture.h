// Test fixtures for the English front end: small lexicons and letter-to-sound trees made by the
// writers, and hand-built utterances taken through lexical insertion.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-english/cst_ffunctions.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_phoneset.h"
#include "writers/english_lexicon_writer.h"

namespace english_test {

namespace en = tts::tools::english;

// Runs f and returns the message of the analysis error it raised ("" when none).
template <class F>
std::string errorOf(F&& f) {
    // The capture keeps the error's printout away from the test log. It has to be closed on both
    // paths, so f may raise nothing but cst_fatal_error.
    testing::internal::CaptureStderr();
    std::string msg;
    try {
        f();
    } catch (const cst_fatal_error& e) {
        msg = e.message;
    }
    testing::internal::GetCapturedStderr();
    return msg;
}

// Keeps the order of the compiled-in table, because encoded entries name a phone by its index
// there. The table ends with a null pointer.
inline std::vector<std::string> lexPhoneTable() {
    std::vector<std::string> t;
    for (int i = 0; cmu_lex_phone_table[i]; ++i) t.push_back(cmu_lex_phone_table[i]);
    return t;
}

// The character is the part of speech, '0' when the word has one reading. "a" and "record" appear
// twice under different marks, which lets tests check that the lookup picks by part of speech.
inline std::vector<en::LexEntry> testEntries() {
    return {
        {"the", '0', {"dh", "ax0"}},
        {"cat", '0', {"k", "ae1", "t"}},
        {"sat", '0', {"s", "ae1", "t"}},
        {"on", '0', {"aa1", "n"}},
        {"mat", '0', {"m", "ae1", "t"}},
        {"a", 'd', {"ax0"}},
        {"a", 'n', {"ey1"}},
        {"extra", '0', {"eh1", "k", "s", "t", "r", "ax0"}},
        {"winter", '0', {"w", "ih1", "n", "t", "er0"}},
        {"audio", '0', {"aa1", "d", "iy0", "ow1"}},
        {"record", 'n', {"r", "eh1", "k", "er0", "d"}},
        {"record", 'v', {"r", "ih0", "k", "ao1", "r", "d"}},
        {"sing", '0', {"s", "ih1", "ng"}},
        {"singer", '0', {"s", "ih1", "ng", "er0"}},
        {"apple", '0', {"ae1", "p", "ah0", "l"}},
        {"dogs", '0', {"d", "aa1", "g", "z"}},
        {"bus", '0', {"b", "ah1", "s"}},
        {"cap", '0', {"k", "ae1", "p"}},
        {"dog", '0', {"d", "aa1", "g"}},
        {"cliff", '0', {"k", "l", "ih1", "f"}},
        {"it", '0', {"ih1", "t"}},
        {"he", '0', {"hh", "iy1"}},
        {"play", '0', {"p", "l", "ey1"}},
        {"zebra", '0', {"z", "iy1", "b", "r", "ax0"}},
        {"string", '0', {"s", "t", "r", "ih1", "ng"}},
        {"'ll", '0', {"l"}},
        {"'ve", '0', {"v"}},
    };
}

// A letter tree: "b" b, "o" aa1, "x" k-s, "m" m, "k" k, "a" ey1, "e" eh1 except before the boundary,
// where it is silent; every other letter silent. `boundary` is the boundary symbol's byte.
inline en::LtsRulesData testLts(bool tagged) {
    en::LtsRulesData r;
    r.phones = {"epsilon", "b", "aa1", "k-s", "m", "k", "ey1", "eh1"};
    // The boundary is written as the byte '#' in the plain form and as a letter number in the
    // tagged form, where "#" is entry 1 of r.letters below.
    const uint8_t boundary = tagged ? 1 : '#';
    // A node starting with 255 is a leaf, and its second number indexes r.phones. Node 7 is the
    // one question: if the letter at context position 4 is the boundary it goes to node 8 (phone
    // 0, silent), otherwise to node 9 (phone 7, eh1).
    r.nodes = {
        {255, 0, 0, 0}, {255, 1, 0, 0}, {255, 2, 0, 0}, {255, 3, 0, 0}, {255, 4, 0, 0},
        {255, 5, 0, 0}, {255, 6, 0, 0}, {4, boundary, 8, 9}, {255, 0, 0, 0}, {255, 7, 0, 0},
    };
    // Letters not set below start at node 0, whose phone is epsilon, so they produce nothing.
    r.letterIndex.assign(tagged ? 27 : 26, 0);
    r.letterIndex['b' - 'a'] = 1;
    r.letterIndex['o' - 'a'] = 2;
    r.letterIndex['x' - 'a'] = 3;
    r.letterIndex['m' - 'a'] = 4;
    r.letterIndex['k' - 'a'] = 5;
    r.letterIndex['a' - 'a'] = 6;
    r.letterIndex['e' - 'a'] = 7;
    if (tagged) {
        // The order fixes the letter numbers: three symbols take 0 to 2, "a" to "z" take 3 to 28,
        // and the accented letter follows as 29. A letter's slot in letterIndex is its number
        // minus 3, hence 26 for the last.
        r.letters = {"-", "#", "0"};
        for (char c = 'a'; c <= 'z'; ++c) r.letters.push_back(std::string(1, c));
        r.letters.push_back("\xc3\xa9");  // number 29: pronounced like "a"
        r.letterIndex[26] = 6;
    }
    return r;
}

// With codes false both code tables are empty, which encodes the same entries without the chosen
// multi-symbol codes. A failed encoding is reported, but the function still returns, so the caller
// goes on with whatever is in out.
inline en::EncodedLexicon encodeTestLexicon(bool codes = true) {
    const auto entries = testEntries();
    const auto table = lexPhoneTable();
    en::EncodedLexicon out;
    std::string error;
    const bool ok = encodeLexicon(entries, table, codes ? en::choosePhoneCodes(entries, table) : std::vector<std::string>{},
                                  codes ? en::chooseKeyCodes(entries) : std::vector<std::string>{}, out, &error);
    EXPECT_TRUE(ok) << error;
    return out;
}

// The same flag goes to the trees and to the writer; they must agree because the flag also decides
// how the boundary is numbered.
inline std::vector<char> testContainer(bool tagged) {
    return en::writeLexiconContainer(encodeTestLexicon(), testLts(tagged), tagged);
}

inline cst_lexicon* readContainer(const std::vector<char>& bytes) {
    return cmulex_init_frombuf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Reads the list without freeing it; a null list gives "".
inline std::string phonesOf(const cst_val* l) {
    std::string s;
    for (const cst_val* p = l; p; p = val_cdr(p)) s += (s.empty() ? "" : " ") + std::string(val_string(val_car(p)));
    return s;
}

// The list from lex_lookup belongs to the caller, so its phones are copied into s before it is
// deleted.
inline std::string lookup(const cst_lexicon* l, const char* word, const char* pos) {
    cst_val* v = lex_lookup(l, word, pos, nullptr);
    std::string s = phonesOf(v);
    delete_val(v);
    return s;
}

// Voice features (phone set, lexicon, feature functions) and utterances built over them: one token and
// one word per word, phrases named "BB", then lexical insertion.
class EnglishUtterance {
public:
    // The container bytes are a temporary that is gone once lex_ is initialised, so this relies on
    // the reader keeping no pointer into them.
    explicit EnglishUtterance(const std::vector<std::vector<std::string>>& phrases)
        : lex_(readContainer(testContainer(false))), voice_(new_features()), ffuncs_(new_features()) {
        feat_set(voice_, "phoneset", phoneset_val(&us_phoneset));
        feat_set(voice_, "lexicon", lexicon_val(lex_));
        us_ff_register(ffuncs_);
        u = new_utterance();
        feat_link_into(voice_, u->features);
        feat_link_into(ffuncs_, u->feature_functions);
        cst_relation* tokens = utt_relation_create(u, "Token");
        cst_relation* words = utt_relation_create(u, "Word");
        cst_relation* phrase = utt_relation_create(u, "Phrase");
        for (const auto& ph : phrases) {
            cst_item* p = relation_append(phrase, nullptr);
            item_set_string(p, "name", "BB");
            for (const std::string& w : ph) {
                cst_item* t = relation_append(tokens, nullptr);
                item_set_string(t, "name", w.c_str());
                cst_item* tw = item_add_daughter(t, nullptr);
                item_set_string(tw, "name", w.c_str());
                // Passing tw makes the Word item share the contents of the token's daughter, and
                // the phrase's daughter shares them in turn. The name is therefore set once, and
                // paths such as R:Token.parent lead from a word back to its token.
                cst_item* word = relation_append(words, tw);
                item_add_daughter(p, word);
            }
        }
        // Has to wait until the Word relation is complete, because syllables and segments are
        // built from it.
        default_lexical_insertion(u);
    }
    // The utterance goes first, as it is linked to both feature sets; the lexicon goes last, as
    // voice_ still refers to it.
    ~EnglishUtterance() {
        delete_utterance(u);
        delete_features(voice_);
        delete_features(ffuncs_);
        delete_lexicon(lex_);
    }
    // A copy would delete the same utterance, features and lexicon a second time.
    EnglishUtterance(const EnglishUtterance&) = delete;
    EnglishUtterance& operator=(const EnglishUtterance&) = delete;

    // Counts from 0 and returns null when the relation has n items or fewer.
    cst_item* item(const char* relation, int n) const {
        cst_item* i = relation_head(utt_relation(u, relation));
        for (int k = 0; k < n && i; ++k) i = item_next(i);
        return i;
    }
    // Syllables as "(k ae t)1 (..)0", word by word.
    std::string syllables() const {
        // Goes down three levels: words, their syllables, their segments. "the cat" gives "(dh
        // ax)0 (k ae t)1"; the space between groups is the same within a word and between words.
        std::string s;
        for (cst_item* w = relation_head(utt_relation(u, "SylStructure")); w; w = item_next(w)) {
            for (cst_item* syl = item_daughter(w); syl; syl = item_next(syl)) {
                s += s.empty() ? "(" : " (";
                for (cst_item* seg = item_daughter(syl); seg; seg = item_next(seg))
                    s += std::string(item_feat_string(seg, "name")) + (item_next(seg) ? " " : "");
                s += ")" + std::string(item_feat_string(syl, "stress"));
            }
        }
        return s;
    }
    // Reads the flat Segment relation, so a segment that belongs to no syllable shows up here but
    // not in syllables().
    std::string segments() const {
        std::string s;
        for (cst_item* seg = relation_head(utt_relation(u, "Segment")); seg; seg = item_next(seg))
            s += (s.empty() ? "" : " ") + std::string(item_feat_string(seg, "name"));
        return s;
    }

    cst_utterance* u;
    cst_lexicon* lex_;

private:
    cst_features* voice_;
    cst_features* ffuncs_;
};

}  // namespace english_test
