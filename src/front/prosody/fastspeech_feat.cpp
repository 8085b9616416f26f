/*
 * Cuts each full-context label at its delimiters, looks the pieces up in fixed tables and appends
 * phone and boundary records to the caller's vector. Cut does the slicing, append and
 * appendBoundary the lookup and the push, and a builder per language knows which delimiters
 * surround which field. A missing delimiter travels as npos through the later searches, so one
 * test near the top of each loop decides whether the label is used. The Mandarin builder adds its
 * end record, while the other three finish through endStep, which turns the last record into the
 * end record.
 */
#include "front/prosody/fastspeech_feat.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace {

using Table = std::unordered_map<std::string, int>;

// The id advances even when emplace refuses a repeated key, so an id is the list position of the
// key's first appearance. Inserting or reordering a key shifts every id behind it.
Table tableOf(std::initializer_list<const char*> keys) {
    Table t;
    int id = 0;
    for (const char* k : keys) t.emplace(k, id++);
    return t;
}

// Expanded inside the Mandarin, Japanese and Korean lists just before "-", "*", "#" and "/".
// Adding a phone here therefore moves the four boundary ids in all three tables.
#define TTS_FS_ENGLISH_PHONES                                                                                  \
    "eng_aa", "eng_ae", "eng_ah", "eng_ao", "eng_aw", "eng_ay", "eng_b", "eng_ch", "eng_d", "eng_dh", "eng_eh", \
        "eng_er", "eng_ey", "eng_f", "eng_g", "eng_hh", "eng_ih", "eng_iy", "eng_jh", "eng_k", "eng_l", "eng_m", \
        "eng_n", "eng_ng", "eng_ow", "eng_oy", "eng_p", "eng_r", "eng_s", "eng_sh", "eng_t", "eng_th", "eng_uh",  \
        "eng_uw", "eng_v", "eng_w", "eng_y", "eng_z", "eng_zh"

// Built on the first call and shared afterwards; initialisation of a function-local static is
// thread-safe and the table is only read later.
const Table& mandarinPhones() {
    static const Table t = tableOf(
        {"_", "~", "pau", "sil", "eng_sp", "eng_sil", "a", "ai", "an", "ang", "ao", "b", "c", "ch", "d", "e", "ei",
         "en", "eng", "er", "f", "g", "h", "i", "ia", "ian", "iang", "iao", "ie", "ii", "iii", "in", "ing", "io",
         "iong", "iou", "iu", "j", "k", "l", "m", "n", "ng", "o", "ong", "ou", "p", "q", "r", "s", "sh", "t", "u",
         "ua", "uai", "uan", "uang", "uei", "uen", "ueng", "ui", "un", "uo", "v", "van", "ve", "vn", "w", "x", "y",
         "z", "zh", "angr", "aor", "ar", "eir", "engr", "enr", "iangr", "ianr", "iaor", "iar", "ier", "ingr",
         "iour", "ir", "ongr", "or", "our", "uangr", "uar", "ueir", "uir", "uor", "ur", "vanr", "ver", "vr",
         TTS_FS_ENGLISH_PHONES, "-", "*", "#", "/"});
    return t;
}

// English phones stand here without the "eng_" prefix, so "eng_aa" is unknown to this table while
// "aa" has id 5.
const Table& englishPhones() {
    static const Table t = tableOf(
        {"_", "~", "pau", "h#", "brth", "aa", "ae", "ah", "ao", "aw", "ax", "axr", "ay", "b", "ch", "d", "dh", "dx",
         "eh", "el", "em", "en", "er", "ey", "f", "g", "hh", "hv", "ih", "iy", "jh", "k", "l", "m", "n", "nx", "ng",
         "ow", "oy", "p", "r", "s", "sh", "t", "th", "uh", "uw", "v", "w", "y", "z", "zh", "-", "*", "#", "/"});
    return t;
}

const Table& japanesePhones() {
    static const Table t = tableOf(
        {"_", "~", "pau", "sil", "eng_sil", "eng_sp", "A", "E", "I", "N", "O", "U", "a", "b", "by", "ch", "cl", "d",
         "dy", "e", "f", "g", "gy", "h", "hy", "i", "j", "k", "ky", "m", "my", "n", "ny", "o", "p", "py", "r", "ry",
         "s", "sh", "t", "ts", "ty", "u", "v", "w", "y", "z", TTS_FS_ENGLISH_PHONES, "-", "*", "#", "/"});
    return t;
}

// The pause ids differ between languages: "sil" is 2 and "pau" 3 here, but "pau" is 2 and "sil" 3
// in the Mandarin and Japanese lists. An id has meaning only with its own table.
const Table& koreanPhones() {
    static const Table t = tableOf(
        {"_", "~", "sil", "pau", "eng_sp", "eng_sil", "B", "BX", "D", "DX", "G", "GX", "LX", "MX", "NX", "OX", "S",
         "Ui", "Z", "a", "ae", "b", "c", "d", "e", "g", "h", "i", "k", "m", "n", "o", "oe", "p", "r", "s", "t", "u",
         "ua", "uae", "ue", "ui", "uv", "v", "ya", "ye", "yea", "yo", "yu", "yv", "z", TTS_FS_ENGLISH_PHONES, "-",
         "*", "#", "/"});
    return t;
}

#undef TTS_FS_ENGLISH_PHONES

// "_" takes id 0, so a digit's id is one above its value: tone "0" is 1 and tone "7" is 8.
const Table& tones() {
    static const Table t = tableOf({"_", "0", "1", "2", "3", "4", "5", "6", "7", "8"});
    return t;
}

// The map is keyed by std::string and has no lookup by view, hence the temporary string.
int find(const Table& t, std::string_view key) {
    const auto it = t.find(std::string(key));
    return it == t.end() ? -1 : it->second;
}

// Appends (0, phone, tone) when both keys are known.
bool append(std::vector<FastSpeechFeat>& feats, const Table& phones, std::string_view phone, std::string_view tone) {
    // Both lookups come before the push, so a half-known pair leaves feats unchanged.
    const int p = find(phones, phone), t = find(tones(), tone);
    if (p < 0 || t < 0) return false;
    feats.push_back({0, p, t});
    return true;
}

// A syllable boundary "-" carries tone "0" (id 1); the other symbols, "~" included, carry tone "7"
// (id 8).
void appendBoundary(std::vector<FastSpeechFeat>& feats, const Table& phones, const char* symbol) {
    append(feats, phones, symbol, symbol[0] == '-' ? "0" : "7");
}

// Positions in one label; npos marks a delimiter that is not there, and every piece taken from a
// missing delimiter is missing too.
class Cut {
public:
    static constexpr size_t npos = std::string_view::npos;
    explicit Cut(std::string_view label) : s_(label) {}
    // Accepting npos as a start lets searches be chained without a test after each one.
    size_t first(char c, size_t from = 0) const { return from == npos || from >= s_.size() ? npos : s_.find(c, from); }
    // The last c before position `before`.
    size_t lastBefore(char c, size_t before) const {
        // rfind counts its start position as a candidate, so the search begins one lower; for 0
        // that subtraction would wrap round.
        if (before == npos || before == 0) return npos;
        return s_.rfind(c, before - 1);
    }
    // Text strictly between a and b; false when either is missing or they are out of order.
    bool between(size_t a, size_t b, std::string_view& out) const {
        // Neighbouring delimiters give an empty piece and true: in "-+" the text between 0 and 1
        // is empty, and it is the table lookup that then rejects it.
        if (a == npos || b == npos || b <= a) return false;
        out = s_.substr(a + 1, b - a - 1);
        return true;
    }
    // From a (included) up to b.
    bool from(size_t a, size_t b, std::string_view& out) const {
        if (a == npos || b == npos || b < a || a > s_.size()) return false;
        out = s_.substr(a, b - a);
        return true;
    }

private:
    // A view, not a copy: the label string must outlive the Cut and every piece taken from it.
    std::string_view s_;
};

// Codes 2 (last) and 3 (only) both mean that the unit ends its parent; "x" for an unset class does
// not.
bool closing(std::string_view piece) { return piece == "2" || piece == "3"; }

// The four position classes (phone in syllable, syllable in word, word in phrase, word in sentence)
// decide the boundary symbol.
void positionBoundary(std::vector<FastSpeechFeat>& feats, const Table& phones, std::string_view c1,
                      std::string_view c2, std::string_view c3, std::string_view c4) {
    // At most one symbol is written, for the highest level that closes without a gap below it.
    // Classes 2, 3, 1, 2 give "*": the syllable and the word end, the phrase goes on, and the
    // fourth class is not consulted.
    if (!closing(c1)) return;
    if (!closing(c2)) return appendBoundary(feats, phones, "-");
    if (!closing(c3)) return appendBoundary(feats, phones, "*");
    if (!closing(c4)) return appendBoundary(feats, phones, "#");
    appendBoundary(feats, phones, "/");
}

// The end step shared by the English, Japanese and Korean builders.
void endStep(std::vector<FastSpeechFeat>& feats, const Table& phones) {
    // With records present none is added: a final "/" record becomes "~", keeping the count. "~"
    // has id 1 in each phone table, so the result is (0, 1, 8).
    if (feats.empty()) return appendBoundary(feats, phones, "~");
    feats.back().phone_id = find(phones, "~");
    feats.back().tone_id = find(tones(), "7");
}

}  // namespace

int fastspeechPhoneId(char language, const std::string& phone) {
    switch (language) {
        case 'c': return find(mandarinPhones(), phone);
        case 'e': return find(englishPhones(), phone);
        case 'j': return find(japanesePhones(), phone);
        case 'k': return find(koreanPhones(), phone);
        default: return -1;
    }
}

int fastspeechToneId(const std::string& tone) { return find(tones(), tone); }

void gen_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats) {
    const Table& phones = mandarinPhones();
    for (const std::string& label : labels) {
        const Cut c(label);
        std::string_view phone, tone, c1, c2, c3, c4;
        // Every anchor is the first occurrence in the label, which works because the fields before
        // it do not use that character as a separator.
        const size_t dash = c.first('-'), bang = c.first('!'), bar = c.first('|'), semi = c.first(';'),
                     eq = c.first('=');
        if (!c.between(dash, c.first('+', dash), phone) || !c.between(c.lastBefore('+', bang), bang, tone) ||
            !c.between(bar, c.first('+', bar), c1) || !c.between(c.lastBefore('+', semi), semi, c2) ||
            !c.between(semi, c.first('+', semi), c3) || !c.between(c.lastBefore('+', eq), eq, c4))
            continue;
        // Pauses take tone "0" whatever the label says and skip the boundary step. "eng_sil" and
        // "eng_sp" do not match here and go on as "eng_" phones.
        if (phone == "sil" || phone == "pau") {
            append(feats, phones, phone, "0");
            continue;
        }
        // English phones get the separate tone "8" (id 9) in place of the label's tone. The
        // boundary step below runs even if append drops the phone for an unknown name or tone.
        append(feats, phones, phone, phone.substr(0, 4) == "eng_" ? std::string_view("8") : tone);
        positionBoundary(feats, phones, c1, c2, c3, c4);
    }
    appendBoundary(feats, phones, "~");
}

void gen_eng_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats) {
    const Table& phones = englishPhones();
    for (const std::string& label : labels) {
        const Cut c(label);
        std::string_view phone, P, S, W, U, stress, accent;
        const size_t dash = c.first('-'), under = c.first('_'), amp = c.first('&');
        const size_t wDash = c.first('-', amp);
        const size_t eq1 = c.first('=', c.first('H'));
        // Adding 1 to npos would wrap to 0 and restart the search at the head of the label, so
        // npos is passed on unchanged.
        const size_t eq2 = c.first('=', eq1 == Cut::npos ? eq1 : eq1 + 1);
        const size_t b = c.first('B');
        // Skips the 'B' and the one character after it. In "B:1-0-2" the stress is "1", and the
        // accent, between the next two dashes, is "0".
        const size_t sStart = b == Cut::npos ? Cut::npos : b + 2;
        const size_t sEnd = c.first('-', sStart);
        if (!c.between(dash, c.first('+', dash), phone) || !c.between(under, c.first('/', under), P) ||
            !c.between(c.lastBefore('-', amp), amp, S) || !c.between(wDash, c.first('#', wDash), W) ||
            !c.between(eq2, c.first('|', eq2), U) || !c.from(sStart, sEnd, stress) ||
            !c.between(sEnd, c.first('-', sEnd == Cut::npos ? sEnd : sEnd + 1), accent))
            continue;
        // Stress "1" with accent "0" gives tone "3" (id 4). A stress other than "0" or "1" stays
        // at tone "0", and any accent but "0" counts as accented.
        const char* tone = "0";
        if (stress == "0") tone = accent == "0" ? "1" : "2";
        if (stress == "1") tone = accent == "0" ? "3" : "4";
        append(feats, phones, phone, tone);
        // Here "1" marks a closing unit, unlike the 2 and 3 of positionBoundary. The tests climb
        // level by level and stop at the first unit that does not close.
        if (P != "1") continue;
        if (S != "1")
            appendBoundary(feats, phones, "-");
        else if (W != "1")
            appendBoundary(feats, phones, "*");
        else if (U != "1")
            appendBoundary(feats, phones, "#");
        else
            appendBoundary(feats, phones, "/");
    }
    endStep(feats, phones);
}

void gen_japan_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats) {
    const Table& phones = japanesePhones();
    // The last used label's final symbol plus its tone digit; skipped labels leave it alone. When
    // it names a boundary, that boundary is the last record in feats.
    std::string marker;
    for (const std::string& label : labels) {
        const Cut c(label);
        std::string_view phone, M, A, G;
        const size_t b = c.first('B');
        // M ends at the character just before 'B'; the zero case is excluded so that b - 1 cannot
        // wrap.
        const size_t beforeB = b == Cut::npos || b == 0 ? Cut::npos : b - 1;
        const size_t at = c.first('@');
        const size_t aUnder = c.first('_', at);
        const size_t amp = c.first('&');
        if (!c.between(c.first('-'), c.first('+'), phone) || !c.between(c.lastBefore('+', beforeB), beforeB, M) ||
            !c.between(aUnder, c.first('|', aUnder), A) || !c.between(c.lastBefore('+', amp), amp, G))
            continue;
        // When M is "1" on two used labels in a row, the first one's boundary is removed so that
        // only the later phone is followed by one: a, "*" becomes a, N, "*".
        if (M == "1" && (marker == "/7" || marker == "#7" || marker == "*7") && !feats.empty()) {
            feats.pop_back();
            std::fputs("yes ", stdout);
        }
        append(feats, phones, phone, "0");
        if (M == "1") {
            const char* symbol = A != "1" ? "*" : G != "1" ? "#" : "/";
            appendBoundary(feats, phones, symbol);
            marker = std::string(symbol) + "7";
        } else {
            marker = std::string(phone) + "0";
        }
    }
    endStep(feats, phones);
}

void gen_korea_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats) {
    const Table& phones = koreanPhones();
    // Written as i + 1 < size because size - 1 would wrap for an empty list; fewer than three
    // labels give no phones.
    for (size_t i = 1; i + 1 < labels.size(); ++i) {
        const Cut c(labels[i]);
        std::string_view phone, k1, k2, k3, k4;
        const size_t bar = c.first('|');
        // Each search starts where the previous one ended, so the four classes are read in order
        // and one missing delimiter makes all later positions npos.
        const size_t p1 = c.first('+', bar), s1 = c.first(';', p1), p2 = c.first('+', s1), e1 = c.first('=', p2);
        if (!c.between(c.first('-'), c.first('+'), phone) || !c.between(bar, p1, k1) || !c.between(p1, s1, k2) ||
            !c.between(s1, p2, k3) || !c.between(p2, e1, k4))
            continue;
        append(feats, phones, phone, "0");
        positionBoundary(feats, phones, k1, k2, k3, k4);
    }
    endStep(feats, phones);
}
