// The pronunciation pipeline: dictionary and classifier readings, rules, sandhi, SSML overrides,
// erhua and phonemes.
#include <algorithm>

#include "common/log.h"
#include "front/g2p/g2p.h"
#include "front/tn/engine/cmn/str.h"
#include "front/utils/ssml_utils.h"

namespace g2p {

namespace {

const char* const kErhuaKeptWords[] = {"\u7ea2\u5b69\u513f", "\u5b69\u513f", "\u5a74\u513f"};  // 红孩儿 孩儿 婴儿
const char* const kEr = "\u513f";                                                                    // 儿

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A syllable that can take the erhua of a following 儿.
bool takesErhua(const std::string& pinyin) {
    if (pinyin.empty()) return false;
    const char last = pinyin.back();
    return last == 'a' || last == 'e' || last == 'i' || last == 'o' || last == 'u' || last == 'n' ||
           endsWith(pinyin, "ng");
}

std::string utf8(const std::wstring& s) { return s.empty() ? std::string() : vyn::str::wcstombs(s, vyn::str::eUTF8); }

// 一 changes before a neutral syllable as before the tone its character has when read alone: 一个
// yi2 ge5, 一下 yi2 xia5. While the sandhi runs, each neutral syllable right after a 一 is lent the
// tone of its character's dictionary reading with the same pinyin; its own tone comes back afterwards.
class LentTones {
public:
    LentTones(Sentence& sentence, const g2p_model& model) {
        // Kept outside the word loop so that a 一 ending one word still counts for the first
        // syllable of the next, as when 一 and 下 are separate words.
        bool afterYi = false;
        for (core_type::word& w : sentence) {
            const std::vector<std::string> cs = utf8_chars(w.text);
            // Characters and syllables pair up only when there are as many of each.
            const bool paired = cs.size() == w.syllables.size();
            for (size_t k = 0; k < w.syllables.size(); ++k) {
                core_type::syllable& syl = w.syllables[k];
                // For 一个 with ge5, a dictionary reading ge4 makes the sandhi see tone 4. A
                // character without a toned reading of the same pinyin keeps tone 5.
                if (afterYi && paired && syl.tone == 5) {
                    const uint8_t own = citationTone(model, cs[k], syl.pinyin);
                    if (own != 0) {
                        lent_.push_back(&syl);
                        syl.tone = own;
                    }
                }
                afterYi = paired && cs[k] == kYi;
            }
            // A word with text but no syllables never enters the loop above, so the flag has to be
            // dropped here, or a 一 would reach across that word.
            if (!paired) afterYi = false;
        }
    }
    // Only syllables that had tone 5 are in the list, so writing 5 restores them exactly, whatever
    // the sandhi put there meanwhile.
    ~LentTones() {
        for (core_type::syllable* s : lent_) s->tone = 5;
    }
    LentTones(const LentTones&) = delete;
    LentTones& operator=(const LentTones&) = delete;

private:
    static constexpr const char* kYi = "\u4e00";  // 一

    // Tone 1 to 4 of the character's first reading with this pinyin, 0 without one.
    static uint8_t citationTone(const g2p_model& model, const std::string& ch, uint16_t pinyin) {
        const int v = model.char_dict().exactMatchSearch(std::string_view(ch));
        if (v < 0 || static_cast<size_t>(v) >= model.char_readings().size()) return 0;
        for (const core_type::syllable& r : model.char_readings()[static_cast<size_t>(v)])
            if (r.pinyin == pinyin && r.tone >= 1 && r.tone <= 4) return r.tone;
        return 0;
    }

    // Points into the syllable vectors of the sentence, so nothing may add, remove or move words
    // or syllables there until this object is destroyed.
    std::vector<core_type::syllable*> lent_;
};

core_type::word edgeWord() {
    core_type::word w;
    w.text = "_";
    w.pos = "_";
    return w;
}

}  // namespace

// Flattens the sentences into the rows the classifier features are drawn from. words and chars get
// two edge entries on each side, while word_pos and input_pos get none. For the words 你 and 好吗,
// chars is _ _ 你 好 吗 _ _, word_pos is S B E and input_pos is B I E.
bool g2p_model::gen_seq_words_chars(const std::vector<Sentence>& sentences, Sentence& words,
                                    std::vector<std::string>& chars, std::vector<std::string>& word_pos,
                                    std::vector<std::string>& input_pos) const {
    for (int i = 0; i < 2; ++i) {
        chars.emplace_back("_");
        words.push_back(edgeWord());
    }
    const size_t firstTag = input_pos.size();
    for (const Sentence& sentence : sentences) {
        for (const core_type::word& w : sentence) {
            words.push_back(w);
            std::vector<std::string> own;
            for (std::string& ch : utf8_chars(w.text)) {
                chars.push_back(std::move(ch));
                own.emplace_back("I");
                input_pos.emplace_back(input_pos.size() == firstTag ? "B" : "I");
            }
            if (own.size() == 1) {
                own[0] = "S";
            } else if (own.size() > 1) {
                own.front() = "B";
                own.back() = "E";
            }
            word_pos.insert(word_pos.end(), own.begin(), own.end());
        }
    }
    // An input without characters has no last tag to set.
    if (input_pos.size() > firstTag) input_pos.back() = input_pos.size() - firstTag == 1 ? "S" : "E";
    for (int i = 0; i < 2; ++i) {
        chars.emplace_back("_");
        words.push_back(edgeWord());
    }
    return true;
}

// Asks one character's model for its reading; w and c are positions in the padded rows. A usable
// label is a toneless pinyin followed by one digit: hang2 gives the index of hang and tone 2. On
// false, out is unchanged.
bool g2p_model::classify(const MaxentModel& model, const Sentence& padded, const std::vector<std::string>& chars,
                         int w, int c, const std::vector<std::string>& wordPos,
                         const std::vector<std::string>& inputPos, core_type::syllable& out) const {
    std::vector<std::string> features;
    gen_mecontext(padded, chars, w, c, wordPos, inputPos, features);
    const std::string* chosen = nullptr;
    float best = 0.f;
    const auto scores = model.eval_all(features);
    for (const auto& [label, p] : scores) {
        if (p > static_cast<double>(best)) {
            chosen = &label;
            best = static_cast<float>(p);
        }
    }
    if (!chosen || chosen->size() < 2) return false;
    const char digit = chosen->back();
    const int id = pinyinIndex(chosen->substr(0, chosen->size() - 1));
    // The first inventory entry "a" is a reading like any other (阿, 啊).
    if (digit < '1' || digit > '6' || id < 0) {
        TTS_VLOG("classifier label \"%s\" is no pinyin with a tone", chosen->c_str());
        return false;
    }
    out.pinyin = static_cast<uint16_t>(id);
    out.tone = static_cast<uint8_t>(digit - '0');
    out.phonemes.clear();
    return true;
}

// Fills the words that have no syllables yet. If no character has several readings, first readings
// are taken. Otherwise the whole word is looked up, then the longest dictionary word at each place
// from left to right; a character that no such word covers goes to its classifier or, without one,
// to its first reading.
void g2p_model::lookupSyllables(std::vector<Sentence>& sentences, const Sentence& padded,
                                const std::vector<std::string>& chars, const std::vector<std::string>& wordPos,
                                const std::vector<std::string>& inputPos) const {
    // w counts words in padded and so starts after the two edge words; base counts characters
    // without the padding.
    int w = 2, base = 0;
    for (Sentence& sentence : sentences) {
        for (core_type::word& word : sentence) {
            const std::vector<std::string> cs = utf8_chars(word.text);
            const int n = static_cast<int>(cs.size());
            // Saved before the counters move on: the branches below leave by continue, and the
            // next word needs correct counters even when this one is skipped.
            const int here = w, hereBase = base;
            ++w;
            base += n;
            // Syllables that came with the input are kept. If the first character has no reading,
            // the whole word stays without syllables.
            if (!word.syllables.empty() || cs.empty() || !charReading(cs[0])) continue;

            bool polyphonic = false;
            for (const std::string& ch : cs) {
                const auto r = charReading(ch);
                if (r && r->size() >= 2) {
                    polyphonic = true;
                    break;
                }
            }
            const int limit = std::min<int>(n, word.char_count);
            if (!polyphonic) {
                for (int k = 0; k < limit; ++k)
                    if (const auto r = charReading(cs[static_cast<size_t>(k)])) word.syllables.push_back(r->front());
                continue;
            }
            if (const auto r = wordReading(word.text)) {
                word.syllables = r->toVector();
                continue;
            }
            int p = 0;
            while (p < n) {
                // Longest dictionary word that starts here.
                std::optional<ReadingList> found;
                int length = 0;
                std::string rest;
                for (int q = p; q < n; ++q) rest += cs[static_cast<size_t>(q)];
                // The first try uses everything up to the word's end, then each step cuts off the
                // last character by its byte length. With p = 1 and n = 4 the keys cover
                // characters 1 to 3, 1 to 2, then 1 alone.
                for (int q = n; q > p && !found; --q) {
                    if (q < n) rest.resize(rest.size() - cs[static_cast<size_t>(q)].size());
                    if ((found = wordReading(rest))) length = q - p;
                }
                if (found) {
                    word.syllables.insert(word.syllables.end(), found->begin(), found->end());
                    p += length;  // by the key's characters, so an empty reading still moves on
                    continue;
                }
                const std::string& ch = cs[static_cast<size_t>(p)];
                const auto model = maxentModels_.find(ch);
                // A character with its own classifier does not fall back to the dictionary:
                // without a usable label it adds no syllable.
                if (model != maxentModels_.end()) {
                    core_type::syllable s;
                    // The 2 skips the leading edge entries of chars: for the first character of
                    // the first word, hereBase and p are 0 and the index is 2.
                    if (classify(model->second, padded, chars, here, hereBase + p + 2, wordPos, inputPos, s))
                        word.syllables.push_back(std::move(s));
                } else if (const auto r = charReading(ch)) {
                    word.syllables.push_back(r->front());
                }
                ++p;
            }
        }
    }
}

// Splits each syllable into an optional initial and a final, appended both to the word and to the
// syllable. j runs through the sentence's records and also moves on where a syllable yields no
// phonemes, so that later syllables keep their own record.
void g2p_model::makePhonemes(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos) const {
    for (size_t s = 0; s < sentences.size(); ++s) {
        const SsmlRecords* records = infos && s < infos->size() ? &(*infos)[s] : nullptr;
        size_t j = 0;
        for (core_type::word& word : sentences[s]) {
            // Records belong to characters: a word without syllables passes over all of its own.
            if (word.syllables.empty()) {
                j += word.char_count;
                continue;
            }
            const size_t m = word.syllables.size();
            for (size_t i = 0; i < m; ++i) {
                core_type::syllable& syl = word.syllables[i];
                if (syl.pinyin == kErhuaPinyin || syl.pinyin >= inventory_.size()) {
                    ++j;  // the 儿 of an erhua still has its record
                    continue;
                }
                std::string pinyin = inventory_[syl.pinyin];
                // The r goes to the syllable directly before a closing erhua marker: 花儿, held as
                // hua and the marker, is split as huar, giving h and uar.
                if (m >= 2 && i == m - 2 && word.syllables[m - 1].pinyin == kErhuaPinyin) pinyin += 'r';
                if (m == 1 && word.text == "\u5466") syl.tone = 5;  // 呦
                std::string initial, final;
                if (!separatePinyin(pinyin, syl.tone, initial, final)) {
                    ++j;
                    continue;
                }
                core_type::phoneme attrs;
                if (records && j < records->size()) {
                    const auto& r = (*records)[j];
                    attrs.extra1 = utf8(r.prosody.pitch);
                    attrs.extra2 = utf8(r.prosody.rate);
                    attrs.extra3 = utf8(r.prosody.volume);
                    attrs.extra6 = utf8(r.actionType);
                }
                // "0" is the splitter's mark for no initial. The tone sits on the final alone: hao
                // with tone 3 gives h with tone 0 and ao with tone 3.
                if (initial != "0") {
                    core_type::phoneme ph = attrs;
                    ph.text = initial;
                    ph.tone = 0;
                    word.phonemes.push_back(ph);
                    syl.phonemes.push_back(std::move(ph));
                }
                core_type::phoneme ph = attrs;
                ph.text = final;
                ph.tone = syl.tone;
                word.phonemes.push_back(ph);
                syl.phonemes.push_back(std::move(ph));
                ++j;
            }
        }
    }
}

// The order of the steps matters: readings must exist before the polyphone and sandhi rules can
// change them, SSML is applied on top of their results, and erhua has to be marked before phonemes
// are made. The length check comes last, so on false the sentences already hold their new
// syllables and phonemes.
bool g2p_model::run(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos) {
    Sentence padded;
    std::vector<std::string> chars, wordPos, inputPos;
    gen_seq_words_chars(sentences, padded, chars, wordPos, inputPos);
    lookupSyllables(sentences, padded, chars, wordPos, inputPos);

    for (Sentence& sentence : sentences)
        for (core_type::word& w : sentence) w.pron_fixed = 0;

    static const SsmlRecords kNoRecords;
    for (size_t s = 0; s < sentences.size(); ++s) {
        process_polyphone(sentences[s]);
        {
            // The inner block ends the loan right after the sandhi, so the SSML step already finds
            // the neutral tones back in place.
            const LentTones lent(sentences[s], *this);
            process_sandhi(sentences[s]);
        }
        if (infos) process_ssml(sentences[s], s < infos->size() ? (*infos)[s] : kNoRecords);
    }

    // Erhua: a 儿 after a syllable that can take it joins that syllable.
    for (Sentence& sentence : sentences) {
        // k moves on only when the word stays; after an erase the next word already stands at k.
        for (size_t k = 0; k < sentence.size();) {
            core_type::word& w = sentence[k];
            const bool kept = std::any_of(std::begin(kErhuaKeptWords), std::end(kErhuaKeptWords),
                                          [&](const char* t) { return w.text == t; });
            if (kept || !endsWith(w.text, kEr) || (!w.syllables.empty() && w.syllables.back().pinyin == kErhuaPinyin)) {
                ++k;
                continue;
            }
            const size_t m = w.syllables.size();
            // 儿 inside a word: for 花儿 read hua1 er2, hua ends in a, so the pinyin of er becomes
            // the marker and the word still has two syllables.
            if (utf8_chars(w.text).size() >= 2 && m >= 2) {
                if (w.syllables[m - 2].pinyin < inventory_.size() && takesErhua(inventory_[w.syllables[m - 2].pinyin]))
                    w.syllables[m - 1].pinyin = kErhuaPinyin;
                ++k;
                continue;
            }
            // A 儿 that is a word of its own can join only the word before it in the same sentence.
            // At k = 0, or after a word without syllables, it stays as it is.
            if (w.text == kEr && k > 0 && !sentence[k - 1].syllables.empty()) {
                core_type::word& prev = sentence[k - 1];
                const uint16_t last = prev.syllables.back().pinyin;
                if (last < inventory_.size() && takesErhua(inventory_[last])) {
                    prev.text += kEr;
                    prev.char_count = static_cast<uint8_t>(prev.char_count + 1);
                    // The merged word now ends where 儿 ended, so it takes that boundary. This has
                    // to come before the erase, after which w no longer refers to 儿.
                    prev.boundary = w.boundary;
                    core_type::syllable er;
                    er.pinyin = kErhuaPinyin;
                    er.tone = 0;
                    prev.syllables.push_back(std::move(er));
                    sentence.erase(sentence.begin() + static_cast<long>(k));
                    continue;
                }
            }
            ++k;
        }
    }

    makePhonemes(sentences, infos);

    if (!infos) return true;
    static const SsmlRecords kEmpty;
    for (size_t s = 0; s < sentences.size(); ++s) {
        std::string joined;
        for (const core_type::word& w : sentences[s]) joined += w.text;
        if (!check_length(s < infos->size() ? (*infos)[s] : kEmpty, joined)) {
            tts::log::progress("src/front/g2p/g2p", "get_phonemes", 1402, "check_length error");
            return false;
        }
    }
    return true;
}

void g2p_model::get_phonemes(std::vector<Sentence>& sentences) { run(sentences, nullptr); }

bool g2p_model::get_phonemes(std::vector<Sentence>& sentences, std::vector<SsmlRecords>& infos) {
    return run(sentences, &infos);
}

// Carries syllables and tags over to another segmentation by running through both character by
// character. If in has the words AB and C and out has A and BC, A gets the first syllable and BC
// the other two. Results are appended to what the words of out already hold.
void g2p_model::merge_core_type(const Sentence& in, Sentence& out) const {
    std::vector<const core_type::syllable*> syllables;
    std::vector<std::string> tags;
    for (const core_type::word& w : in) {
        for (const core_type::syllable& s : w.syllables) syllables.push_back(&s);
        for (int i = 0; i < w.char_count; ++i) tags.push_back(w.pos);
    }
    size_t nextSyllable = 0, nextChar = 0;
    for (core_type::word& w : out) {
        for (const std::string& ch : utf8_chars(w.text)) {
            // Another segmentation of other characters runs out of syllables or tags: stop taking them.
            if (charDict_.exactMatchSearch(std::string_view(ch)) >= 0 && nextSyllable < syllables.size()) {
                // A syllable is used up only by a character found in the dictionary, while each
                // character uses up a tag, so the two counters can differ.
                const core_type::syllable& s = *syllables[nextSyllable++];
                w.syllables.push_back(s);
                w.phonemes.insert(w.phonemes.end(), s.phonemes.begin(), s.phonemes.end());
            }
            // Overwritten at each character, so the word ends up with the tag of its last
            // character that has one.
            if (nextChar < tags.size()) w.pos = tags[nextChar];
            ++nextChar;
        }
    }
}

}  // namespace g2p
