// Utterances of the English voice for the text-analysis tests: the text tokenized (with an optional
// per-byte SSML list), and helpers that show words and lists as strings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "front-english/cst_cart.h"
#include "front-english/cst_tokenization.h"
#include "front-english/cst_tokenstream.h"
#include "front-english/cst_voice.h"
#include "front-english/ssml_info.h"

namespace english_text_test {

inline cst_voice* voice() { return register_cmu_us_tovu(nullptr); }

// A list of one node per byte of text, each node's rate (and the other fields) empty.
inline SSMLInfoStruct* emptyList(size_t n) {
    SSMLInfoStruct* head = nullptr;
    for (size_t i = 0; i < n; ++i) {
        auto* node = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
        node->next = head;
        head = node;
    }
    return head;
}

inline SSMLInfoStruct* nodeAt(SSMLInfoStruct* list, int k) {
    for (; list && k > 0; --k) list = list->next;
    if (!list) throw std::out_of_range("no such node");
    return list;
}

inline void setField(char (&f)[100], const char* v) {
    const size_t n = std::min(std::strlen(v), sizeof f - 1);
    std::memcpy(f, v, n);
    f[n] = '\0';
}

class Tokenized {
public:
    explicit Tokenized(const std::string& text, SSMLInfoStruct* list = nullptr) : u(new_utterance()) {
        if (list)
            utt_set_input_text_ssml(u, text.c_str(), list);
        else
            utt_set_input_text(u, text.c_str());
        utt_init(u, voice());
        default_tokenization(u);
    }
    ~Tokenized() { delete_utterance(u); }
    Tokenized(const Tokenized&) = delete;
    Tokenized& operator=(const Tokenized&) = delete;

    cst_item* token(int n) const {
        cst_item* t = relation_head(utt_relation(u, "Token"));
        for (; t && n > 0; --n) t = item_next(t);
        return t;
    }
    int tokenCount() const {
        int n = 0;
        for (cst_item* t = token(0); t; t = item_next(t)) ++n;
        return n;
    }
    cst_utterance* u;
};

// Words of a token-to-words list, blank-separated; a word carrying "break" is followed by "*".
inline std::string wordsOf(const cst_val* list) {
    std::string s;
    for (const cst_val* p = list; p; p = val_cdr(p)) {
        const cst_val* e = val_car(p);
        if (!s.empty()) s += ' ';
        if (cst_val_consp(e)) {
            s += val_string(val_car(e));
            if (feat_present(val_features(val_car(val_cdr(e))), "break")) s += '*';
        } else {
            s += val_string(e);
        }
    }
    return s;
}

inline std::string wordsTaken(cst_val* list) {
    std::string s = wordsOf(list);
    delete_val(list);
    return s;
}

}  // namespace english_text_test

#include "english_fixture.h"

namespace english_text_test {

// Gives the English voice the small test lexicon for the length of a scope.
class TestLexicon {
public:
    TestLexicon() : lex_(english_test::readContainer(english_test::testContainer(false))) {
        old_ = val_lexicon(feat_val(voice()->features, "lexicon"));
        feat_set(voice()->features, "lexicon", lexicon_val(lex_));
    }
    ~TestLexicon() {
        feat_set(voice()->features, "lexicon", lexicon_val(old_));
        delete_lexicon(lex_);
    }
    TestLexicon(const TestLexicon&) = delete;
    TestLexicon& operator=(const TestLexicon&) = delete;

private:
    cst_lexicon* lex_;
    const cst_lexicon* old_;
};

// Gives the English voice trees without nodes for the length of a scope: words get no part of speech
// from the tagger and syllables no accent or end tone, so a test sees only what the code makes of the
// lexicon it is given.
class NoTrees {
public:
    NoTrees() {
        for (int i = 0; i < kCount; ++i) {
            old_[i] = val_cart(feat_val(voice()->features, kNames[i]));
            feat_set(voice()->features, kNames[i], cart_val(&empty_));
        }
    }
    ~NoTrees() {
        for (int i = 0; i < kCount; ++i) feat_set(voice()->features, kNames[i], cart_val(old_[i]));
    }
    NoTrees(const NoTrees&) = delete;
    NoTrees& operator=(const NoTrees&) = delete;

private:
    static constexpr int kCount = 3;
    static constexpr const char* kNames[kCount] = {"pos_tagger_cart", "int_cart_accents", "int_cart_tones"};
    static constexpr const char* kNoFeatures[1] = {nullptr};
    const cst_cart empty_ = {nullptr, kNoFeatures, 0};
    const cst_cart* old_[kCount] = {};
};

inline std::string relationNames(const cst_utterance* u, const char* rel) {
    std::string s;
    for (cst_item* i = relation_head(utt_relation(u, rel)); i; i = item_next(i))
        s += (s.empty() ? "" : " ") + std::string(item_feat_string(i, "name"));
    return s;
}

}  // namespace english_text_test
