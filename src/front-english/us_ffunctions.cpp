// Label feature functions: guessed part of speech, token classes, content-word counts, distances to
// stressed and accented syllables and content words, phrase and utterance sizes.
#include <cstring>

#include "front-english/cst_ffunctions.h"
#include "front-english/cst_regex.h"
#include "front-english/cst_string.h"

namespace {

// The label is held by value because f_gpos returns its address, so the lists must live in static
// storage. The words array has no length and ends at a null entry.
struct GposList {
    cst_val label;
    const char* const* words;
};

const char* const kIn[] = {"of", "for", "in", "on", "that", "with", "by", "at", "from", "as", "if", "that",
                           "against", "about", "before", "because", "under", "after", "over", "into", "while",
                           "without", "through", "new", "between", "among", "until", "per", "up", "down", nullptr};
const char* const kTo[] = {"to", nullptr};
const char* const kDet[] = {"the", "a", "an", "no", "some", "this", "each", "another", "those", "every", "all",
                            "any", "these", "both", "neither", "no", "many", nullptr};
const char* const kMd[] = {"will", "may", "would", "can", "could", "should", "must", "ought", "might", nullptr};
const char* const kCc[] = {"and", "but", "or", "plus", "yet", "nor", nullptr};
const char* const kWp[] = {"who", "what", "where", "how", "when", nullptr};
const char* const kPps[] = {"her", "his", "their", "its", "our", "mine", nullptr};
const char* const kAux[] = {"is", "am", "are", "was", "were", "has", "have", "had", "be", nullptr};
const char* const kPunc[] = {".", ",", ":", ";", "\"", "'", "(", "?", ")", "!", nullptr};

// No word stands in two of these lists, so their order does not affect the result today. If a word
// were added to a second list, the earlier row here would win, since f_gpos stops at its first
// match.
constexpr GposList kGpos[] = {
    {cst_const_string("in"), kIn},   {cst_const_string("to"), kTo},   {cst_const_string("det"), kDet},
    {cst_const_string("md"), kMd},   {cst_const_string("cc"), kCc},   {cst_const_string("wp"), kWp},
    {cst_const_string("pps"), kPps}, {cst_const_string("aux"), kAux}, {cst_const_string("punc"), kPunc},
};
constexpr cst_val kContent = cst_const_string("content");

constexpr cst_val kNumeric = cst_const_string("numeric");
constexpr cst_val kNumber = cst_const_string("number");
constexpr cst_val kMonth = cst_const_string("month");
constexpr cst_val kDay = cst_const_string("day");
constexpr cst_val kA = cst_const_string("a");
constexpr cst_val kFlight = cst_const_string("flight");
constexpr cst_val kToClass = cst_const_string("to");
constexpr cst_val kOther = cst_const_string("_other_");

const char* const kMonths[] = {"jan", "january", "feb", "february", "mar", "march", "apr", "april", "may",
                               "jun", "june", "jul", "july", "aug", "august", "sep", "sept", "september",
                               "oct", "october", "nov", "november", "dec", "december", nullptr};
const char* const kDays[] = {"sun", "sunday", "mon", "monday", "tue", "tues", "tuesday", "wed", "wednesday",
                             "thu", "thurs", "thursday", "fri", "friday", "sat", "saturday", nullptr};

// From a syllable this goes up to its word, across to the Phrase relation, up to the phrase, then
// down to the first word and that word's first syllable. The next path mirrors it with the last
// daughter at both levels.
const char kFirstSylOfPhrase[] = "R:SylStructure.parent.R:Phrase.parent.daughter.R:SylStructure.daughter";
const char kLastSylOfPhrase[] = "R:SylStructure.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern";
const char kFirstWordOfPhrase[] = "R:SylStructure.R:Phrase.parent.daughter1";
const char kLastWordOfPhrase[] = "R:SylStructure.R:Phrase.parent.daughtern";

// Reads gpos by its registered name, so the word distances and content-word counts need
// us_ff_register to have run first.
bool isContent(const cst_item* w) { return std::strcmp(val_string(ffeature_name(w, "gpos")), "content") == 0; }
bool isStressed(const cst_item* s) { return std::strcmp(val_string(ffeature_name(s, "stress")), "1") == 0; }
bool isAccented(const cst_item* s) { return val_int(accented(s)) != 0; }

// The match is case-sensitive and compares first characters before paying for strcmp. An empty
// name matches no list and so counts as content, as does any unlisted word.
const cst_val* f_gpos(const cst_item* p) {
    const char* name = item_feat_string(p, "name");
    for (const GposList& list : kGpos)
        for (const char* const* w = list.words; *w; ++w)
            if ((*w)[0] == name[0] && std::strcmp(*w, name) == 0) return &list.label;
    return &kContent;
}

// Counts every character of the name, not just digits: "1999" gives 4, and "1,999" would give 5.
const cst_val* f_num_digits(const cst_item* p) {
    return val_int_n(static_cast<int>(std::strlen(item_feat_string(p, "name"))));
}

// Tells whether the number could be a day of a month: 31 gives "1", while 0 and 32 give "0". The
// result is a string value because the number tree compares this feature with the string "0".
const cst_val* f_month_range(const cst_item* p) {
    const int n = val_int(item_feat(p, "name"));
    return val_string_n(n >= 1 && n <= 31 ? 1 : 0);
}

// Works on a lower-cased copy, so "May" and "MAY" both give month. The holder owns that copy until
// return, and the results are static constants that do not point into it. Context plays no part
// here: "may" is a month even where it is a verb.
const cst_val* f_token_pos_guess(const cst_item* p) {
    cst_block_holder lower(cst_downcase(item_feat_string(p, "name")));
    const char* s = lower.get();
    // The digits test comes before the general number test, so a string that fits both is classed
    // as numeric, the class the number tree looks for in neighbours.
    if (cst_regex_match(cst_rx_digits, s)) return &kNumeric;
    if (cst_regex_match(cst_rx_double, s)) return &kNumber;
    if (cst_member_string(s, kMonths)) return &kMonth;
    if (cst_member_string(s, kDays)) return &kDay;
    if (std::strcmp(s, "a") == 0) return &kA;
    if (std::strcmp(s, "flight") == 0) return &kFlight;
    if (std::strcmp(s, "to") == 0) return &kToClass;
    return &kOther;
}

// Distance from a syllable to the nearest stressed (accented) one towards the phrase bound, bound
// included; 0 when there is none.
const cst_val* sylDistance(const cst_item* p, bool backward, bool (*marked)(const cst_item*)) {
    const cst_item* s = item_as(p, "Syllable");
    // The bound stays a SylStructure item while s and q are Syllable items, so use it only for
    // item_equal and step along q, which can cross word boundaries.
    const cst_item* b = path_to_item(s, backward ? kFirstSylOfPhrase : kLastSylOfPhrase);
    // A syllable already at the bound has nothing further to search, and its own mark is not
    // considered.
    if (item_equal(s, b)) return val_string_n(0);
    const cst_item* q = backward ? item_prev(s) : item_next(s);
    // The adjacent syllable is at distance 1. Looking back from the fourth syllable of a phrase, a
    // mark on the second gives 2: the third is tried at k = 1, then the second at k = 2.
    int k = 1;
    while (q && !item_equal(q, b)) {
        if (marked(q)) return val_string_n(k);
        ++k;
        q = backward ? item_prev(q) : item_next(q);
    }
    if (!q) return val_string_n(0);
    // The loop stops on the bound without testing it, so its mark is checked here with k already
    // holding its distance.
    return val_string_n(marked(q) ? k : 0);
}

// Like sylDistance, but over words and with content words as the marks. If the next word is a
// function word and the one after it is a content word, count is 1 when the second is tested and
// the result is 2.
const cst_val* wordDistance(const cst_item* p, bool backward) {
    const cst_item* w = item_as(p, "Word");
    const cst_item* b = item_as(path_to_item(w, backward ? kFirstWordOfPhrase : kLastWordOfPhrase), "Word");
    if (item_equal(w, b)) return val_string_n(0);
    const cst_item* q = backward ? item_prev(w) : item_next(w);
    if (!q) return val_string_n(0);
    int count = 0;
    while (true) {
        if (isContent(q)) return val_string_n(count + 1);
        ++count;
        // This comes after the content test, so a content word at the bound still counts, while a
        // function word there ends the search with 0.
        if (item_equal(q, b)) return val_string_n(0);
        q = backward ? item_prev(q) : item_next(q);
        // Running off the word list before meeting the bound gives the number of words passed,
        // unlike sylDistance, which gives 0 in that case.
        if (!q) return val_string_n(count);
    }
}

const cst_val* f_p_stress(const cst_item* p) { return sylDistance(p, true, isStressed); }
const cst_val* f_n_stress(const cst_item* p) { return sylDistance(p, false, isStressed); }
const cst_val* f_p_accent(const cst_item* p) { return sylDistance(p, true, isAccented); }
const cst_val* f_n_accent(const cst_item* p) { return sylDistance(p, false, isAccented); }
const cst_val* f_p_content(const cst_item* p) { return wordDistance(p, true); }
const cst_val* f_n_content(const cst_item* p) { return wordDistance(p, false); }

// Counts the daughters from first to last and stops at 19, so a phrase of 25 words gives 19. A
// phrase without daughters gives 1, and f_total_words adds up these same values.
const cst_val* f_num_words_in_phrase(const cst_item* p) {
    const cst_item* f = item_daughter(p);
    const cst_item* l = item_last_daughter(p);
    if (!f) return val_string_n(1);
    int count = 1;
    for (const cst_item* q = f; q;) {
        if (item_equal(q, l) || count == 19) break;
        ++count;
        q = item_next(q);
    }
    return val_string_n(count);
}

// Sum of a per-item count over a sibling run from f towards l: once the sum reaches 19 one more item is
// added and the walk ends.
int cappedSum(const cst_item* f, const cst_item* l, const char* feature) {
    int sum = 0;
    const cst_item* q = f;
    while (q && !item_equal(q, l) && sum < 19) {
        sum += val_int(ffeature_name(q, feature));
        q = item_next(q);
    }
    // Serves both ways out of the loop: it adds the last item, which the loop leaves out, or the
    // one extra item after the cap is reached.
    if (q) sum += val_int(ffeature_name(q, feature));
    return sum;
}

const cst_val* f_num_syls_in_phrase(const cst_item* p) {
    return val_string_n(cappedSum(item_daughter(p), item_last_daughter(p), "word_numsyls"));
}

const cst_item* lastSibling(const cst_item* p) {
    while (item_next(p)) p = item_next(p);
    return p;
}

// Counts p and its siblings from the first one, whichever of them p is, and stops at 19.
const cst_val* f_total_phrases(const cst_item* p) {
    const cst_item* f = item_first(p);
    const cst_item* l = p ? lastSibling(p) : nullptr;
    int count = 1;
    for (const cst_item* q = f;;) {
        if (item_equal(q, l) || count == 19) break;
        ++count;
        q = item_next(q);
        if (!q) break;
    }
    return val_string_n(count);
}

const cst_val* f_total_words(const cst_item* p) {
    return val_string_n(cappedSum(item_first(p), p ? lastSibling(p) : nullptr, "lisp_num_words_in_phrase"));
}

const cst_val* f_total_syls(const cst_item* p) {
    return val_string_n(cappedSum(item_first(p), p ? lastSibling(p) : nullptr, "lisp_num_syls_in_phrase"));
}

}  // namespace

// Counts the content words from the start of the phrase up to, but not including, the word itself.
// In "the cat sat on mats", "sat" gets 1, for "cat"; content_words_out, walking back from the
// phrase end, also gives 1, for "mats".
const cst_val* content_words_in(const cst_item* p) {
    const cst_item* w = item_as(p, "Word");
    int count = 0;
    for (const cst_item* q = item_as(path_to_item(w, kFirstWordOfPhrase), "Word"); q && !item_equal(q, w);
         q = item_next(q))
        if (isContent(q)) ++count;
    return val_string_n(count);
}

const cst_val* content_words_out(const cst_item* p) {
    const cst_item* w = item_as(p, "Word");
    int count = 0;
    for (const cst_item* q = item_as(path_to_item(w, kLastWordOfPhrase), "Word"); q && !item_equal(q, w);
         q = item_prev(q))
        if (isContent(q)) ++count;
    return val_string_n(count);
}

// Starts two levels below the word in SylStructure. Neither half counts the word itself, so for
// "sat" in the example above the sum is 2 although the phrase has three content words.
const cst_val* cg_content_words_in_phrase(const cst_item* p) {
    const float in = ffeature_float(p, "R:SylStructure.parent.parent.R:Word.content_words_in");
    const float out = ffeature_float(p, "R:SylStructure.parent.parent.R:Word.content_words_out");
    // This value is newly made, unlike the static labels returned above, and the const pointer
    // gives the caller nothing to free, so it is handed to the utterance to keep.
    return utt_keep_value(item_utt(p), float_val(in + out));
}

// Includes the item itself: the last item gives 1 and null gives 0.
int item_after_length(const cst_item* item) {
    int n = 0;
    for (; item; item = item_next(item)) ++n;
    return n;
}

cst_item* item_first(const cst_item* item) {
    if (!item) return nullptr;
    while (item_prev(item)) item = item_prev(item);
    return const_cast<cst_item*>(item);
}

// Some of these names are also looked up as strings inside this file, such as gpos,
// content_words_in and lisp_num_words_in_phrase, and the number tree names three more. A rename
// must be made in both places, as the compiler will not catch a mismatch.
void us_ff_register(cst_features* list) {
    basic_ff_register(list);
    ff_register(list, "gpos", f_gpos);
    ff_register(list, "num_digits", f_num_digits);
    ff_register(list, "month_range", f_month_range);
    ff_register(list, "token_pos_guess", f_token_pos_guess);
    ff_register(list, "content_words_in", content_words_in);
    ff_register(list, "content_words_out", content_words_out);
    ff_register(list, "lisp_cg_content_words_in_phrase", cg_content_words_in_phrase);
    ff_register(list, "lisp_distance_to_p_stress", f_p_stress);
    ff_register(list, "lisp_distance_to_n_stress", f_n_stress);
    ff_register(list, "lisp_distance_to_p_accent", f_p_accent);
    ff_register(list, "lisp_distance_to_n_accent", f_n_accent);
    ff_register(list, "lisp_distance_to_p_content", f_p_content);
    ff_register(list, "lisp_distance_to_n_content", f_n_content);
    ff_register(list, "lisp_num_syls_in_phrase", f_num_syls_in_phrase);
    ff_register(list, "lisp_num_words_in_phrase", f_num_words_in_phrase);
    ff_register(list, "lisp_total_syls", f_total_syls);
    ff_register(list, "lisp_total_words", f_total_words);
    ff_register(list, "lisp_total_phrases", f_total_phrases);
    // Built last, so that the index covers every feature added above.
    feat_build_index(list);
}
