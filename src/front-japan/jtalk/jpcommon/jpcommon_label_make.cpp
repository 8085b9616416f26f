// Writing the labels: one per phoneme and a silence label at each end. Every position is numbered once
// over the utterance, so each label costs the same however long the utterance is.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "front-japan/jtalk/jpcommon/jpcommon_label.h"

namespace {

int clamp(int value, int lo, int hi) { return std::min(std::max(value, lo), hi); }

// These three helpers climb from phoneme to mora, word, phrase and breath group, and give null
// where a link is missing, as for a pause without a mora.
const JPCommonLabelWord* wordOf(const JPCommonLabelPhoneme* p) { return p && p->up ? p->up->up : nullptr; }
const JPCommonLabelAccentPhrase* phraseOf(const JPCommonLabelPhoneme* p) {
    const JPCommonLabelWord* w = wordOf(p);
    return w ? w->up : nullptr;
}
const JPCommonLabelBreathGroup* breathOf(const JPCommonLabelPhoneme* p) {
    const JPCommonLabelAccentPhrase* a = phraseOf(p);
    return a ? a->up : nullptr;
}

// Both rely on the phrase having a word and the word a mora; the push code keeps this by creating
// a word only together with its first mora.
const JPCommonLabelMora* firstMora(const JPCommonLabelAccentPhrase* a) { return a->head->head; }
const JPCommonLabelMora* lastMora(const JPCommonLabelAccentPhrase* a) { return a->tail->tail; }

// Counts come from index differences, so they hold only after JPCommonLabel_make has numbered the
// records: morae 4 to 6 give 6 - 4 + 1 = 3.
int phraseMorae(const JPCommonLabelAccentPhrase* a) { return lastMora(a)->index - firstMora(a)->index + 1; }
int breathPhrases(const JPCommonLabelBreathGroup* b) { return b->tail->index - b->head->index + 1; }
int breathMorae(const JPCommonLabelBreathGroup* b) {
    return lastMora(b->tail)->index - firstMora(b->head)->index + 1;
}

bool isPause(const JPCommonLabelPhoneme* p) { return p && p->phoneme == "pau"; }

// Appends to a string owned by the caller, which must outlive this object. The 16-character buffer
// is enough for a 32-bit int, which takes at most 11 characters with its sign.
class LabelText {
public:
    explicit LabelText(std::string& out) : out_(out) {}
    LabelText& operator<<(const char* text) {
        out_ += text;
        return *this;
    }
    LabelText& operator<<(const std::string& text) {
        out_ += text;
        return *this;
    }
    LabelText& operator<<(int value) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
        return *this;
    }

private:
    std::string& out_;
};

// Morae, type and flag of an accent phrase, as the neighbouring phrases' fields give them.
void phraseValues(LabelText& out, const JPCommonLabelAccentPhrase* a, const char* sep1, const char* sep2) {
    // A phrase with accent 0 gives its mora count as the type. With "_" and "!" as separators, a
    // flat phrase of three morae with no emotion set gives "3_3!0".
    const int morae = phraseMorae(a);
    out << clamp(morae, 1, 49) << sep1 << clamp(a->accent ? a->accent : morae, 1, 49) << sep2
        << (a->emotion.empty() ? std::string("0") : a->emotion);
}

void breathValues(LabelText& out, const JPCommonLabelBreathGroup* b, const char* sep) {
    out << clamp(breathPhrases(b), 1, 49) << sep << clamp(breathMorae(b), 1, 99);
}

void wordCodes(LabelText& out, const JPCommonLabelWord* w, const char* sep1, const char* sep2) {
    if (w)
        out << w->pos << sep1 << w->ctype << sep2 << w->cform;
    else
        out << "xx" << sep1 << "xx" << sep2 << "xx";
}

enum class Kind { FirstSilence, LastSilence, Pause, Normal };

struct Totals {
    int breathGroups;
    int accentPhrases;
    int morae;
};

// Writes label k into `label` (emptied first).
void writeLabel(const std::vector<const JPCommonLabelPhoneme*>& phones, std::size_t k, const Totals& totals,
                std::string& label) {
    const std::size_t n = phones.size();
    // Label k has its own phone at seq(k + 2), with two neighbours on each side. With the phones
    // "a" and "i", label 0 begins "xx^xx-sil+a=i" and label 3 begins "a^i-sil+xx=xx".
    auto seq = [&](std::size_t i) -> const char* {  // xx, xx, sil, phone 1 .. phone N, sil, xx, xx
        if (i < 2 || i > n + 3) return "xx";
        if (i == 2 || i == n + 3) return "sil";
        return phones[i - 3]->phoneme.c_str();
    };
    // The silences borrow the first and last phone, so `w`, `a` and `b` are the units next to the
    // silence. For a pause without a mora all three are null, and its neighbours are reached
    // through `before` and `after`.
    const JPCommonLabelPhoneme* p = k == 0 ? phones.front() : k == n + 1 ? phones.back() : phones[k - 1];
    const Kind kind = k == 0 ? Kind::FirstSilence : k == n + 1 ? Kind::LastSilence : isPause(p) ? Kind::Pause : Kind::Normal;
    const bool normal = kind == Kind::Normal;
    const bool engPause = normal && p->phoneme == "eng_sp";
    const JPCommonLabelPhoneme* before = kind == Kind::Pause ? p->prev : nullptr;
    const JPCommonLabelPhoneme* after = kind == Kind::Pause ? p->next : nullptr;
    const JPCommonLabelWord* w = wordOf(p);
    const JPCommonLabelAccentPhrase* a = phraseOf(p);
    const JPCommonLabelBreathGroup* b = breathOf(p);

    label.clear();
    LabelText out(label);
    out << seq(k) << "^" << seq(k + 1) << "-" << seq(k + 2) << "+" << seq(k + 3) << "=" << seq(k + 4);

    out << "/A:";
    if (normal && !engPause && a) {
        // The third mora of a four-mora phrase with accent 2 gives 3 - 2 = 1 relative to the
        // nucleus, 3 from the start and 4 - 3 + 1 = 2 from the end, written "1+3+2".
        const int idx = p->up->index - firstMora(a)->index + 1;
        const int morae = phraseMorae(a);
        const int type = a->accent ? a->accent : morae;
        out << clamp(idx - type, -49, 49) << "+" << clamp(idx, 1, 49) << "+" << clamp(morae - idx + 1, 1, 49);
    } else {
        out << "xx+xx+xx";
    }

    const JPCommonLabelWord* prevWord = nullptr;
    const JPCommonLabelWord* nextWord = nullptr;
    const JPCommonLabelAccentPhrase* prevPhrase = nullptr;
    const JPCommonLabelAccentPhrase* nextPhrase = nullptr;
    const JPCommonLabelBreathGroup* prevBreath = nullptr;
    const JPCommonLabelBreathGroup* nextBreath = nullptr;
    switch (kind) {
    case Kind::Normal:
        prevWord = w ? w->prev : nullptr;
        nextWord = w ? w->next : nullptr;
        prevPhrase = a ? a->prev : nullptr;
        nextPhrase = a ? a->next : nullptr;
        prevBreath = b ? b->prev : nullptr;
        nextBreath = b ? b->next : nullptr;
        break;
    case Kind::Pause:
        prevWord = wordOf(before);
        nextWord = wordOf(after);
        prevPhrase = phraseOf(before);
        nextPhrase = phraseOf(after);
        prevBreath = breathOf(before);
        nextBreath = breathOf(after);
        break;
    case Kind::FirstSilence:
        // The word codes are filled only when the first word has a successor, so a one-word
        // utterance leaves xx here and, by the matching test on `prev`, in the last silence. The
        // phrase and breath group fields do not depend on this.
        nextWord = w && w->next ? w : nullptr;
        nextPhrase = a;
        nextBreath = b;
        break;
    case Kind::LastSilence:
        prevWord = w && w->prev ? w : nullptr;
        prevPhrase = a;
        prevBreath = b;
        break;
    }

    out << "/B:";
    wordCodes(out, prevWord, "-", "_");
    out << "/C:";
    wordCodes(out, normal ? w : nullptr, "_", "+");
    out << "/D:";
    wordCodes(out, nextWord, "+", "_");

    out << "/E:";
    if (prevPhrase) {
        phraseValues(out, prevPhrase, "_", "!");
        out << "_xx";
    } else {
        out << "xx_xx!xx_xx";
    }
    // The flag is 0 when the phoneme right after the previous phrase is a pause and 1 when it is
    // not; field G tests the start of the next phrase in the same way.
    if (normal && prevPhrase)
        out << "-" << (isPause(lastMora(prevPhrase)->tail->next) ? 0 : 1);
    else
        out << "-xx";

    out << "/F:";
    if (normal && !engPause && a && b) {
        phraseValues(out, a, "_", "#");
        // Both positions count from 1 within the breath group: phrase 4 in a group of phrases 3 to
        // 5 has pos 2 and, counted from the end, 3 - 2 + 1 = 2.
        const int pos = a->index - b->head->index + 1;
        const int moraPos = firstMora(a)->index - firstMora(b->head)->index + 1;
        out << "_xx@" << clamp(pos, 1, 49) << "_" << clamp(breathPhrases(b) - pos + 1, 1, 49) << "|"
            << clamp(moraPos, 1, 99) << "_" << clamp(breathMorae(b) - moraPos + 1, 1, 99);
    } else {
        out << "xx_xx#xx_xx@xx_xx|xx_xx";
    }

    out << "/G:";
    if (nextPhrase) {
        phraseValues(out, nextPhrase, "_", "%");
        out << "_xx";
    } else {
        out << "xx_xx%xx_xx";
    }
    if (normal && nextPhrase)
        out << "_" << (isPause(firstMora(nextPhrase)->head->prev) ? 0 : 1);
    else
        out << "_xx";

    out << "/H:";
    if (prevBreath)
        breathValues(out, prevBreath, "_");
    else
        out << "xx_xx";

    out << "/I:";
    if (normal && !engPause && b) {
        breathValues(out, b, "-");
        // Here positions run over the utterance, not the breath group: group 2 of 3 gives "@2+2".
        const int pos = b->index;
        const int phrasePos = b->head->index;
        const int moraPos = firstMora(b->head)->index;
        out << "@" << clamp(pos, 1, 19) << "+" << clamp(totals.breathGroups - pos + 1, 1, 19) << "&"
            << clamp(phrasePos, 1, 49) << "-" << clamp(totals.accentPhrases - phrasePos + 1, 1, 49) << "|"
            << clamp(moraPos, 1, 199) << "+" << clamp(totals.morae - moraPos + 1, 1, 199);
    } else {
        out << "xx-xx@xx+xx&xx-xx|xx+xx";
    }

    out << "/J:";
    if (nextBreath)
        breathValues(out, nextBreath, "_");
    else
        out << "xx_xx";

    out << "/K:" << clamp(totals.breathGroups, 1, 19) << "+" << clamp(totals.accentPhrases, 1, 49) << "-"
        << clamp(totals.morae, 1, 199);
}

}  // namespace

void JPCommonLabel_make(JPCommonLabel* label) {
    if (!label) return;
    // Old labels go first, so an utterance without phonemes ends with size 0 and none left over.
    label->size = 0;
    label->feature.clear();
    std::vector<const JPCommonLabelPhoneme*> phones;
    for (const JPCommonLabelPhoneme* p = label->phoneme_head; p; p = p->next) phones.push_back(p);
    if (phones.empty()) return;

    Totals totals{0, 0, 0};
    // Numbering must come before the first label is written, since the counts and positions are
    // derived from these indices. A repeated call starts again from 1.
    for (JPCommonLabelMora* m = label->mora_head; m; m = m->next) m->index = ++totals.morae;
    for (JPCommonLabelAccentPhrase* a = label->accent_head; a; a = a->next) a->index = ++totals.accentPhrases;
    for (JPCommonLabelBreathGroup* b = label->breath_head; b; b = b->next) b->index = ++totals.breathGroups;

    label->feature.reserve(phones.size() + 2);
    std::string text;  // one label at a time, then stored at its own size
    text.reserve(512);
    // k = 0 and k = N + 1 are the silences, so five phonemes give seven labels.
    for (std::size_t k = 0; k < phones.size() + 2; ++k) {
        writeLabel(phones, k, totals, text);
        label->feature.push_back(text);
    }
    label->size = static_cast<int>(label->feature.size());
}
