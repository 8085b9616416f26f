// Speed of the English analysis core.
// Goals (one core of the shared build machine): the label writer's paths (48 here) at over 20,000
// phones/s, so that a phone's label costs far less than a millisecond of its synthesis; lexicon lookups
// at over 300,000 words/s; lexical insertion of whole utterances at over 50,000 words/s.
// Measured when written: about 49,000 phones/s, 700,000 lookups/s and 120,000 words/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "front-english/cst_ffunctions.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_phoneset.h"
#include "front-english/cst_regex.h"
#include "writers/english_lexicon_writer.h"

namespace {

namespace en = tts::tools::english;

// A synthetic lexicon of `n` words over a few syllables, encoded with chosen code tables.
cst_lexicon* makeLexicon(int n, std::vector<std::string>& words) {
    const char* const onsets[] = {"b", "k", "d", "s", "t", "m", "p", "r"};
    const char* const nuclei[] = {"ae1", "ih0", "ow1", "er0", "aa1", "iy0"};
    const char* const letters[] = {"ba", "ki", "do", "ser", "ta", "mi"};
    std::vector<en::LexEntry> entries;
    for (int i = 0; i < n; ++i) {
        en::LexEntry e;
        // Reads i as base-6 digits, lowest first, one syllable per digit. For i = 7 the digits are
        // 1, 1, 0: the letters are "kikiba" and the phones r ih0 d ih0 d ae1.
        for (int k = i, s = 0; s < 3; ++s, k /= 6) {
            e.word += letters[k % 6];
            e.phones.push_back(onsets[(k + s) % 8]);
            e.phones.push_back(nuclei[k % 6]);
        }
        e.word += std::to_string(i % 10 == 0 ? 0 : 1);  // keeps words distinct and sortable
        // Overwrites the digit just appended with a letter, so words hold only a to z. For i = 7
        // it is 'h'.
        e.word.back() = static_cast<char>('a' + i % 26);
        // These two groups carry the fourth and fifth base-6 digits of i; with the three syllables
        // they keep words distinct for i below 7,776 (6 to the fifth), which covers the 5,000 that
        // Setup asks for. Word 7 ends up as "kikibahbaba".
        e.word += letters[(i / 216) % 6];
        e.word += letters[(i / 1296) % 6];
        words.push_back(e.word);
        entries.push_back(e);
    }
    std::vector<std::string> table;
    // The phone table has no stored length here; a null entry ends it.
    for (int i = 0; cmu_lex_phone_table[i]; ++i) table.push_back(cmu_lex_phone_table[i]);
    en::EncodedLexicon enc;
    // The codes are chosen from the same entries and table that are then encoded, so changing
    // either means choosing the codes again.
    encodeLexicon(entries, table, en::choosePhoneCodes(entries, table), en::chooseKeyCodes(entries), enc, nullptr);
    const std::vector<char> bytes = en::writeLexiconContainer(enc, en::LtsRulesData{}, false);
    return cmulex_init_frombuf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Each path is walked from one Segment item: p and n step to the neighbours, parent and daughtern
// move up and down, and R: switches to the same item in another relation.
// "R:SylStructure.parent.R:Syllable.p.stress" goes from a phone to its syllable, then to the
// syllable before, and reads its stress. The last part may name a stored feature or a registered
// function that computes the value.
const char* const kLabelPaths[] = {
    "p.p.name", "p.name", "name", "n.name", "n.n.name", "R:SylStructure.pos_in_syl",
    "R:SylStructure.parent.R:Syllable.syl_numphones", "R:SylStructure.parent.R:Syllable.p.stress",
    "R:SylStructure.parent.R:Syllable.p.accented", "R:SylStructure.parent.R:Syllable.p.syl_numphones",
    "R:SylStructure.parent.R:Syllable.stress", "R:SylStructure.parent.R:Syllable.accented",
    "R:SylStructure.parent.R:Syllable.pos_in_word", "R:SylStructure.parent.parent.R:Word.word_numsyls",
    "R:SylStructure.parent.R:Syllable.syl_in", "R:SylStructure.parent.R:Syllable.syl_out",
    "R:SylStructure.parent.R:Syllable.ssyl_in", "R:SylStructure.parent.R:Syllable.ssyl_out",
    "R:SylStructure.parent.R:Syllable.asyl_in", "R:SylStructure.parent.R:Syllable.asyl_out",
    "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_stress",
    "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_stress",
    "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_accent",
    "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_accent", "R:SylStructure.parent.R:Syllable.n.stress",
    "R:SylStructure.parent.R:Syllable.n.accented", "R:SylStructure.parent.R:Syllable.n.syl_numphones",
    "R:SylStructure.parent.parent.R:Word.p.gpos", "R:SylStructure.parent.parent.R:Word.p.word_numsyls",
    "R:SylStructure.parent.parent.R:Word.gpos", "R:SylStructure.parent.parent.R:Word.pos_in_phrase",
    "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase",
    "R:SylStructure.parent.parent.R:Word.content_words_in", "R:SylStructure.parent.parent.R:Word.content_words_out",
    "R:SylStructure.parent.parent.R:Word.lisp_distance_to_p_content",
    "R:SylStructure.parent.parent.R:Word.lisp_distance_to_n_content", "R:SylStructure.parent.parent.R:Word.n.gpos",
    "R:SylStructure.parent.parent.R:Word.n.word_numsyls",
    "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_syls_in_phrase",
    "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_words_in_phrase",
    "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase",
    "R:SylStructure.parent.R:Syllable.sub_phrases", "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases",
    "R:SylStructure.parent.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern.endtone",
    "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_syls_in_phrase",
    "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_words_in_phrase",
    "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls",
    "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_words",
};

struct Setup {
    std::vector<std::string> words;
    // makeLexicon fills words while this initialiser runs, so words must be declared above lex; in
    // the other order it would be written before it is constructed.
    cst_lexicon* lex = makeLexicon(5000, words);
    cst_features* voice = new_features();
    cst_features* ffuncs = new_features();
    Setup() {
        feat_set(voice, "phoneset", phoneset_val(&us_phoneset));
        feat_set(voice, "lexicon", lexicon_val(lex));
        us_ff_register(ffuncs);
    }
    ~Setup() {
        // The feature sets go before the lexicon, because voice holds a value that points to it.
        delete_features(voice);
        delete_features(ffuncs);
        delete_lexicon(lex);
    }
    // An utterance of `n` words in phrases of eight, through lexical insertion.
    cst_utterance* utterance(int n) const {
        cst_utterance* u = new_utterance();
        // Both links must be in place before lexical insertion, which finds the lexicon and phone
        // set among the utterance's features. The linked sets belong to Setup, whose static
        // lifetime outlasts the utterances of the benchmarks.
        feat_link_into(voice, u->features);
        feat_link_into(ffuncs, u->feature_functions);
        cst_relation* tokens = utt_relation_create(u, "Token");
        cst_relation* ws = utt_relation_create(u, "Word");
        cst_relation* ph = utt_relation_create(u, "Phrase");
        cst_item* phrase = nullptr;
        for (int i = 0; i < n; ++i) {
            // True at i = 0, so phrase is set before the first word is added to it. Thirty words
            // make four phrases, of 8, 8, 8 and 6.
            if (i % 8 == 0) {
                phrase = relation_append(ph, nullptr);
                item_set_string(phrase, "name", "BB");
            }
            cst_item* t = relation_append(tokens, nullptr);
            // The stride of 37 shares no factor with 5,000, so words are spread over the lexicon
            // and none repeats within 5,000 tokens. Word 1 is entry 37 and word 29 is entry 1,073;
            // each call picks the same ones.
            item_set_string(t, "name", words[static_cast<size_t>(i * 37) % words.size()].c_str());
            cst_item* tw = item_add_daughter(t, nullptr);
            item_set_string(tw, "name", item_feat_string(t, "name"));
            // Appending tw to the Word relation makes an item that shares its contents, so the
            // name set on the token's daughter is also the word's name. The same word then becomes
            // a daughter of the phrase.
            item_add_daughter(phrase, relation_append(ws, tw));
        }
        // Needs the names and phrases set above; it adds the syllables and segments that the label
        // paths walk.
        default_lexical_insertion(u);
        return u;
    }
};

const Setup& setup() {
    // Built on first use and shared by the benchmarks that need a lexicon, so its 5,000 words are
    // encoded once per process.
    static const Setup s;
    return s;
}

void BM_LabelPathsPerPhone(benchmark::State& state) {
    // Built once, outside the loop, so that only the path walks are timed.
    cst_utterance_holder u(setup().utterance(30));
    int64_t phones = 0;
    for (auto _ : state) {
        // Counts a phone for each segment after all 48 paths have been evaluated on it, so the
        // rate is for whole labels and not for single paths.
        for (cst_item* s = relation_head(utt_relation(u.get(), "Segment")); s; s = item_next(s), ++phones)
            for (const char* p : kLabelPaths) benchmark::DoNotOptimize(ffeature(s, p));
    }
    state.SetItemsProcessed(phones);
    state.SetLabel("phones");
}
BENCHMARK(BM_LabelPathsPerPhone);

void BM_LexicalInsertion(benchmark::State& state) {
    int64_t words = 0;
    for (auto _ : state) {
        // The holder goes out of scope within the iteration, so each pass frees its utterance
        // before the next one is built.
        cst_utterance_holder u(setup().utterance(30));
        words += 30;
    }
    state.SetItemsProcessed(words);
    state.SetLabel("words (utterance built and freed)");
}
BENCHMARK(BM_LexicalInsertion);

void BM_LexiconLookup(benchmark::State& state) {
    // Taking the reference before the loop keeps the building of the lexicon out of the timing.
    const Setup& s = setup();
    size_t i = 0;
    for (auto _ : state) {
        // Cycles through the words the lexicon was made from, so the rate describes lookups of
        // known words and says nothing about unknown ones.
        cst_val* v = lex_lookup(s.lex, s.words[i++ % s.words.size()].c_str(), nullptr, nullptr);
        benchmark::DoNotOptimize(v);
        // The result belongs to the caller. Deleting it here keeps memory level over many
        // iterations, and its cost is part of the measured time.
        delete_val(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LexiconLookup);

void BM_RegexDouble(benchmark::State& state) {
    // Tokens of different shapes, among them a plain word, are taken in turn, so the rate is an
    // average over the six and not the cost of one pattern.
    const char* const tokens[] = {"3.14159", "-2", "1.5e-3", "hello", "12,345", "1999"};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cst_regex_match(cst_rx_double, tokens[i++ % 6]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegexDouble);

}  // namespace
