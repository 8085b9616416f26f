// The respelling lists: literal replacements, in order, that the English analysis pronounces better.
#include <cstring>

#include "front-english/eng_preprocess.h"

namespace {

enum Form : unsigned char { kPlain = 1, kSsml = 2, kBoth = 3 };
enum Cond : unsigned char { kAlways, kArticleA, kNumberBlank, kNumberDirect, kDigitMm };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A colon between digits is part of a time ("10:30").
bool colonInTime(const std::string& text, size_t at) {
    return at > 0 && at + 1 < text.size() && isDigit(text[at - 1]) && isDigit(text[at + 1]);
}

// A dash before a digit joins a range or a telephone number ("10-20", "555-0199") after a digit, and
// is a minus sign ("-5") at the start of a word.
bool dashInNumber(const std::string& text, size_t at) {
    if (at + 1 >= text.size() || !isDigit(text[at + 1])) return false;
    return at == 0 || isDigit(text[at - 1]) || text[at - 1] == ' ';
}

struct Row {
    const char* from;
    const char* to;
    Form form;
    Cond cond;
    KeepOccurrence keep = nullptr;  // occurrences left in place: the number readings need them
};

// Name rows are marked by their comment; the rest respell words, punctuation and symbols.
const Row kRows[] = {
    {"APP", " app ", kPlain, kAlways},
    {"AMOLED", " amo led ", kBoth, kAlways},
    {"Tsinghua", " ching hwah ", kBoth, kAlways},    // name: organisation
    {"Xiaoming", " shiao ming ", kBoth, kAlways},    // name: person
    {"\"", "", kBoth, kAlways},
    {"'", "", kBoth, kAlways},
    {"\xE3\x80\x82", ".", kPlain, kAlways},
    {"Q&A", " Q and ae ", kBoth, kAlways},
    {"&", " and ", kBoth, kAlways},
    {"Huawei", " hwah way ", kPlain, kAlways},       // name: brand
    {"DATA", " data ", kPlain, kAlways},
    {"A ", " ae ,", kBoth, kArticleA},
    {"A,", " ae ,", kBoth, kArticleA},
    {"A!", " ae ,", kBoth, kArticleA},
    {"A.", " ae ,", kBoth, kArticleA},
    {"No.", "number ", kBoth, kNumberBlank},
    {"No.", "number ", kBoth, kNumberDirect},
    {"US", " u s ", kBoth, kAlways},
    {"Haier", " high er ", kPlain, kAlways},         // name: brand
    {"Xiaomi", " shiao mee ", kBoth, kAlways},       // name: brand
    {"Meizu", " may dzoo ", kBoth, kAlways},         // name: brand
    {"Geely", " jee lee ", kBoth, kAlways},          // name: brand
    {"Zhang", " jahng ", kBoth, kAlways},            // name: person
    {"Tmall", " tee mall ", kBoth, kAlways},         // name: brand
    {"Vivo", " vee voh ", kBoth, kAlways},           // name: brand
    {"Qian", " chyen ", kBoth, kAlways},             // name: person
    {"Xu", " shoo ", kBoth, kAlways},                // name: person, capitalised
    {"xu", " shoo ", kBoth, kAlways},                // name: person, lower case
    {"Oppo", " oh poh ", kBoth, kAlways},            // name: brand
    {"BIG", " big ", kPlain, kAlways},
    {"Baidu", " bye doo ", kBoth, kAlways},          // name: company
    {"FY", " F Y ", kBoth, kAlways},
    {"mm", " million ", kBoth, kDigitMm},
    {"Sinopec", " sigh no peck ", kBoth, kAlways},   // name: organisation
    {"Hi", "hi", kBoth, kAlways},
    {"HI", "hi", kBoth, kAlways},
    {"Monday", "Mondday", kBoth, kAlways},
    {"Tuesday", "Tuesdday", kBoth, kAlways},
    {"Wednesday", "Wednesdday", kBoth, kAlways},
    {"Thursday", "Thursdday", kBoth, kAlways},
    {"Friday", "Fridday", kBoth, kAlways},
    {"Saturday", "Saturdday", kBoth, kAlways},
    {"Sunday", "Sundday", kBoth, kAlways},
    {"January", "Janyoury", kBoth, kAlways},
    {"February", "Febyoury", kBoth, kAlways},
    {":", " : ", kBoth, kAlways, colonInTime},
    {"PHDs", "P H diss", kBoth, kAlways},
    {"NIKON", "nikon", kBoth, kAlways},              // name: brand, all capitals
    {"LEGO", "lego", kBoth, kAlways},                // name: brand, all capitals
    {"SONY", "sony", kBoth, kAlways},                // name: brand, all capitals
    {"Hmm", "enm", kBoth, kAlways},
    {"hmm", "enm", kBoth, kAlways},
    {"~", " ", kBoth, kAlways},
    {"Zhou", " joe ", kBoth, kAlways},               // name: person
    {"-", " ", kBoth, kAlways, dashInNumber},
    {"HONDA", "honda", kBoth, kAlways},              // name: brand, all capitals
    {"WeChat", "we chat", kBoth, kAlways},           // name: brand, run together
    {"PayPal", "pay pal", kBoth, kAlways},           // name: brand, run together
    {"\xE3\x80\x81", ", ", kPlain, kAlways},
    {"COFFEE", "coffee", kBoth, kAlways},
    {"SKYLINE", "skyline", kBoth, kAlways},
};

bool containsDigitThen(const std::string& text, const char* before, const char* after) {
    for (char d = '0'; d <= '9'; ++d) {
        std::string probe = std::string(before) + d + after;
        if (text.find(probe) != std::string::npos) return true;
    }
    return false;
}

bool holds(const Row& r, const std::string& text, char mode, bool ssml) {
    switch (r.cond) {
        case kAlways: return true;
        case kArticleA: return ssml ? (mode == 'c' || mode == 'e') : mode == 'c';
        case kNumberBlank: return containsDigitThen(text, "No. ", "");
        case kNumberDirect: return containsDigitThen(text, "No.", "");
        case kDigitMm: return containsDigitThen(text, "", "mm");
    }
    return false;
}

void applyRows(std::string& text, char mode, SSMLInfoStruct** list, bool ssml) {
    const Form form = ssml ? kSsml : kPlain;
    for (const Row& r : kRows) {
        if (!(r.form & form) || !holds(r, text, mode, ssml)) continue;
        ReplaceStringInPlaceExcept(text, r.from, r.to, list, r.keep);
    }
}

}  // namespace

void eng_preprocess_ssml(std::string& text, char mode, SSMLInfoStruct** list) {
    const std::string f = filter_noeng(half(text), list);
    if (f.empty()) {
        text.clear();
        return;
    }
    text = f;
    applyRows(text, mode, list, true);
    text = split_upper_letter(text, list ? *list : nullptr);
}

void eng_preprocess(std::string& text, char mode) { applyRows(text, mode, nullptr, false); }
