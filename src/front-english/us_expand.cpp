/*
 * Turns a text token into the words to be spoken. us_textanalysis installs us_tokentowords as the
 * default token function, which passes the token's name to us_expand_token; that collects words
 * through expand and converts them to a value list. expand is a chain of numbered rules in which
 * the first one to apply decides, and many rules cut the string and send the parts through the
 * chain again. Rules also look at neighbouring tokens and may rewrite this token's "punc", "nsw"
 * or, for a while, "name", so the order of rules and of tokens affects the result.
 */
#include "front-english/us_expand.h"

#include <cstring>
#include <string>
#include <vector>

#include "front-english/cst_ffeature.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_regex.h"
#include "front-english/cst_string.h"
#include "front-english/cst_tokenization.h"
#include "front-english/us_numbers.h"

namespace {

// One output word; brk asks for a break after it and becomes a "break" feature in us_expand_token.
struct Word {
    std::string name;
    bool brk = false;
};
using Out = std::vector<Word>;

// Previous words that make "read" and "lead" present tense in rule 19. They are compared without
// lowercasing, so "To" at the start of a sentence doesn't count.
const char* const kPresentTriggers[] = {"to",    "can",   "can't", "cannot", "cant", "could",
                                        "couldn't", "couldnt", "will", "shall", nullptr};
// Endings that rule 29 splits off as words of their own. Each starts at the apostrophe, because
// the rule cuts there.
const char* const kContractions[] = {"'s", "'ll", "'ve", "'d", nullptr};
const char* const kRoyal[] = {"louis", "henry", "charles", "philip", "george", "edward", "pius", "william", "richard",
                              "ptolemy", "john", "paul", "peter", "nicholas", "frederick", "james", "alfonso", "ivan",
                              "napolean", "leo", "gregory", "catherine", "alexandria", "pierre", "elizabeth", "mary",
                              nullptr};
const char* const kTitles[] = {"king",    "queen",   "pope",   "duke",  "tsar",     "emperor", "shah",  "ceasar",
                               "duchess", "tsarina", "empress", "baron", "baroness", "sultan", "count", "countess",
                               nullptr};
// After one of these words a Roman numeral is read as a plain number, so "Chapter IV" ends in
// "four".
const char* const kDivisions[] = {"section", "chapter", "part", "phrase", "verse", "scene", "act",
                                  "book",    "volume",  "chap", "war",    "apollo", "trek", "fortran", nullptr};

struct Unit {
    const char* abbrev;
    const char* word;
};
const Unit kUnits[] = {
    {"LB", "pounds"},      {"LBS", "pounds"},     {"lb", "pounds"},     {"lbs", "pounds"},     {"ft", "feet"},
    {"FT", "feet"},        {"kg", "kilograms"},   {"km", "kilometers"}, {"cm", "centimeters"}, {"mm", "millimeters"},
    {"ml", "milliliters"}, {"oz", "ounces"},      {"hz", "hertz"},      {"Hz", "hertz"},       {"HZ", "hertz"},
    {"KHz", "kilohertz"},  {"MHz", "megahertz"},  {"GHz", "gigahertz"}, {"KB", "kilobytes"},   {"GB", "gigabytes"},
    {"MB", "megabytes"},   {"TB", "terabytes"},
};

// An ambiguous abbreviation is also an ordinary word, name or other short form, so stateRow
// accepts it only in a fitting context.
struct State {
    const char* abbrev;
    bool ambiguous;
    const char* words;  // one or two words, blank-separated
};
// Matching is exact, so each spelling needs its own row, and the case can change the answer: "IA"
// is taken anywhere, while "Ia" needs context.
const State kStates[] = {
    {"AL", true, "alabama"},       {"Al", true, "alabama"},        {"Ala", false, "alabama"},
    {"AK", false, "alaska"},       {"Ak", false, "alaska"},        {"AZ", false, "arizona"},
    {"Az", false, "arizona"},      {"CA", false, "california"},    {"Ca", false, "california"},
    {"Cal", true, "california"},   {"Calif", false, "california"}, {"CO", true, "colorado"},
    {"Co", true, "colorado"},      {"Colo", false, "colorado"},    {"DC", false, "d c"},
    {"DE", false, "delaware"},     {"De", true, "delaware"},       {"Del", true, "delaware"},
    {"FL", false, "florida"},      {"Fl", true, "florida"},        {"Fla", false, "florida"},
    {"GA", false, "georgia"},      {"Ga", false, "georgia"},       {"HI", false, "hawaii"},
    {"Hi", true, "hawaii"},        {"IA", false, "iowa"},          {"Ia", true, "iowa"},
    {"Ind", true, "indiana"},      {"ID", true, "idaho"},          {"IL", true, "illinois"},
    {"Il", true, "illinois"},      {"ILL", true, "illinois"},      {"KS", false, "kansas"},
    {"Ks", false, "kansas"},       {"Kans", false, "kansas"},      {"KY", true, "kentucky"},
    {"Ky", true, "kentucky"},      {"LA", true, "louisiana"},      {"La", true, "louisiana"},
    {"Lou", true, "louisiana"},    {"Lous", true, "louisiana"},    {"MA", true, "massachusetts"},
    {"Mass", true, "massachusetts"}, {"Ma", true, "massachusetts"}, {"MD", true, "maryland"},
    {"Md", true, "maryland"},      {"ME", true, "maine"},          {"Me", true, "maine"},
    {"MI", false, "michigan"},     {"Mi", true, "michigan"},       {"Mich", true, "michigan"},
    {"MN", true, "minnestota"},    {"Minn", true, "minnestota"},   {"MS", true, "mississippi"},
    {"Miss", true, "mississippi"}, {"MT", true, "montanna"},       {"Mt", true, "montanna"},
    {"MO", true, "missouri"},      {"Mo", true, "missouri"},       {"NC", true, "north carolina"},
    {"ND", true, "north dakota"},  {"NE", true, "nebraska"},       {"Ne", true, "nebraska"},
    {"Neb", true, "nebraska"},     {"NH", true, "new hampshire"},  {"NV", false, "nevada"},
    {"Nev", false, "nevada"},      {"NY", false, "new york"},      {"OH", true, "ohio"},
    {"OK", true, "oklahoma"},      {"Okla", false, "oklahoma"},    {"OR", true, "oregon"},
    {"Or", true, "oregon"},        {"Ore", true, "oregon"},        {"PA", true, "pennsylvania"},
    {"Pa", true, "pennsylvania"},  {"Penn", true, "pennsylvania"}, {"RI", true, "rhode island"},
    {"SC", true, "south carlolina"}, {"SD", true, "south dakota"}, {"TN", true, "tennesee"},
    {"Tn", true, "tennesee"},      {"Tenn", true, "tennesee"},     {"TX", true, "texas"},
    {"Tx", true, "texas"},         {"Tex", true, "texas"},         {"UT", true, "utah"},
    {"VA", true, "virginia"},      {"WA", true, "washington"},     {"Wa", true, "washington"},
    {"Wash", true, "washington"},  {"WI", true, "wisconsin"},      {"Wi", true, "wisconsin"},
    {"WV", true, "west virginia"}, {"WY", true, "wyoming"},        {"Wy", true, "wyoming"},
    {"Wyo", false, "wyoming"},     {"PR", true, "puerto rico"},
};
static_assert(sizeof kStates / sizeof kStates[0] == 98, "state table rows");

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return isUpper(c) || isLower(c); }

bool matches(const cst_regex* rx, const char* s) { return cst_regex_match(rx, s) != 0; }
bool allDigits(const char* s) { return matches(cst_rx_digits, s); }
bool allLetters(const char* s) { return matches(cst_rx_alpha, s); }

std::string lower(const char* s) {
    std::string r(s);
    for (char& c : r)
        if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The table must end with a null pointer. The comparison is case-sensitive, so callers with
// lowercase tables lower the string first where capitals should match.
bool member(const std::string& s, const char* const* table) {
    for (; *table; ++table)
        if (s == *table) return true;
    return false;
}

const char* feat(const cst_item* t, const char* path) { return ffeature_string(t, path); }

void add(Out& out, const us_words::Words& w) {
    for (const std::string& s : w) out.push_back({s, false});
}

// Runs one of the us_words readers into a temporary list and appends the result with no breaks
// set.
template <void (*F)(std::string_view, us_words::Words&)>
void say(Out& out, std::string_view s) {
    us_words::Words w;
    F(s, w);
    add(out, w);
}

void one(Out& out, std::string s) { out.push_back({std::move(s), false}); }

// The caller passes the size of out from before it added a group. If the group added nothing, no
// word is marked, so a word of an earlier group can't receive the break by mistake.
void markLast(Out& out, size_t from) {
    if (out.size() > from) out.back().brk = true;
}

std::string without(const char* s, char c) {
    std::string r;
    for (; *s; ++s)
        if (*s != c) r += *s;
    return r;
}

// Compares two digit strings by value.
int compareDigits(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
    while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
    // Without leading zeros the longer number is the larger, and equal lengths compare correctly
    // character by character: "007" against "12" becomes "7" against "12". Working on text avoids
    // overflow for long digit strings.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool hasNext(const cst_item* t) { return item_next(t) != nullptr; }
bool hasPrev(const cst_item* t) { return item_prev(t) != nullptr; }

// Sets the token's name for the length of a scope.
class NameSwap {
public:
    // The old name is copied before the new one is set, so the destructor can restore it on each
    // way out of the scope. While it lasts, rules that compare s with the name see a part as if it
    // were the whole token.
    NameSwap(cst_item* t, const char* name) : t_(t), old_(item_feat_string(t, "name")) { item_set_string(t, "name", name); }
    ~NameSwap() { item_set_string(t_, "name", old_.c_str()); }
    NameSwap(const NameSwap&) = delete;
    NameSwap& operator=(const NameSwap&) = delete;

private:
    cst_item* t_;
    std::string old_;
};

void expand(cst_item* t, const char* s, Out& out);

void expandStr(cst_item* t, const std::string& s, Out& out) { expand(t, s.c_str(), out); }

void spell(Out& out, std::string_view s) { say<us_words::letters>(out, s); }
void digits(Out& out, std::string_view s) { say<us_words::digits>(out, s); }

// Adds the state's name if s is an abbreviation that may be read so here. Returns false when no
// row fits, and expand then goes on to the lexicon test.
bool stateRow(cst_item* t, const char* s, Out& out) {
    for (const State& row : kStates) {
        if (std::strcmp(row.abbrev, s) != 0) continue;
        bool take = !row.ambiguous;
        if (!take) {
            const char* p = feat(t, "p.name");
            const char* n = feat(t, "n.name");
            // An ambiguous form needs a capitalised word of three letters or more before it, and
            // after it a lowercase word, the end of the tokens, a full stop or a 5- or 10-digit
            // number. In "Portland OR 97201" both hold, so "OR" becomes "oregon".
            const bool prevOk = isUpper(p[0]) && std::strlen(p) >= 3 && allLetters(p);
            const size_t nlen = std::strlen(n);
            take = prevOk && (isLower(n[0]) || !hasNext(t) || std::strcmp(feat(t, "punc"), ".") == 0 ||
                              (allDigits(n) && (nlen == 5 || nlen == 10)));
        }
        if (!take) continue;
        // Two-word names go out as separate words, so "NC" gives "north" and "carolina".
        const char* sp = std::strchr(row.words, ' ');
        if (sp) {
            one(out, std::string(row.words, sp));
            one(out, sp + 1);
        } else {
            one(out, row.words);
        }
        return true;
    }
    return false;
}

// Appends the words for s, which is the whole name of t or a piece of it. Rules that must see an
// entire token compare s with the name. Each recursive call starts again at rule 1, so a new rule
// must also be right for fragments.
void expand(cst_item* t, const char* s, Out& out) {
    const char* name = item_feat_string(t, "name");
    const size_t len = std::strlen(s);

    if (item_feat_present(t, "phones")) return one(out, s);                                       // 1
    if (item_feat_present(t, "ssml_alias") && std::strcmp(s, name) != 0) {                         // 2
        const char* alias = item_feat_string(t, "ssml_alias");
        // When neighbouring tokens carry the same alias, those after the first add nothing, so the
        // alias isn't repeated for each token it covers.
        if (std::strcmp(alias, feat(t, "p.ssml_alias")) != 0) one(out, alias);
        return;
    }
    // Runs of zeros must be caught before rule 15, which would read them as a number.
    if (std::strcmp(s, "000") == 0) return add(out, {"zero", "zero", "zero"});                     // 3
    if (std::strcmp(s, "00") == 0) return add(out, {"zero", "zero"});
    if (std::strcmp(feat(t, "ssml_comment"), "1") == 0) return;                                   // 4
    // A lone "a" is left as the article only if it is the whole token, has a token after it and
    // carries no punctuation. So "a" in "a dog" passes on, while a final "A" or one cut out of a
    // longer token gives "_a".
    if ((std::strcmp(s, "a") == 0 || std::strcmp(s, "A") == 0) &&                                 // 5
        !(hasNext(t) && std::strcmp(s, name) == 0 && feat(t, "punc")[0] == '\0'))
        return one(out, "_a");
    // Empty pieces do arise, for example the left side of "-x" in rule 31. They must stop here
    // because rule 26 reads s[len - 1].
    if (len == 0) return;                                                                         // 6
    if (matches(dottedabbrevs, s)) return spell(out, without(s, '.'));                           // 7
    if (matches(cst_rx_commaint, s)) return say<us_words::real>(out, without(s, ','));            // 8
    // For "555-1234" the digits of "555" are read with a break after the last, then those of
    // "1234". This has to come before rule 31, which would read the dash as "to".
    if (matches(sevenphonenumber, s)) {                                                           // 9
        const size_t from = out.size();
        digits(out, std::string_view(s, 3));
        markLast(out, from);
        return digits(out, s + 4);
    }
    // Finds the three-digit groups of a phone number written with blanks. In "412 268 1234" the
    // first alternative matches "412" and the third matches "268"; the second covers "412
    // 268-1234". Without this, rule 15 would be free to read each group as a number.
    if (matches(threedigits, s) &&                                                                // 10
        ((!allDigits(feat(t, "p.name")) && matches(threedigits, feat(t, "n.name")) &&
          matches(fourdigits, feat(t, "n.n.name"))) ||
         matches(sevenphonenumber, feat(t, "n.name")) ||
         (!allDigits(feat(t, "p.p.name")) && matches(threedigits, feat(t, "p.name")) &&
          matches(fourdigits, feat(t, "n.name"))))) {
        digits(out, s);
        // The added comma sets the group off from the next one; punctuation already there is kept.
        if (feat(t, "punc")[0] == '\0') item_set_string(t, "punc", ",");
        return;
    }
    // The closing four digits of the same pattern: two three-digit tokens before it and no further
    // digits after it.
    if (matches(fourdigits, s) && !allDigits(feat(t, "n.name")) && matches(threedigits, feat(t, "p.name")) &&  // 11
        matches(threedigits, feat(t, "p.p.name"))) {
        digits(out, s);
        if (feat(t, "punc")[0] == '\0') item_set_string(t, "punc", ",");
        return;
    }
    // "7:00" is read as just "seven", while "7:45" adds the minutes through the id reader.
    if (matches(numbertime, s)) {                                                                 // 12
        const char* colon = std::strchr(s, ':');
        say<us_words::number>(out, std::string_view(s, static_cast<size_t>(colon - s)));
        if (std::strcmp(colon + 1, "00") != 0) say<us_words::id>(out, colon + 1);
        return;
    }
    // The hour ends at the colon or, failing that, the dot. For "7:30am" the rest is "30am": the
    // first two characters are the minutes, dropped if "00", and the next two are spelled as
    // letters.
    if (matches(numbertimexm, s)) {                                                               // 13
        const char* sep = std::strchr(s, ':');
        if (!sep) sep = std::strchr(s, '.');
        say<us_words::number>(out, std::string_view(s, static_cast<size_t>(sep - s)));
        const std::string_view rest(sep + 1);
        const std::string_view minutes = rest.substr(0, 2);
        if (minutes != "00") say<us_words::id>(out, minutes);
        // The start is capped at the length of rest because substr throws when it begins past the
        // end.
        return spell(out, rest.substr(std::min<size_t>(2, rest.size()), 2));
    }
    if (matches(digits2dash, s)) {                                                                // 14
        std::vector<std::string> groups;
        std::string cur;
        for (const char* p = s;; ++p) {
            if (*p == '-' || *p == '\0') {
                groups.push_back(cur);
                cur.clear();
                if (!*p) break;
            } else {
                cur += *p;
            }
        }
        // Two rising numbers are a range, so "10-20" is read with "to" between them. Anything else
        // is read digit by digit with a break after each group, as for "555-123-4567".
        if (groups.size() == 2 && compareDigits(groups[0], groups[1]) < 0) {
            expandStr(t, groups[0], out);
            one(out, "to");
            return expandStr(t, groups[1], out);
        }
        for (const std::string& g : groups) {
            const size_t from = out.size();
            digits(out, g);
            markLast(out, from);
        }
        return;
    }
    if (allDigits(s)) {                                                                           // 15
        // Rule 33 sets "nide" on tokens that mix kinds of character, so their digits are read as
        // an identifier without asking the tree.
        if (std::strcmp(feat(t, "nsw"), "nide") == 0) return say<us_words::id>(out, s);
        std::string cls;
        // The tree asks about the token, so when s is only a part, the token must carry the digits
        // as its name during the call. The answer is copied into cls before the swap ends.
        if (std::strcmp(s, name) != 0) {
            NameSwap swap(t, s);
            const cst_val* c = cart_interpret(t, &us_nums_cart);
            cls = c ? val_string(c) : "";
        } else {
            const cst_val* c = cart_interpret(t, &us_nums_cart);
            cls = c ? val_string(c) : "";
        }
        if (cls == "ordinal") return say<us_words::ordinal>(out, s);
        if (cls == "digits") return digits(out, s);
        if (cls == "year") return say<us_words::id>(out, s);
        // Also reached when the tree gives no answer, which makes a plain number the default
        // reading.
        return say<us_words::number>(out, s);
    }
    // The words before decide: "Henry VIII" gives "the" and the ordinal of 8, "Part II" gives the
    // number 2, and otherwise the letters are spelled. Two tokens back is checked for titles,
    // which allows for a name in between, as in "Pope Urban II". Punctuation on the previous token
    // rules out both readings.
    if (matches(romannums, s)) {                                                                  // 16
        if (feat(t, "p.punc")[0] != '\0') return spell(out, s);
        const std::string v = std::to_string(en_exp_roman(s));
        if (member(lower(feat(t, "p.name")), kRoyal) || member(lower(feat(t, "p.p.name")), kTitles)) {
            one(out, "the");
            return say<us_words::ordinal>(out, v);
        }
        if (member(lower(feat(t, "p.name")), kDivisions)) return say<us_words::number>(out, v);
        return spell(out, s);
    }
    // "St" and "Dr" are a place at the end, before a comma, or between a capitalised or numeric
    // word and a lowercase one, as in "Main St near". They are a title between a lowercase word
    // and a capitalised one, as in "by St Paul". Where neither pattern fits, a single blank before
    // the next token selects the title.
    if (matches(drst, s)) {                                                                       // 17
        const bool saint = s[0] == 'S' || s[0] == 's';
        const char* title = saint ? "saint" : "doctor";
        const char* place = saint ? "street" : "drive";
        const char* p = feat(t, "p.name");
        const char* n = feat(t, "n.name");
        const char* word;
        if (!hasNext(t) || std::strchr(feat(t, "punc"), ',') || ((isUpper(p[0]) || isDigit(p[0])) && isLower(n[0])))
            word = place;
        else if (isLower(p[0]) && isUpper(n[0]))
            word = title;
        else
            word = std::strcmp(feat(t, "n.whitespace"), " ") == 0 ? title : place;
        one(out, word);
        // The dot belonged to the abbreviation, so it is removed and can't be taken for the end of
        // a sentence.
        if (std::strcmp(feat(t, "punc"), ".") == 0) item_set_string(t, "punc", "");
        return;
    }
    if (std::strcmp(s, "Mr") == 0 || std::strcmp(s, "Mrs") == 0) {                               // 18
        // s[2] is the terminator in "Mr" and the letter s in "Mrs".
        one(out, s[2] ? "missus" : "mister");
        item_set_string(t, "punc", "");
        return;
    }
    // The output is respelled to fix the vowel: "to read" gives "reed", and without a trigger word
    // before it "read" gives "red".
    if (std::strcmp(s, "read") == 0 || std::strcmp(s, "lead") == 0) {                            // 19
        const bool present = member(feat(t, "p.name"), kPresentTriggers);
        return one(out, s[0] == 'r' ? (present ? "reed" : "red") : (present ? "leed" : "led"));
    }
    if (std::strcmp(s, "am") == 0 || std::strcmp(s, "AM") == 0) {                                // 20
        const cst_item* prev = item_prev(t);
        const bool afterTime = prev && (matches(numbertime, item_feat_string(prev, "name")) ||
                                        allDigits(item_feat_string(prev, "name")));
        if (std::strcmp(s, name) != 0 || afterTime) return spell(out, s);
        return one(out, s);
    }
    // A single capital one blank before a capitalised word is an initial. Its dot is cleared, so
    // "J. Smith" isn't split after "J".
    if (len == 1 && isUpper(s[0]) && std::strcmp(feat(t, "n.whitespace"), " ") == 0 &&           // 21
        isUpper(feat(t, "n.name")[0])) {
        item_set_string(t, "punc", "");
        return one(out, s[0] == 'A' ? "_a" : std::string(1, static_cast<char>(s[0] - 'A' + 'a')));
    }
    if (matches(cst_rx_double, s)) return say<us_words::real>(out, s);                            // 22
    // The two-letter ending is dropped, so "21st" passes "21" to the ordinal reader.
    if (matches(ordinal_number, s)) return say<us_words::ordinal>(out, std::string_view(s, len - 2));  // 23
    // Works with rule 25 on the token before: for "$5 million" that rule says only the amount, and
    // "dollars" is added here, after "million".
    if (matches(illion, s) && matches(usmoney, feat(t, "p.name"))) {                              // 24
        one(out, s);
        return one(out, "dollars");
    }
    if (matches(usmoney, s)) {                                                                    // 25
        const char* d = s + 1;
        if (matches(illion, feat(t, "n.name"))) return say<us_words::real>(out, d);
        const char* dot = std::strchr(d, '.');
        if (!dot) {
            expand(t, d, out);
            return one(out, std::strcmp(d, "1") == 0 ? "dollar" : "dollars");
        }
        const size_t cents = std::strlen(dot + 1);
        // A fraction that is empty or has three or more digits can't be cents, so "$1.234" is read
        // as a decimal number followed by "dollars".
        if (cents == 0 || cents >= 3) {
            say<us_words::real>(out, d);
            return one(out, "dollars");
        }
        std::string dollars;
        for (const char* p = d; p < dot; ++p)
            if (*p != ',') dollars += *p;
        // For "$1.01" this gives the number 1 with "dollar", then the number 1 with "cent". A
        // fraction of "00" adds no cents.
        say<us_words::number>(out, dollars);
        one(out, dollars == "1" ? "dollar" : "dollars");
        if (std::strcmp(dot + 1, "00") != 0) {
            say<us_words::number>(out, dot + 1);
            one(out, std::strcmp(dot + 1, "01") == 0 ? "cent" : "cents");
        }
        return;
    }
    if (s[len - 1] == '%') {                                                                      // 26
        expandStr(t, std::string(s, len - 1), out);
        one(out, "per");
        return one(out, "cent");
    }
    // The final letter is cut off and returned as its own word, so "1980s" is expanded as "1980"
    // followed by "'s".
    if (matches(numess, s)) {                                                                     // 27
        expandStr(t, std::string(s, len - 1), out);
        return one(out, "'s");
    }
    // These three bytes are the UTF-8 typographic apostrophe. They are turned into the ASCII one
    // so that rule 29 recognises contractions; none remain afterwards, so this rule can't repeat.
    if (std::strstr(s, "\xE2\x80\x99")) {                                                         // 28
        std::string r;
        for (const char* p = s; *p;) {
            if (std::strncmp(p, "\xE2\x80\x99", 3) == 0) {
                r += '\'';
                p += 3;
            } else {
                r += *p++;
            }
        }
        return expandStr(t, r, out);
    }
    // Works from the last apostrophe. "John's" becomes the words for "John" plus "'s". Other
    // apostrophes are simply removed, so "don't" continues as "dont", and each pass has one fewer
    // until none is left.
    if (const char* ap = std::strrchr(s, '\'')) {                                                 // 29
        const std::string suffix = lower(ap);
        if (member(suffix, kContractions)) {
            expandStr(t, std::string(s, ap), out);
            return one(out, suffix);
        }
        if (std::strcmp(ap, "'tve") == 0) {
            // Keeping two characters from the apostrophe leaves the "'t" in place: "couldn'tve" is
            // cut into "couldn't", which is expanded again, and "'ve".
            expandStr(t, std::string(s, ap + 2), out);
            return one(out, "'ve");
        }
        return expandStr(t, std::string(s, ap) + (ap + 1), out);
    }
    // Read as a fraction when the first number is smaller: "3/4" gives the number 3, the ordinal
    // of 4 and "'s" for the plural. "10/3" is read with "slash". After a number "and" is put in
    // front, so "3 1/2" ends in "and a half".
    if (matches(digitsslashdigits, s) && std::strcmp(s, name) == 0) {                             // 30
        const char* slash = std::strchr(s, '/');
        const std::string n(s, slash), m(slash + 1);
        if (hasPrev(t) && allDigits(feat(t, "p.name"))) one(out, "and");
        if (n == "1" && m == "2") {
            one(out, "a");
            return one(out, "half");
        }
        if (compareDigits(n, m) < 0) {
            say<us_words::number>(out, n);
            say<us_words::ordinal>(out, m);
            if (compareDigits(n, "2") >= 0) one(out, "'s");
            return;
        }
        say<us_words::number>(out, n);
        one(out, "slash");
        return say<us_words::number>(out, m);
    }
    // Cuts at the first dash; further dashes are met when the right part is expanded. Between two
    // numbers the dash is read as "to". Each side is then expanded with the name swapped to it,
    // and the separate lists let the output keep the written order although the right side is done
    // first.
    if (const char* dash = std::strchr(s, '-')) {                                                 // 31
        const std::string left(s, dash), right(dash + 1);
        if (allDigits(left.c_str()) && allDigits(right.c_str())) {
            Out l, r;
            {
                NameSwap swap(t, right.c_str());
                expandStr(t, right, r);
            }
            {
                NameSwap swap(t, left.c_str());
                expandStr(t, left, l);
            }
            out.insert(out.end(), l.begin(), l.end());
            one(out, "to");
            out.insert(out.end(), r.begin(), r.end());
            return;
        }
        expandStr(t, left, out);
        return expandStr(t, right, out);
    }
    if (matches(wandm, s)) {                                                                      // 32
        size_t k = 0;
        while (k < len && (isDigit(s[k]) || s[k] == ',')) ++k;
        // For "1,500km" k stops at 5, so "1500" is read as a number and "km" is looked up as the
        // unit.
        say<us_words::number>(out, without(std::string(s, k).c_str(), ','));
        for (const Unit& u : kUnits)
            if (std::strcmp(u.abbrev, s + k) == 0) return one(out, u.word);
        return;
    }
    // Cuts where the string stops being all letters or all digits: "abc123" becomes "abc" and
    // "123". The cut falls before the last character at the latest, because a final symbol already
    // fails the test of the character before it. Both parts are therefore non-empty and shorter
    // than s, so the recursion ends.
    if (len >= 2 && !allLetters(s)) {                                                             // 33
        size_t i = 0;
        for (; i < len; ++i) {
            const char a = s[i], b = s[i + 1];
            const bool letters = isAlpha(a) && (b == '\0' || isAlpha(b));
            const bool nums = isDigit(a) && (b == '\0' || isDigit(b));
            if (!letters && !nums) break;
        }
        if (i < len) {
            // Set before the parts are expanded, as rule 15 reads it for their digits. It stays on
            // the token afterwards.
            item_set_string(t, "nsw", "nide");
            expandStr(t, std::string(s, i + 1), out);
            return expand(t, s + i + 1, out);
        }
    }
    if (stateRow(t, s, out)) return;                                                              // 34
    const cst_val* lexv = feat_val(item_utt(t) ? item_utt(t)->features : nullptr, "lexicon");     // 35
    const cst_lexicon* lex = lexv ? val_lexicon(lexv) : nullptr;
    const std::string low = lower(s);
    // Letters are spelled out only if the lowercase form isn't in the lexicon and us_aswd doesn't
    // accept the string as a word. Without an utterance or a lexicon, us_aswd alone decides.
    if (len >= 2 && allLetters(s) && !(lex && in_lex(lex, low.c_str(), nullptr)) && !us_aswd(s)) return spell(out, s);
    one(out, low);
}

}  // namespace

// Returns the words as a list that the caller owns, or null when the token says nothing. A null s
// is treated as empty text.
cst_val* us_expand_token(cst_item* token, const char* s) {
    // The name may be rewritten while parts of it are expanded: work on a copy.
    const std::string text(s ? s : "");
    Out out;
    expand(token, text.c_str(), out);
    cst_val_holder list(nullptr);
    // Built from the last word to the first, because cons_val adds at the front. The holder keeps
    // the unfinished list until it is released into the next cell.
    for (size_t i = out.size(); i-- > 0;) {
        cst_val* w = string_val(out[i].name.c_str());
        cst_val* e = w;
        // A word with a break becomes a sublist of the word and its features instead of a plain
        // string, so readers of the list must handle both forms.
        if (out[i].brk) {
            cst_features* f = new_features();
            feat_set_string(f, "break", "1");
            e = cons_val(w, cons_val(features_val(f), nullptr));
        }
        list.reset(cons_val(e, list.release()));
    }
    return list.release();
}

cst_val* us_tokentowords(cst_item* token) { return us_expand_token(token, item_feat_string(token, "name")); }

cst_utterance* us_textanalysis(cst_utterance* u) {
    // A function already set on the utterance is kept, which lets a caller supply its own token
    // expansion.
    if (!feat_present(u->features, "tokentowords_func")) feat_set(u->features, "tokentowords_func", itemfunc_val(us_tokentowords));
    return default_textanalysis(u);
}
