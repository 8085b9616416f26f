/*
 * Turns digit strings, signed and decimal numbers and letter strings into spoken English words,
 * reads small roman numerals as integers, and judges whether a letter string can be pronounced.
 * The readings append to a caller's word vector and build on one another: ordinals, identifiers
 * and reals all pass pieces to the cardinal reading, which falls back to single digits. The
 * C-style entry points run one reading on an empty vector and convert the result to a value list.
 * The pronounceability test is separate and walks two state machines, one from each end of the
 * word. No state is kept between calls.
 */
#include "front-english/us_numbers.h"

#include <cstring>

#include "front-english/cst_fsm.h"

namespace us_words {
namespace {

const char* const kDigit[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
const char* const kTens[10] = {"zero", "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const kTeen[10] = {"ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};

struct OrdinalForm {
    const char* cardinal;
    const char* ordinal;
};
const OrdinalForm kOrdinals[] = {
    {"zero", "zeroth"},       {"one", "first"},         {"two", "second"},          {"three", "third"},
    {"four", "fourth"},       {"five", "fifth"},        {"six", "sixth"},           {"seven", "seventh"},
    {"eight", "eighth"},      {"nine", "ninth"},        {"ten", "tenth"},           {"eleven", "eleventh"},
    {"twelve", "twelfth"},    {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"}, {"fifteen", "fifteenth"},
    {"sixteen", "sixteenth"}, {"seventeen", "seventeenth"}, {"eighteen", "eighteenth"}, {"nineteen", "nineteenth"},
    {"twenty", "twentieth"},  {"thirty", "thirtieth"},  {"forty", "fortieth"},      {"fifty", "fiftieth"},
    {"sixty", "sixtieth"},    {"seventy", "seventieth"}, {"eighty", "eightieth"},   {"ninety", "ninetieth"},
    {"hundred", "hundredth"}, {"thousand", "thousandth"}, {"billion", "billtionth"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Anything but a digit becomes "umpty", which also keeps the table index within 0 to 9.
const char* digitName(char c) { return isDigit(c) ? kDigit[c - '0'] : "umpty"; }

bool allZero(std::string_view s) {
    for (char c : s)
        if (c != '0') return false;
    return true;
}

}  // namespace

void digits(std::string_view s, Words& out) {
    for (char c : s) out.emplace_back(digitName(c));
}

// Splits off the highest scale and recurses on both parts: "1234567" gives "one million", then
// "234567" gives "two hundred thirty four thousand" and "five hundred sixty seven". An empty
// string or a run of two to twelve zeros adds no words, while "0" gives "zero".
void number(std::string_view s, Words& out) {
    const size_t n = s.size();
    // A comma sends the whole string to the character-by-character reading, so a caller that wants
    // the value must strip commas first, as ordinal does.
    if (s.find(',') != std::string_view::npos || n == 1 || n >= 13) return digits(s, out);
    if (n == 0) return;
    if (n == 2) {
        if (s[0] == '0') {
            if (s[1] != '0') out.emplace_back(digitName(s[1]));
        } else if (s[1] == '0') {
            out.emplace_back(isDigit(s[0]) ? kTens[s[0] - '0'] : "umpty");
        } else if (s[0] == '1') {
            // "10" has already been taken by the round-tens branch, so this handles 11 to 19.
            out.emplace_back(isDigit(s[1]) ? kTeen[s[1] - '0'] : "umpty");
        } else {
            out.emplace_back(isDigit(s[0]) ? kTens[s[0] - '0'] : "umpty");
            out.emplace_back(digitName(s[1]));
        }
        return;
    }
    if (n == 3) {
        if (s[0] != '0') {
            out.emplace_back(digitName(s[0]));
            out.emplace_back("hundred");
        }
        return number(s.substr(1), out);
    }
    // rest is the number of digits below the scale word. It leaves a head of one to three digits:
    // lengths 4 to 6 are thousands, 7 to 9 millions and 10 to 12 billions.
    size_t rest = 3;
    const char* scale = "thousand";
    if (n >= 10) {
        rest = 9;
        scale = "billion";
    } else if (n >= 7) {
        rest = 6;
        scale = "million";
    }
    const std::string_view head = s.substr(0, n - rest);
    // Without this test, "1000234" would get a stray "thousand" after "one million", because its
    // middle group "000" adds no words of its own.
    if (!allZero(head)) {
        number(head, out);
        out.emplace_back(scale);
    }
    number(s.substr(n - rest), out);
}

// Reads the cardinal and changes only its last word: "21" gives "twenty one", then "twenty first".
// A last word with no table entry, such as "umpty", stays as it is.
void ordinal(std::string_view s, Words& out) {
    std::string plain;
    plain.reserve(s.size());
    for (char c : s)
        if (c != ',') plain += c;
    const size_t first = out.size();
    number(plain, out);
    // Input that adds no words, such as "00", must stop here, or the code below would change a
    // word the caller already had in out, or call back() on an empty vector.
    if (out.size() == first) return;
    for (const OrdinalForm& f : kOrdinals)
        if (out.back() == f.cardinal) {
            out.back() = f.ordinal;
            return;
        }
}

void id(std::string_view s, Words& out) {
    // Odd lengths above four give their first digit alone, then pairs; handled as a loop so that long
    // digit strings cost linear time.
    while (s.size() >= 5) {
        // "12345" gives "one", and the remaining "2345" is read by the four-digit case as "twenty
        // three forty five".
        if (s.size() % 2 == 1) {
            out.emplace_back(digitName(s[0]));
            s.remove_prefix(1);
        } else {
            number(s.substr(0, 2), out);
            s.remove_prefix(2);
        }
    }
    const size_t n = s.size();
    if (n == 4) {
        // "1900" becomes "nineteen hundred", but "2000" goes to number for "two thousand".
        if (s[2] == '0' && s[3] == '0') {
            if (s[1] == '0') return number(s, out);
            number(s.substr(0, 2), out);
            out.emplace_back("hundred");
            return;
        }
        // "2005" is read as "two thousand five", while "1905" falls through to "nineteen" and "oh
        // five".
        if (s[2] == '0' && s[1] == '0') return number(s, out);
        number(s.substr(0, 2), out);
        return id(s.substr(2), out);
    }
    if (n == 3) {
        out.emplace_back(digitName(s[0]));
        if (s[0] != '0' && s[1] == '0' && s[2] == '0') {
            out.emplace_back("hundred");
            return;
        }
        return id(s.substr(1), out);
    }
    if (n == 2) {
        if (s[0] != '0') return number(s, out);
        // number adds nothing for "00", so both zeros are spoken here.
        if (s[1] == '0') {
            out.emplace_back("zero");
            out.emplace_back("zero");
            return;
        }
        out.emplace_back("oh");
        out.emplace_back(digitName(s[1]));
        return;
    }
    number(s, out);
}

void real(std::string_view s, Words& out) {
    // Signs and exponent marks are taken in a loop: each step consumes at least one byte.
    while (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        out.emplace_back(s[0] == '-' ? "minus" : "plus");
        s.remove_prefix(1);
    }
    size_t e = s.find('e');
    if (e == std::string_view::npos) e = s.find('E');
    // Splitting at the exponent mark before looking for a point gives each half its own sign and
    // point: "1.5e-3" becomes "one point five e minus three".
    if (e != std::string_view::npos) {
        real(s.substr(0, e), out);
        out.emplace_back("e");
        return real(s.substr(e + 1), out);
    }
    const size_t dot = s.find('.');
    if (dot != std::string_view::npos) {
        number(s.substr(0, dot), out);
        out.emplace_back("point");
        return digits(s.substr(dot + 1), out);
    }
    number(s, out);
}

void letters(std::string_view s, Words& out) {
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (isDigit(c))
            out.emplace_back(kDigit[c - '0']);
        else if (c == 'a')
            out.emplace_back("_a");
        else
            out.emplace_back(1, c);
    }
}

cst_val* to_list(const Words& w) {
    cst_val_holder list(nullptr);
    // cons_val adds at the front, so the words are taken from last to first. The holder owns the
    // partial list between steps.
    for (size_t i = w.size(); i-- > 0;) {
        cst_val* s = string_val(w[i].c_str());
        list.reset(cons_val(s, list.release()));
    }
    return list.release();
}

}  // namespace us_words

namespace {

template <void (*F)(std::string_view, us_words::Words&)>
cst_val* expand(const char* s) {
    us_words::Words w;
    // Null input is treated as an empty string, which gives a null list.
    F(s ? s : "", w);
    return us_words::to_list(w);
}

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// m and n share one symbol in the machines, and bytes outside ASCII give -1, which makes the walk
// fail.
int symbolOf(char c) {
    if (c == 'm' || c == 'n') return 'N';
    return static_cast<unsigned char>(c) < 128 ? c : -1;
}

// Walks the letters from one end to the first vowel through the machine; true when it accepts.
bool walks(const cst_fsm* fsm, const std::string& w, bool fromLeft) {
    int state = fsm_transition(fsm, 0, '#');
    const size_t n = w.size();
    for (size_t k = 0; k < n && state >= 0; ++k) {
        const char c = fromLeft ? w[k] : w[n - 1 - k];
        if (isVowel(c)) return fsm_transition(fsm, state, 'V') >= 0;
        const int sym = symbolOf(c);
        state = sym < 0 ? -1 : fsm_transition(fsm, state, sym);
    }
    return false;
}

}  // namespace

cst_val* en_exp_digits(const char* s) { return expand<us_words::digits>(s); }
cst_val* en_exp_number(const char* s) { return expand<us_words::number>(s); }
cst_val* en_exp_ordinal(const char* s) { return expand<us_words::ordinal>(s); }
cst_val* en_exp_id(const char* s) { return expand<us_words::id>(s); }
cst_val* en_exp_real(const char* s) { return expand<us_words::real>(s); }
cst_val* en_exp_letters(const char* s) { return expand<us_words::letters>(s); }

int en_exp_roman(const char* s) {
    int v = 0;
    for (size_t i = 0; s && s[i]; ++i) {
        if (s[i] == 'X') {
            v += 10;
        } else if (s[i] == 'V') {
            v += 5;
        } else if (s[i] == 'I') {
            if (s[i + 1] == 'V') {
                v += 4;
                ++i;
            } else if (s[i + 1] == 'X') {
                v += 9;
                ++i;
            } else {
                v += 1;
            }
        }
    }
    return v;
}

int us_aswd(const char* word) {
    if (!word || !word[0]) return 0;
    std::string w(word);
    for (char& c : w)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Lower-casing comes first because the vowel and symbol tests know only small letters. Both
    // ends must pass.
    return walks(&us_aswd_onset_fsm, w, true) && walks(&us_aswd_coda_fsm, w, false) ? 1 : 0;
}
