// Filling the utterance word by word: Japanese pronunciations split into morae and phones, pauses,
// questions, long vowels and devoiced vowels, accent phrases and breath groups, and English text
// turned into English phones.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "front-japan/jtalk/jpcommon/eng_parse.h"
#include "front-japan/jtalk/jpcommon/jpcommon_label.h"
#include "front-japan/jtalk/jpcommon/label_tables.h"

namespace {

constexpr std::string_view kPause = "、";
constexpr std::string_view kQuestion = "？";
constexpr std::string_view kLongVowel = "ー";
constexpr std::string_view kUnvoice = "’";
// English phone names are cut to this many characters.
constexpr std::size_t kMaxEnglishPhone = 15;

void warn(const char* function, const char* message) {
    std::fprintf(stderr, "WARNING: %s() in jpcommon_label: %s\n", function, message);
}

// `node`, just stored, becomes the last of its level's list (`head`, `tail`) of the utterance.
template <typename Node>
Node* linkAtEnd(Node& node, Node*& head, Node*& tail) {
    node.prev = tail;
    if (tail)
        tail->next = &node;
    else
        head = &node;
    tail = &node;
    return &node;
}

// `node` becomes the last child of `parent` (its first too when it had none); nothing without a parent.
template <typename Node, typename Parent>
void endParent(Node& node, Parent* parent) {
    if (!parent) return;
    if (!parent->head) parent->head = &node;
    parent->tail = &node;
}

// With a null mora the phoneme joins only the utterance's flat list, which is how a pause sits
// between morae without counting as one.
JPCommonLabelPhoneme* appendPhoneme(JPCommonLabel* label, std::string_view name, JPCommonLabelMora* mora) {
    JPCommonLabelPhoneme& p = label->phoneme_store.emplace_back();
    p.phoneme = name;
    p.up = mora;
    endParent(p, mora);
    return linkAtEnd(p, label->phoneme_head, label->phoneme_tail);
}

// A new mora at the end of the utterance, the last mora of `word`.
JPCommonLabelMora* appendMora(JPCommonLabel* label, std::string_view text, JPCommonLabelWord* word) {
    JPCommonLabelMora& m = label->mora_store.emplace_back();
    m.mora = text;
    m.up = word;
    endParent(m, word);
    return linkAtEnd(m, label->mora_head, label->mora_tail);
}

JPCommonLabelWord* appendWord(JPCommonLabel* label, const char* pron, const char* pos, const char* ctype,
                              const char* cform) {
    JPCommonLabelWord& w = label->word_store.emplace_back();
    // The word has no mora and no phrase yet: the caller must add a mora, and attachWord must link
    // the phrase before labels are written.
    JPCommonLabelWord_initialize(&w, pron, pos, ctype, cform, nullptr, nullptr, label->word_tail);
    return linkAtEnd(w, label->word_head, label->word_tail);
}

JPCommonLabelBreathGroup* appendBreathGroup(JPCommonLabel* label) {
    JPCommonLabelBreathGroup& b = label->breath_store.emplace_back();
    return linkAtEnd(b, label->breath_head, label->breath_tail);
}

void appendAccentPhrase(JPCommonLabel* label, JPCommonLabelWord* word, int acc, JPCommonLabelBreathGroup* breath) {
    JPCommonLabelAccentPhrase& a = label->accent_store.emplace_back();
    a.accent = acc;
    a.head = a.tail = word;
    a.up = breath;
    linkAtEnd(a, label->accent_head, label->accent_tail);
    endParent(a, breath);
    word->up = &a;
}

// Places a newly made word in an accent phrase: its own new one, or the last one when it chains.
void attachWord(JPCommonLabel* label, JPCommonLabelWord* word, int acc, int chain_flag) {
    // The first word opens a breath group and a phrase whatever its chain_flag, as there is
    // nothing to chain to.
    if (!word->prev || !label->accent_tail) {
        appendAccentPhrase(label, word, acc, appendBreathGroup(label));
        return;
    }
    // A chained word only moves the phrase's end, so its own `acc` is dropped and the phrase keeps
    // the accent of its first word. A flag other than 1, such as the node's default -1, starts a
    // new phrase.
    if (chain_flag == 1) {
        JPCommonLabelAccentPhrase* a = label->accent_tail;
        a->tail = word;
        word->up = a;
        return;
    }
    // The new word's phonemes are already in the list, so the phoneme after the previous word's
    // last one is either a pause, which opens a new breath group, or the new word's first phone.
    const JPCommonLabelPhoneme* last = word->prev->tail ? word->prev->tail->tail : nullptr;
    const bool afterPause = last && last->next && last->next->phoneme == "pau";
    appendAccentPhrase(label, word, acc, afterPause ? appendBreathGroup(label) : label->breath_tail);
}

void devoice(JPCommonLabelPhoneme* phoneme) {
    for (const jpcommon::VowelPair& pair : jpcommon::devoicedVowels()) {
        if (phoneme->phoneme == pair.voiced) {
            phoneme->phoneme = pair.devoiced;
            return;
        }
    }
    // A phone that the table does not hold stays as it is.
    std::fprintf(stderr, "WARNING: JPCommonLabelPhoneme_convert_unvoice() in jpcommon_label: %s cannot be unvoiced.\n",
                 phoneme->phoneme.c_str());
}

// A pause waiting to be spoken becomes a phoneme before the next mora (none at the utterance start).
void flushPause(JPCommonLabel* label) {
    if (!label->short_pause_flag) return;
    // Nothing has been spoken yet, so the request is dropped and the utterance does not open with
    // this pause.
    if (!label->phoneme_tail) {
        label->short_pause_flag = 0;
        return;
    }
    if (label->phoneme_tail->phoneme == "pau") {
        warn("JPCommonLabel_insert_word", "Short pause should not be chained.");
        return;
    }
    appendPhoneme(label, "pau", nullptr);
    label->short_pause_flag = 0;
}

void markQuestion(JPCommonLabel* label) {
    JPCommonLabelPhoneme* p = label->phoneme_tail;
    if (!p) {
        warn("JPCommonLabel_push_word", "First mora should not be question flag.");
        return;
    }
    // A question mark after a pause belongs to the phrase before it, and a pause without a mora
    // has no phrase to climb to.
    if (p->phoneme == "pau" && p->prev) p = p->prev;
    JPCommonLabelAccentPhrase* a = p->up && p->up->up ? p->up->up->up : nullptr;
    if (a && a->emotion.empty()) a->emotion = "1";
}

void pushJapanese(JPCommonLabel* label, const char* pronText, const char* pos, const char* ctype, const char* cform,
                  int acc, int chain_flag) {
    const std::string_view pron = pronText ? pronText : "";
    if (pron == kPause) {
        // Only a flag is set; the pause phoneme is written when the next Japanese mora arrives.
        // Two pause marks in a row thus yield one pause, and a mark with no mora after it yields
        // none.
        label->short_pause_flag = 1;
        return;
    }
    if (pron == kQuestion) {
        markQuestion(label);
        // A question mark also asks for a pause, so the next word opens a new breath group unless
        // it chains.
        label->short_pause_flag = 1;
        return;
    }
    JPCommonLabelWord* word = nullptr;
    std::string_view rest = pron;
    while (!rest.empty()) {
        if (rest.substr(0, kLongVowel.size()) == kLongVowel) {
            // The mark becomes a mora of its own that repeats the last phone: after a final "o" it
            // adds another "o". It goes to the utterance's last word, so a pronunciation that
            // starts with the mark lengthens the word before, unless a pause is pending.
            if (label->phoneme_tail && !label->short_pause_flag) {
                const std::string previous = label->phoneme_tail->phoneme;
                appendPhoneme(label, previous, appendMora(label, kLongVowel, label->word_tail));
            } else {
                warn("JPCommonLabel_push_word", "First mora should not be long vowel symbol.");
            }
            rest.remove_prefix(kLongVowel.size());
            continue;
        }
        if (rest.substr(0, kUnvoice.size()) == kUnvoice) {
            // `word` is set only once this pronunciation has given a mora, so a leading mark
            // cannot devoice the previous word's vowel.
            if (label->phoneme_tail && word)
                devoice(label->phoneme_tail);
            else
                warn("JPCommonLabel_push_word", "First mora should not be unvoice flag.");
            rest.remove_prefix(kUnvoice.size());
            continue;
        }
        const jpcommon::MoraRow* row = jpcommon::findMora(rest);
        if (!row) {
            const std::string text(rest);
            std::fprintf(stderr, "WARNING: JPCommonLabel_push_word() in jpcommon_label: %s is wrong mora list.\n",
                         text.c_str());
            // Morae read so far are kept and only the remainder is dropped; if no mora was found,
            // no word is added.
            break;
        }
        // The pause has to precede the word's first phone, since attachWord looks for it there.
        flushPause(label);
        if (!word) word = appendWord(label, pronText, pos, ctype, cform);
        JPCommonLabelMora* mora = appendMora(label, row->text, word);
        appendPhoneme(label, row->phone1, mora);
        if (row->phone2) appendPhoneme(label, row->phone2, mora);
        // The loop moves on only if the matched text is a non-empty prefix of `rest`, which
        // findMora must guarantee.
        rest.remove_prefix(std::strlen(row->text));
    }
    if (word) attachWord(label, word, acc, chain_flag);
}

// The phone name of an English phone-info record: its leading lower-case letters and "_".
std::string_view englishPhoneName(const char* record) {
    // The closing zero byte fails the test too, so the scan stays within the record. A record that
    // begins "eng_ah 12" gives "eng_ah"; the view points into the record, which must live until
    // the name is copied.
    std::size_t n = 0;
    while (n < kMaxEnglishPhone && ((record[n] >= 'a' && record[n] <= 'z') || record[n] == '_')) ++n;
    return std::string_view(record, n);
}

void pushEnglish(JPCommonEnglishParser parser, const char* english, JPCommonLabel* label, const char* pron,
                 const char* pos, const char* ctype, const char* cform, int acc, int chain_flag) {
    // Only a text that is exactly "a" is replaced; a longer text holding an "a" passes as it is.
    const std::string text = std::strcmp(english, "a") == 0 ? "er" : english;
    int count = 0;
    char** records = parser ? parser(text.c_str(), &count) : nullptr;
    JPCommonLabelWord* word = nullptr;
    for (int i = 0; records && i < count; ++i) {
        if (!records[i]) continue;
        const std::string_view phone = englishPhoneName(records[i]);
        // A word is made only when the utterance has none. Otherwise the phones join the last
        // word, and `pron`, `pos`, `acc` and the other fields go unused. Each phone is a mora of
        // its own, so four records add four morae to that word's phrase.
        if (!label->word_tail) {
            label->short_pause_flag = 0;
            word = appendWord(label, pron, pos, ctype, cform);
        }
        appendPhoneme(label, phone, appendMora(label, "mm", label->word_tail));
    }
    // The records are freed only after the loop because `phone` points into them; appendPhoneme
    // has copied the names by now.
    if (records) {
        for (int i = 0; i < count; ++i) std::free(records[i]);
        std::free(records);
    }
    // Phones added to an existing word need no placing, since that word already has its phrase.
    if (word) attachWord(label, word, acc, chain_flag);
}

}  // namespace

void JPCommonLabel_push_word_with(JPCommonEnglishParser parser, const char* english, JPCommonLabel* label,
                                  const char* pron, const char* pos, const char* ctype, const char* cform, int acc,
                                  int chain_flag) {
    if (!label) return;
    if (english && *english)
        pushEnglish(parser, english, label, pron, pos, ctype, cform, acc, chain_flag);
    else
        pushJapanese(label, pron, pos, ctype, cform, acc, chain_flag);
}

void JPCommonLabel_push_word(const char* english, JPCommonLabel* label, const char* pron, const char* pos,
                             const char* ctype, const char* cform, int acc, int chain_flag) {
    JPCommonLabel_push_word_with(eng_parse, english, label, pron, pos, ctype, cform, acc, chain_flag);
}
