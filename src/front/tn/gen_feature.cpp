/*
 * Turns the tokens around one text piece, and the shape of the piece itself, into named string
 * features for a classifier. init_word_lst comes first: it fills word_lst, word_idx and cur_piece,
 * which the later steps read. The base init_feat_dict writes the window features; a subclass's
 * init_feat_dict hides it without calling it, so both must run on the same object to put both sets
 * in feat_dict. get_contexts then flattens feat_dict into predicates. Neither word_lst nor
 * feat_dict is cleared here, so a reused object keeps entries from its earlier piece.
 */
#include "front/tn/gen_feature.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "front/tn/engine/cmn/str.h"
#include "front/tn/maxent_tn.h"

// The keys written to feat_dict below must match these spellings, commas included, because weights
// are found by the whole predicate text. Position matters too: blobs refer to templates by index,
// so inserting or moving an entry would shift the names of others.
const std::vector<std::string> feature_str2 = {
    "default", "C-1", "C-2", "C-3", "C-4", "C+1", "C+2", "C+3", "C+4",
    "C-4,C-3", "C-3,C-2", "C-2,C-1", "C-1,C+1", "C+1,C+2", "C+2,C+3", "C+3,C+4",
    "C-4,C-3,C-2", "C-3,C-2,C-1", "C-2,C-1,C+1", "C-1,C+1,C+2", "C+1,C+2,C+3", "C+2,C+3,C+4",
    "C-4,C-3,C-2,C-1", "C-3,C-2,C-1,C+1", "C-2,C-1,C+1,C+2", "C-1,C+1,C+2,C+3", "C+1,C+2,C+3,C+4",
    "MID_LEN", "MID_B_0", "LEFT_HAS_WORD1", "LEFT_HAS_WORD2", "LEFT_HAS_WORD3", "RIGHT_HAS_WORD1",
    "LEFT_DOT", "RIGHT_DOT", "LEFT_RANGE1", "LEFT_RANGE2", "RIGHT_RANGE", "BEGIN_NOT_DIGITAL", "NUM_LEN",
    "HAS_MID_DOT", "BEGIN_0", "BEGIN_ADD", "IS_DECIMAL", "HAS_DOT", "LEFT_HAS_WORD4", "ALL_HAS_WORD1",
    "ALL_HAS_WORD2", "LEFT_EQ_RIGHT", "LEFT_LEN", "RIGHT_LEN", "LEFT_B_0", "RIGHT_B_0", "LEFT_EQ_ZERO",
    "RIGHT_EQ_ZERO", "LEFT_LESS_RIGHT", "LEFT_IS_DECIMAL", "RIGHT_IS_DECIMAL", "LEFT_RIGHT_LEN",
    "LEFT_RIGHT_B_0", "LEFT_RIGHT_DOT",
};

namespace vyn::tts::Putonghua {

namespace {

std::string utf8(const std::wstring& w) { return vyn::str::wcstombs(w, vyn::str::eUTF8); }

bool beginsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }
bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// std::stoi's rule without exceptions: blanks, an optional sign, decimal digits; false when there is
// no digit or the value leaves the 32-bit range.
bool toInt(const std::string& s, long& out) {
    // Parsing stops at the first character that is not a digit, so "12.5" gives 12. On failure out
    // keeps its old value.
    const char* p = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success; a stale ERANGE would reject
    // a good number.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // long may be wider than int: "3000000000" can then parse without ERANGE, and only the int
    // limits reject it.
    if (end == p || errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = v;
    return true;
}

// std::stof's rule without exceptions.
bool toFloat(const std::string& s, float& out) {
    // Text after the number is ignored here as well, and out is untouched on failure.
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(p, &end);
    if (end == p || errno == ERANGE) return false;
    out = v;
    return true;
}

// The second part when there is one, else empty.
std::string part(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : std::string(); }

}  // namespace

const std::map<std::wstring, std::wstring> GenFeature::trans_martrix = GenFeature::create_trans_martrix();

std::map<std::wstring, std::wstring> GenFeature::create_trans_martrix() {
    // Keys are one character long because full2half looks up one character at a time.
    std::map<std::wstring, std::wstring> m;
    for (wchar_t d = 0; d < 10; ++d) m[std::wstring(1, static_cast<wchar_t>(0xFF10 + d))] = std::wstring(1, L'0' + d);
    m[L"\uFF1A"] = L":";
    m[L"\u2236"] = L":";
    m[L"\uFF0F"] = L"/";
    m[L"\uFF0D"] = L"-";
    // The dashes and the full-width tilde all become "-", so Number2TN has a single joining sign
    // to split on.
    m[L"\u2014"] = L"-";
    m[L"\u2013"] = L"-";
    m[L"\uFF0E"] = L".";
    m[L"\uFF0C"] = L",";
    m[L"\uFF5E"] = L"-";
    m[L"\uFF0B"] = L"+";
    return m;
}

void GenFeature::full2half(std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        // A character without an entry is copied as it stands. Every replacement is one character
        // too, so the length of the text does not change.
        const auto it = trans_martrix.find(std::wstring(1, ch));
        if (it != trans_martrix.end())
            out += it->second;
        else
            out += ch;
    }
    text.swap(out);
}

void GenFeature::init_word_lst(std::vector<CTextPiece>& pieces, int index) {
    // An index outside pieces leaves cur_piece null, which the feature methods treat as empty
    // text; word_idx then keeps its previous value.
    cur_piece = (index >= 0 && static_cast<size_t>(index) < pieces.size()) ? &pieces[static_cast<size_t>(index)] : nullptr;
    static const std::map<std::wstring, std::string> kTypeTokens = {
        {L"timeME", "time"},        {L"numberX", "number1"}, {L"numberY", "number2"},
        {L"dateyma", "fraction"},   {L"dateymb", "number2"}, {L"dateymc", "number1"},
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const CTextPiece& p = pieces[i];
        if (static_cast<int>(i) == index) {
            // This is a token index, not a piece index, as an untyped piece adds one token per
            // character. An untyped piece of two characters before the classified one gives
            // word_idx 2.
            word_idx = static_cast<int>(word_lst.size());
            word_lst.push_back(" ");
        } else if (p.type.empty()) {
            for (wchar_t ch : p.text) word_lst.push_back(utf8(std::wstring(1, ch)));
        } else if (const auto it = kTypeTokens.find(p.type); it != kTypeTokens.end()) {
            word_lst.push_back(it->second);
        } else if (p.type == L"puncoriginal") {
            word_lst.push_back(utf8(p.text));
        } else {
            // Any other typed piece counts as one token named after its type, so its text is not
            // seen by the window or by the word searches.
            word_lst.push_back(utf8(p.type));
        }
    }
}

void GenFeature::init_feat_dict() {
    const long n = static_cast<long>(word_lst.size());
    const long w = word_idx;
    // Positions beyond either end read as "_". The index is signed because w - k goes below zero
    // near the start: with word_idx 1, C-1 is token 0 and C-2 is "_".
    auto at = [&](long k) { return (k >= 0 && k < n) ? word_lst[static_cast<size_t>(k)] : std::string("_"); };
    feat_dict["default"] = "default";
    for (int k = 1; k <= 4; ++k) feat_dict["C-" + std::to_string(k)] = at(w - k);
    for (int k = 1; k <= 4; ++k) feat_dict["C+" + std::to_string(k)] = at(w + k);
    // The classified piece has no place in this order, so C-1 and C+1 are neighbours and runs
    // cross over it. The eight entries yield 7 pairs, 6 triples and 5 runs of four; with the
    // singles and "default" that makes 27.
    const char* order[] = {"C-4", "C-3", "C-2", "C-1", "C+1", "C+2", "C+3", "C+4"};
    auto join = [](const std::string& a, const std::string& b) { return a + "," + b; };
    for (int i = 0; i + 1 < 8; ++i)  // bigrams
        feat_dict[join(order[i], order[i + 1])] = join(feat_dict[order[i]], feat_dict[order[i + 1]]);
    // The bigram values must already be in feat_dict: operator[] would insert an empty string for
    // a missing key.
    for (int i = 0; i + 2 < 8; ++i) {  // trigrams: a bigram and the next unigram
        const std::string bigram = join(order[i], order[i + 1]);
        feat_dict[join(bigram, order[i + 2])] = join(feat_dict[bigram], feat_dict[order[i + 2]]);
    }
    for (int i = 0; i + 3 < 8; ++i) {  // four-grams: two bigrams
        const std::string a = join(order[i], order[i + 1]), b = join(order[i + 2], order[i + 3]);
        feat_dict[join(a, b)] = join(feat_dict[a], feat_dict[b]);
    }
}

std::vector<std::string> GenFeature::get_contexts() const {
    std::vector<std::string> out;
    out.reserve(feat_dict.size());
    // A predicate looks like "LEFT_LEN=2". The classifier appends "_" and an outcome to it to form
    // a weight key.
    for (const auto& kv : feat_dict) out.push_back(kv.first + "=" + kv.second);
    return out;
}

std::string GenFeature::get_left_str() const {
    // Joining the tokens restores words that init_word_lst cut into characters, so that a
    // two-character word can be found again.
    std::string s;
    for (int i = 0; i < word_idx && static_cast<size_t>(i) < word_lst.size(); ++i) s += word_lst[static_cast<size_t>(i)];
    return s;
}

std::string GenFeature::get_right_str() const {
    std::string s;
    for (size_t i = static_cast<size_t>(word_idx) + 1; i < word_lst.size(); ++i) s += word_lst[i];
    return s;
}

std::string GenFeature::normalized_text() const {
    if (!cur_piece) return std::string();
    // Works on a copy, leaving the text of the piece as it was.
    std::wstring t = cur_piece->text;
    full2half(t);
    return utf8(t);
}

void TimeTN::init_feat_dict() {
    const std::vector<std::string> p = split_(normalized_text(), ":");
    // The length and zero features are written only for two or three parts, and the MID ones only
    // for three; otherwise they are absent, not "F". "08:30" gives LEFT_LEN 2, LEFT_B_0 "T" and
    // RIGHT_B_0 "F".
    if (p.size() == 2) {
        set_count("LEFT_LEN", p[0].size());
        set_count("RIGHT_LEN", p[1].size());
        set_flag("LEFT_B_0", beginsWith(p[0], '0'));
        set_flag("RIGHT_B_0", beginsWith(p[1], '0'));
    } else if (p.size() == 3) {
        set_count("LEFT_LEN", p[0].size());
        set_count("MID_LEN", p[1].size());
        set_count("RIGHT_LEN", p[2].size());
        set_flag("LEFT_B_0", beginsWith(p[0], '0'));
        set_flag("MID_B_0", beginsWith(p[1], '0'));
        set_flag("RIGHT_B_0", beginsWith(p[2], '0'));
    }
    const std::string left = get_left_str(), right = get_right_str();
    set_flag("LEFT_HAS_WORD1", contains(left, "时长"));
    set_flag("LEFT_HAS_WORD2", contains(left, "比例"));
    set_flag("LEFT_HAS_WORD3", contains(left, "比分"));
    set_flag("RIGHT_HAS_WORD1", contains(right, "领先"));
}

void FractionTN::init_feat_dict() {
    const std::vector<std::string> p = split_(normalized_text(), "/");
    const std::string a = part(p, 0), b = part(p, 1);
    set_count("LEFT_LEN", a.size());
    set_count("RIGHT_LEN", b.size());
    // Strings are joined here, not added: lengths 4 and 1 give "41". Both parts must be set before
    // this line.
    feat_dict["LEFT_RIGHT_LEN"] = feat_dict["LEFT_LEN"] + feat_dict["RIGHT_LEN"];
    set_flag("LEFT_B_0", beginsWith(a, '0'));
    set_flag("RIGHT_B_0", beginsWith(b, '0'));
    feat_dict["LEFT_RIGHT_B_0"] = feat_dict["LEFT_B_0"] + feat_dict["RIGHT_B_0"];
    set_flag("LEFT_DOT", contains(a, "."));
    set_flag("RIGHT_DOT", contains(b, "."));
    feat_dict["LEFT_RIGHT_DOT"] = feat_dict["LEFT_DOT"] + feat_dict["RIGHT_DOT"];
    long x = 0, y = 0;
    // The range features are left out unless both parts start with an integer. For "2021/5",
    // LEFT_RANGE1 is "T", LEFT_RANGE2 is "F" because the left part has four characters, and
    // RIGHT_RANGE is "T".
    if (toInt(a, x) && toInt(b, y)) {
        set_flag("LEFT_RANGE1", x >= 1001 && x <= 2998);
        set_flag("LEFT_RANGE2", a.size() == 2);
        set_flag("RIGHT_RANGE", y >= 1 && y <= 12);
    }
}

void Number1TN::init_feat_dict() {
    std::string s = normalized_text();
    const bool minus = beginsWith(s, '-');
    set_flag("BEGIN_NOT_DIGITAL", minus);
    // The minus goes before the length and leading zero are taken: "-0.5" gives NUM_LEN 3 and
    // BEGIN_0 "T". A plus stays and is counted, so "+86" also has length 3.
    if (minus) s.erase(0, 1);
    set_count("NUM_LEN", s.size());
    set_flag("HAS_MID_DOT", contains(s, "\u00B7"));
    set_flag("BEGIN_0", beginsWith(s, '0'));
    set_flag("BEGIN_ADD", beginsWith(s, '+'));
    set_flag("IS_DECIMAL", contains(s, "."));
    set_flag("HAS_DOT", contains(s, ","));
    const std::string left = get_left_str(), right = get_right_str();
    set_flag("LEFT_HAS_WORD1", contains(left, "拨打"));
    set_flag("LEFT_HAS_WORD2", contains(left, "号码"));
    set_flag("LEFT_HAS_WORD3", contains(left, "热线"));
    set_flag("LEFT_HAS_WORD4", contains(left, "电话"));
    // The space keeps the end of the left side and the start of the right side from forming a word
    // together.
    const std::string all = left + " " + right;
    set_flag("ALL_HAS_WORD1", contains(all, "薪资"));
    set_flag("ALL_HAS_WORD2", contains(all, "底薪"));
}

void Number2TN::init_feat_dict() {
    std::wstring t = cur_piece ? cur_piece->text : std::wstring();
    full2half(t);
    vyn::str::replace(t, L"-", L" ");
    std::string s = utf8(t);
    // A leading dash has become a space; without trimming, "-3" would split into an empty first
    // part and "3".
    trim_(s);
    const std::vector<std::string> p = split_(s, " ");
    const std::string a = part(p, 0), b = part(p, 1);
    set_flag("LEFT_EQ_RIGHT", a == b);
    set_count("LEFT_LEN", a.size());
    set_count("RIGHT_LEN", b.size());
    set_flag("LEFT_B_0", beginsWith(a, '0'));
    set_flag("RIGHT_B_0", beginsWith(b, '0'));
    set_flag("LEFT_EQ_ZERO", a == "0");
    set_flag("RIGHT_EQ_ZERO", b == "0");
    float x = 0, y = 0;
    // Compared as numbers, since as text "10" would sort before "3.5". The feature is absent when
    // either part does not parse, and equal values give "F".
    if (toFloat(a, x) && toFloat(b, y)) set_flag("LEFT_LESS_RIGHT", x < y);
    set_flag("LEFT_IS_DECIMAL", !contains(a, "."));
    set_flag("RIGHT_IS_DECIMAL", !contains(b, "."));
}

}  // namespace vyn::tts::Putonghua
