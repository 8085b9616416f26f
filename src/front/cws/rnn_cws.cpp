/*
 * Cuts text into sentences and sentences into tagged words. A sentence first becomes units:
 * dictionary words, blanks and SSML w runs are fixed and stand in as markers such as "_n", while
 * other characters stay free. Two recurrent passes score the units, and class 0 means that the
 * word goes on, class d that it ends with tag d - 1. Fixed units keep the class of their marker,
 * free ones take the best score allowed, and the units are then joined into words. User words pass
 * through add_words, build_user_dict and open_user_dict, in that order, before they can match.
 */
#include "front/cws/rnn_cws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>

#include "common/log.h"
#include "front/cws/cws_tables.h"
#include "front/utils/ssml_utils.h"
#include "front/utils/tiny_utf8.h"
#include "front/utils/util_strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rnn_cws {

namespace {

// The result counts from 0, whereas classes count from 1 because class 0 is "continue". Callers
// add 1 to turn a tag into a class.
int tagIndex(std::string_view tag) {
    for (size_t i = 0; i < kPosTagCount; ++i)
        if (tag == kPosTags[i]) return static_cast<int>(i);
    return -1;
}

int syllableIndex(std::string_view base) {
    for (size_t i = 0; i < kSyllableCount; ++i)
        if (base == kSyllables[i]) return static_cast<int>(i);
    return -1;
}

// A user pronunciation syllable: a known base followed by a tone digit 1-6, or exactly "er_".
bool validSyllable(const std::string& s) {
    // Tested before the tone, because this syllable ends in an underscore and would fail the digit
    // check below.
    if (s == "er_") return true;
    if (s.size() < 2) return false;
    const char tone = s.back();
    if (tone < '1' || tone > '6') return false;
    return syllableIndex(std::string_view(s).substr(0, s.size() - 1)) >= 0;
}

// Expects a string that validSyllable accepted: an unknown base would turn the -1 of the search
// into 65535. "ma3" gives the index of "ma" and tone 3.
core_type::syllable toSyllable(const std::string& s) {
    core_type::syllable syl;
    if (s == "er_") {
        syl.pinyin = kErhuaSyllable;
        syl.tone = 0;
        return syl;
    }
    syl.pinyin = static_cast<uint16_t>(syllableIndex(std::string_view(s).substr(0, s.size() - 1)));
    syl.tone = static_cast<uint8_t>(s.back() - '0');
    return syl;
}

// UTF-8 characters of text, each as long as its lead byte says (cut at the end of the text).
std::vector<std::string> characters(const std::string& text) {
    // The pieces joined again give the text byte for byte, which the byte offsets in buildUnits
    // and the length check in segment build on.
    std::vector<std::string> out;
    for (size_t o = 0; o < text.size();) {
        const size_t n = std::min<size_t>(static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[o])), text.size() - o);
        out.emplace_back(text, o, n);
        o += n;
    }
    return out;
}

bool isSentencePunc(const std::string& ch) {
    for (const char* p : kSentencePuncs)
        if (ch == p) return true;
    return false;
}

bool isBlank(const std::string& ch) { return ch == " " || ch == "\t" || ch == "\u3000"; }

uint8_t charCount(const std::string& s) { return static_cast<uint8_t>(tiny_utf8::tiny_utf8_len(s.c_str())); }

// Every entry's length at least 1 and every tag known; (length, tag) byte pairs.
bool lexiconEntriesValid(std::string_view entries) {
    static_assert(kPosTagCount < 256, "tags are one byte");
    const auto* bytes = reinterpret_cast<const uint8_t*>(entries.data());
    const size_t n = entries.size();
    size_t i = 0;
    uint8_t faults = 0;
#if defined(__SSE2__)
    // Eight entries a turn: lengths in the even bytes, tags in the odd ones.
    const __m128i even = _mm_set1_epi16(0x00ff);
    const __m128i odd = _mm_set1_epi16(static_cast<short>(0xff00));
    // SSE2 has no unsigned byte comparison, so "tag >= 65" is tested as max(tag, 65) == tag. A tag
    // of 64 becomes 65 and differs, a tag of 65 stays equal and is marked bad.
    const __m128i firstBadTag = _mm_set1_epi8(static_cast<char>(kPosTagCount));
    __m128i bad = _mm_setzero_si128();
    // i never exceeds n, so the unsigned difference cannot wrap. Faults are gathered without
    // leaving the loop early, and the result is looked at once after it.
    for (; n - i >= 16; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i emptyLength = _mm_and_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), even);
        const __m128i unknownTag = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, firstBadTag), x), odd);
        bad = _mm_or_si128(bad, _mm_or_si128(emptyLength, unknownTag));
    }
    faults = static_cast<uint8_t>(_mm_movemask_epi8(bad) != 0);
#endif
    // Takes up where the vector loop stopped, or does all the work without SSE2. For 20 bytes the
    // loop above covers 16 and this one the pairs at 16 and 18.
    for (; i + 1 < n; i += 2) faults |= static_cast<uint8_t>((bytes[i] == 0) | (bytes[i + 1] >= kPosTagCount));
    return faults == 0;
}

}  // namespace

// The four vectors run in parallel, so whoever adds a unit must push to all of them. The texts
// joined in order give back the sentence, blanks included.
struct cws_model::Units {
    std::vector<std::string> units;  // unit strings (markers for fixed units)
    std::vector<std::string> texts;  // text each unit stands for
    std::vector<uint8_t> fixed;      // 1 for fixed units
    std::vector<uint8_t> user;       // 1 for fixed units that came from the user dictionary
};

// The block is preceded by its length, and all parsing goes through a sub-cursor of that length. A
// failure inside is passed on to the caller's cursor, and loaded_ stays false, which keeps segment
// and add_words from using half-read tables.
cws_model::cws_model(tts::Cursor& cursor) {
    const uint32_t L = cursor.u32();
    tts::Cursor block = cursor.sub(L);
    if (!cursor.ok() || !read(block)) {
        cursor.fail();
        loaded_ = false;
        return;
    }
    loaded_ = true;
}

cws_model::~cws_model() = default;

// The order of the reads is the serialized layout and must not change. Sizes are compared with the
// bytes left before storage is allocated for them, and the member counts are set at the very end,
// after all checks have passed.
bool cws_model::read(tts::Cursor& c) {
    const uint32_t V = c.u32();
    const int32_t C = c.i32();
    // At least two rows are needed because score falls back to row 1 for a unit that the
    // vocabulary lacks.
    if (!c.ok() || V < 2 || C < 1) return false;
    // Widened to 64 bits before multiplying, since the product of two 32-bit counts could wrap and
    // slip under the size check.
    const uint64_t codeBytes = static_cast<uint64_t>(V) * static_cast<uint64_t>(C);
    if (codeBytes > c.remaining()) return false;
    embedding_codes_.resize(static_cast<size_t>(codeBytes));
    c.readBytes(embedding_codes_.data(), embedding_codes_.size());
    embedding_scale_.resize(static_cast<size_t>(C));
    embedding_offset_.resize(static_cast<size_t>(C));
    c.readArray(embedding_scale_.data(), embedding_scale_.size());
    c.readArray(embedding_offset_.data(), embedding_offset_.size());
    const int32_t D = c.i32();
    const int32_t H = c.i32();
    // Two classes are the least that can decide anything: continue and one ending class. 66 is
    // class 0 plus the 65 tags, so class - 1 stays a valid index into kPosTags.
    if (!c.ok() || D < 2 || D > 66 || H < 1) return false;
    const uint64_t weightCount = 2ull * static_cast<uint64_t>(H) * static_cast<uint64_t>(D);
    if (weightCount > c.remaining() / 4) return false;
    // Rows 0..H-1 belong to the forward pass and H..2H-1 to the backward pass, and score splits
    // them the same way.
    output_weights_.resize(2 * H, D);
    for (Eigen::Index r = 0; r < 2 * H; ++r)
        for (Eigen::Index k = 0; k < D; ++k) output_weights_(r, k) = c.f32();
    output_bias_.resize(D);
    for (Eigen::Index k = 0; k < D; ++k) output_bias_(k) = c.f32();
    forward_cell_ = std::make_unique<core_rnn_cell::GRUCell>(c, H, C);
    backward_cell_ = std::make_unique<core_rnn_cell::GRUCell>(c, H, C);
    if (!c.ok()) return false;
    if (!vocab_trie_.load(c)) return false;
    if (!lexicon_trie_.load(c)) return false;
    const uint32_t N3 = c.u32();
    if (!c.ok() || static_cast<uint64_t>(N3) * 2 > c.remaining()) return false;
    // (uint8 length, uint8 tag) per entry, read where they lie.
    const std::string_view entries = c.bytes(static_cast<size_t>(N3) * 2);
    if (!c.ok()) return false;
    if (!lexiconEntriesValid(entries)) return false;
    // An entry is its two bytes, in their order.
    static_assert(sizeof(lexicon_entry) == 2 && std::is_trivially_copyable_v<lexicon_entry>, "entry layout");
    lexicon_entries_.resize(N3);
    if (N3 > 0) std::memcpy(lexicon_entries_.data(), entries.data(), entries.size());
    // The largest value stored in a trie must be a row or entry that exists. Otherwise a lookup
    // could name an index past the end of its table.
    if (vocab_trie_.maxValue() >= static_cast<int64_t>(V)) return false;
    if (lexicon_trie_.maxValue() >= static_cast<int64_t>(N3)) return false;
    vocab_rows_ = V;
    embedding_size_ = C;
    class_count_ = D;
    hidden_size_ = H;
    return true;
}

// Takes the longest lexicon word that begins rest and leaves entry untouched when there is none.
// The entry's length counts characters, not bytes, so callers compare it with the number of
// characters left.
bool cws_model::lexiconMatch(std::string_view rest, lexicon_entry& entry) const {
    const tts::DartsImage::PrefixMatches m = lexicon_trie_.commonPrefixSearch(rest);
    const int v = m.longest();
    if (v < 0 || static_cast<size_t>(v) >= lexicon_entries_.size()) return false;
    entry = lexicon_entries_[static_cast<size_t>(v)];
    return true;
}

// Works like lexiconMatch on the user's words, and finds nothing while the user dictionary is not
// active.
bool cws_model::userMatch(std::string_view rest, user_entry& entry) const {
    if (!user_dict_active()) return false;
    const tts::DartsImage::PrefixMatches m = user_trie_.commonPrefixSearch(rest);
    const int v = m.longest();
    if (v < 0 || static_cast<size_t>(v) >= user_entries_.size()) return false;
    entry = user_entries_[static_cast<size_t>(v)];
    return true;
}

// Entry tags count from 0 and classes from 1, so punctuation is class 61 but tag 60.
bool cws_model::is_punc(const std::string& ch) const {
    lexicon_entry e;
    return loaded_ && lexiconMatch(ch, e) && e.tag == kClassW - 1;
}

// Takes a word and optionally its syllables joined by "-", as in "ma1-ma5". All checks come before
// the first push, so a refused word leaves the lists as they were. An accepted one cannot match
// until build_user_dict has run again.
bool cws_model::add_words(std::vector<std::string>& fields) {
    if (!loaded_ || fields.empty() || fields.size() > 2) return false;
    const std::string& word = fields[0];
    // The character count below reads a C string and would stop at an embedded zero byte, so a
    // longer word could pass the limit.
    if (word.empty() || word.find('\0') != std::string::npos) return false;
    if (static_cast<size_t>(tiny_utf8::tiny_utf8_len(word.c_str())) > kMaxUserWordChars) return false;
    // A word that the lexicon already lists is refused, so user entries add words but never
    // replace one.
    if (lexicon_trie_.exactMatchSearch(std::string_view(word)) >= 0) return false;
    std::vector<std::string> syllables;
    if (fields.size() == 2) {
        // The splitter drops an empty last piece; a trailing "-" still stands for an empty syllable.
        if (fields[1].empty() || fields[1].back() == '-') return false;
        util::split(syllables, fields[1], "-");
        for (const std::string& s : syllables)
            if (!validSyllable(s)) return false;
    }
    if (std::find(user_words_.begin(), user_words_.end(), word) != user_words_.end()) return false;
    // The three lists share one index, which user_entry::word stores. They must grow together, and
    // their order must not change after a build.
    user_words_.push_back(word);
    user_tags_.push_back("n");
    user_prons_.push_back(std::move(syllables));
    return true;
}

// Rebuilds trie and entries from the word lists. Entry k belongs to the k-th sorted key, which is
// the value a lookup returns. Words added as "b", "a" give the keys "a", "b", and entry 0 then
// points to word 1.
void cws_model::build_user_dict() {
    std::vector<size_t> order(user_words_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return user_words_[a] < user_words_[b]; });
    std::vector<std::string> keys;
    std::vector<user_entry> entries;
    for (size_t i : order) {
        // Equal words are neighbours after sorting, and the stable sort keeps the one added
        // earlier in front.
        if (!keys.empty() && keys.back() == user_words_[i]) continue;  // the first occurrence wins
        user_entry e;
        e.length = charCount(user_words_[i]);
        e.tag = static_cast<uint8_t>(std::max(0, tagIndex(user_tags_[i])));
        e.word = static_cast<int32_t>(i);
        keys.push_back(user_words_[i]);
        entries.push_back(e);
    }
    user_entries_ = std::move(entries);
    user_trie_.clear();
    // When the build fails both sides are emptied, so no lookup can pair a key with an entry of
    // another build.
    if (!keys.empty() && !user_trie_.build(keys)) {
        user_trie_.clear();
        user_entries_.clear();
    }
}

bool cws_model::open_user_dict() {
    user_dict_open_ = true;
    return true;
}

void cws_model::close_user_dict() { user_dict_open_ = false; }

// Also closes the dictionary, so new words need add_words, build_user_dict and a fresh
// open_user_dict. Emptying the trie is what ends the matches.
void cws_model::clear_user_dict() {
    user_words_.clear();
    user_tags_.clear();
    user_prons_.clear();
    user_dict_open_ = false;
    user_trie_.clear();
}

namespace {

// Cuts characters into sentences: a maximal run of other characters and the run of sentence
// punctuation that closes it. Each completed sentence goes to done(), which takes it over.
template <class Done>
void walkSentences(const std::vector<std::string>& chars, Done done) {
    // With x for an ordinary character and P for sentence punctuation, "xxPPxP" yields "xxPP" and
    // "xP". Punctuation at the very start forms a sentence by itself, and "PPx" yields "PP" and
    // "x".
    std::vector<std::string> current;
    for (size_t i = 0; i < chars.size();) {
        if (!isSentencePunc(chars[i])) {
            current.push_back(chars[i++]);
            continue;
        }
        while (i < chars.size() && isSentencePunc(chars[i])) current.push_back(chars[i++]);
        done(current);
        // done() may have moved the content out, and clear() brings the vector back to a known
        // empty state for the next sentence.
        current.clear();
    }
    // Text that ends without closing punctuation still counts as a sentence, while empty text
    // yields none.
    if (!current.empty()) done(current);
}

}  // namespace

bool cws_model::split_sentence(std::string& text, std::vector<std::vector<std::string>>& sentences) {
    sentences.clear();
    walkSentences(characters(text), [&](std::vector<std::string>& s) { sentences.push_back(std::move(s)); });
    return true;
}

bool cws_model::split_sentence(std::string& text, std::vector<std::vector<std::string>>& sentences,
                               std::vector<SSMLInfo>& infos, std::vector<std::vector<SSMLInfo>>& sentence_infos) {
    sentences.clear();
    const std::vector<std::string> chars = characters(text);
    // There must be one info per character of the text, because sentences pick theirs by character
    // position. On a mismatch nothing is cut and sentences stays empty.
    if (infos.size() != chars.size()) {
        tts::log::progress("src/front/cws/rnn_cws", "split_sentence", 448,
                           "WARNINIG: sysl_ssml_info length:%d is not equal to sentence length:%d\n",
                           static_cast<int>(infos.size()), static_cast<int>(chars.size()));
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return false;
    }
    int position = 0;
    walkSentences(chars, [&](std::vector<std::string>& s) {
        process_ssml_tag(infos, s, position, sentences, sentence_infos);
    });
    return true;
}

// Hands one sentence over together with its slice of infos and moves position on by its length.
// Sentences of 4 and 2 characters get infos 0..3 and 4..5.
bool cws_model::process_ssml_tag(std::vector<SSMLInfo>& infos, std::vector<std::string>& sentence, int& position,
                                 std::vector<std::vector<std::string>>& sentences,
                                 std::vector<std::vector<SSMLInfo>>& sentence_infos) {
    // Read before the sentence is moved away, because position still has to advance by this count
    // afterwards.
    const size_t n = sentence.size();
    const size_t from = std::min(static_cast<size_t>(std::max(position, 0)), infos.size());
    const size_t to = std::min(from + n, infos.size());
    sentence_infos.emplace_back(infos.begin() + static_cast<std::ptrdiff_t>(from),
                                infos.begin() + static_cast<std::ptrdiff_t>(to));
    sentences.push_back(std::move(sentence));
    sentence.clear();
    position += static_cast<int>(n);
    return true;
}

// Returns one row per unit and one column per class. These are raw sums, not probabilities, which
// is enough for picking the largest; the tagger in buildUnits normalises them itself.
core_rnn_cell::Matrix cws_model::score(std::vector<std::string>& units) const {
    const Eigen::Index T = static_cast<Eigen::Index>(units.size());
    const Eigen::Index C = embedding_size_;
    core_rnn_cell::Matrix X(T, C);
    for (Eigen::Index t = 0; t < T; ++t) {
        int row = vocab_trie_.exactMatchSearch(std::string_view(units[static_cast<size_t>(t)]));
        if (row < 0 || static_cast<uint32_t>(row) >= vocab_rows_) row = 1;
        const uint8_t* codes = embedding_codes_.data() + static_cast<size_t>(row) * static_cast<size_t>(C);
        // Embeddings are stored as one byte per value, and adding 0.5 takes the middle of the
        // code's step. Code 3 with scale 0.1 and offset -1 gives 3.5 * 0.1 - 1 = -0.65.
        for (Eigen::Index j = 0; j < C; ++j)
            X(t, j) = (static_cast<float>(codes[j]) + 0.5f) * embedding_scale_[static_cast<size_t>(j)] +
                      embedding_offset_[static_cast<size_t>(j)];
    }
    const core_rnn_cell::Matrix F = forward_cell_->call(X);
    // The rows are reversed before the pass and again after it, so row t of B describes units t to
    // the end and lines up with row t of F.
    const core_rnn_cell::Matrix B = backward_cell_->call(X.colwise().reverse()).colwise().reverse();
    const Eigen::Index H = hidden_size_;
    core_rnn_cell::Matrix S(T, class_count_);
    S.noalias() = F * output_weights_.topRows(H) + B * output_weights_.bottomRows(H);
    S.rowwise() += output_bias_;
    return S;
}

// At each position the choices are tried in a fixed order: SSML w run, blank, user word, lexicon
// word, free character. i counts characters and o bytes, and each branch must advance both so that
// rest starts at character i.
void cws_model::buildUnits(const std::vector<std::string>& chars, const std::vector<SSMLInfo>* infos, Units& u) const {
    std::string sentence;
    std::vector<size_t> start;  // byte offset of each character, then the sentence's length
    for (const std::string& ch : chars) {
        start.push_back(sentence.size());
        sentence += ch;
    }
    start.push_back(sentence.size());
    auto lexiconAt = [&](size_t k, lexicon_entry& e) {
        return lexiconMatch(std::string_view(sentence).substr(start[k]), e) && e.length >= 1 &&
               e.length <= chars.size() - k;
    };
    // A character the lexicon lists alone: one that stands as a word by itself.
    auto standsAlone = [&](size_t k) {
        const int v = lexicon_trie_.exactMatchSearch(std::string_view(chars[k]));
        return v >= 0 && static_cast<size_t>(v) < lexicon_entries_.size() &&
               lexicon_entries_[static_cast<size_t>(v)].tag != kClassW - 1;
    };
    // The tagger's view of the sentence character by character, scored once when a vote needs it.
    std::vector<float> logContinue, logEnd;
    auto tagger = [&]() {
        // An empty vector means "not scored yet", so the network runs at most once per sentence
        // here, and not at all when no overlap needs it.
        if (!logContinue.empty()) return;
        std::vector<std::string> plain;
        for (const std::string& ch : chars) plain.push_back(isBlank(ch) ? std::string("_w") : ch);
        const core_rnn_cell::Matrix S = score(plain);
        for (Eigen::Index t = 0; t < S.rows(); ++t) {
            // The largest score is subtracted first, so no exponential exceeds 1 and the sum
            // cannot overflow. Scores 2, 1, 0 give 1 + 0.368 + 0.135, so class 0 has probability
            // 0.665 if its score is the 2.
            const float top = S.row(t).maxCoeff();
            const float total = (S.row(t).array() - top).exp().sum();
            const float cont = std::exp(S(t, 0) - top) / total;
            // The small addend keeps the logarithm finite when a probability is 0.
            logContinue.push_back(std::log(cont + 1e-9f));
            logEnd.push_back(std::log(1.f - cont + 1e-9f));
        }
    };
    // Where the longest lexicon word [i, j) overlaps a lexicon word [k, l) that reaches further, the
    // cut before k may be the better one (你好奇: 你|好奇, not 你好|奇). A side whose leftover is one
    // character that stands alone wins; otherwise the tagger's odds of the two cuts decide. Returns
    // k when the word should end before k, else 0.
    auto overlapCut = [&](size_t i, size_t j) -> size_t {
        // The first k with a word reaching past j settles the matter, and later ones are not
        // looked at. As k is at least 1, 0 is free to mean "no cut".
        for (size_t k = i + 1; k < j; ++k) {
            lexicon_entry other;
            if (!lexiconAt(k, other) || other.tag == kClassW - 1 || k + other.length <= j) continue;
            const size_t l = k + other.length;
            const bool cutLeavesWord = k - i == 1 && standsAlone(i);
            const bool keepLeavesWord = l - j == 1 && standsAlone(j);
            if (cutLeavesWord != keepLeavesWord) return cutLeavesWord ? k : 0;
            tagger();
            if (logContinue.size() != chars.size()) return 0;
            // Compares ending before k and going on at j with going on at k and ending before j.
            // In 你好奇 with k = 1 and j = 2 these are the odds of characters 0 and 1. A tie keeps
            // the longer word.
            const bool cut = logEnd[k - 1] + logContinue[j - 1] > logContinue[k - 1] + logEnd[j - 1];
            return cut ? k : 0;
        }
        return 0;
    };
    auto addFixed = [&](std::string marker, std::string text, bool fromUser) {
        u.units.push_back(std::move(marker));
        u.texts.push_back(std::move(text));
        u.fixed.push_back(1);
        u.user.push_back(fromUser ? 1 : 0);
    };
    size_t o = 0;
    for (size_t i = 0; i < chars.size();) {
        const std::string& c = chars[i];
        const std::string_view rest = std::string_view(sentence).substr(o);
        if (infos && i < infos->size() && (*infos)[i].wActive) {
            // The run stops before a character that opens another w element, so two adjacent
            // elements become two units and are not merged.
            size_t j = i + 1;
            while (j < chars.size() && j < infos->size() && (*infos)[j].wActive && !(*infos)[j].wBegin) ++j;
            std::string run;
            for (size_t k = i; k < j; ++k) run += chars[k];
            // A user word that merely begins here is enough to set the flag. segmentSentence then
            // looks up the whole run, so a partial match adds no syllables.
            const bool fromUser = user_dict_active() && user_trie_.commonPrefixSearch(rest).count > 0;
            o += run.size();
            addFixed("_def", std::move(run), fromUser);
            i = j;
            continue;
        }
        if (isBlank(c)) {
            addFixed("_w", c, false);
            o += c.size();
            ++i;
            continue;
        }
        const size_t left = chars.size() - i;
        user_entry ue;
        lexicon_entry le;
        size_t length = 0;
        int tag = -1;
        bool fromUser = false;
        // A user word wins even over a longer lexicon word, and it is not put through the overlap
        // test.
        if (userMatch(rest, ue) && ue.length >= 1 && ue.length <= left) {
            length = ue.length;
            tag = ue.tag;
            fromUser = true;
        } else if (lexiconMatch(rest, le) && le.length >= 1 && le.length <= left) {
            length = le.length;
            tag = le.tag;
            // Words of one character have no inner position to cut at, and punctuation is kept
            // whole.
            const size_t cut = le.length >= 2 && le.tag != kClassW - 1 ? overlapCut(i, i + le.length) : 0;
            if (cut != 0) {
                // The longest lexicon word that ends by the cut, else the characters before it as they are.
                length = 0;
                const tts::DartsImage::PrefixMatches m = lexicon_trie_.commonPrefixSearch(rest);
                // Goes back from the last match and takes the first word that fits into the cut -
                // i characters before the cut.
                for (size_t w = m.written(); w-- > 0;) {
                    const int v = m.values[w];
                    if (v < 0 || static_cast<size_t>(v) >= lexicon_entries_.size()) continue;
                    const lexicon_entry& e = lexicon_entries_[static_cast<size_t>(v)];
                    if (e.length >= 1 && e.length <= cut - i) {
                        length = e.length;
                        tag = e.tag;
                        break;
                    }
                }
                // No lexicon word fits before the cut, so these characters become free units and
                // the network tags them. The outer loop then resumes at the cut itself, with o
                // advanced to match.
                if (length == 0) {
                    for (; i < cut; ++i) {
                        u.units.push_back(chars[i]);
                        u.texts.push_back(chars[i]);
                        u.fixed.push_back(0);
                        u.user.push_back(0);
                        o += chars[i].size();
                    }
                    continue;
                }
            }
        }
        if (length > 0) {
            std::string word;
            for (size_t k = i; k < i + length; ++k) word += chars[k];
            o += word.size();
            // The marker is what the network sees in place of the word, and segmentSentence reads
            // the tag back from it. Tag 60 gives "_w".
            addFixed(std::string("_") + kPosTags[static_cast<size_t>(tag)], std::move(word), fromUser);
            i += length;
            continue;
        }
        u.units.push_back(c);
        u.texts.push_back(c);
        u.fixed.push_back(0);
        u.user.push_back(0);
        o += c.size();
        ++i;
    }
}

// Decodes one sentence in two passes: first a class for each unit, then the joining of units up to
// the one that ends a word.
Sentence cws_model::segmentSentence(const std::vector<std::string>& chars, const std::vector<SSMLInfo>* infos) const {
    Units u;
    buildUnits(chars, infos, u);
    Sentence words;
    const size_t T = u.units.size();
    if (T == 0) return words;
    const core_rnn_cell::Matrix S = score(u.units);
    const Eigen::Index D = class_count_;

    std::vector<int> cls(T, 0);
    for (size_t t = 0; t < T; ++t) {
        if (u.fixed[t]) {
            // Skips the underscore and turns the tag into a class: "_w" has index 60 and so class
            // 61. The scores of a fixed unit are ignored, though it still influences its
            // neighbours in the network.
            cls[t] = 1 + std::max(0, tagIndex(std::string_view(u.units[t]).substr(1)));
            continue;
        }
        const bool last = t + 1 == T;
        // A free unit may go on only into another free unit. This keeps fixed units as words of
        // their own, and because the last unit has to end, no text is left pending after the loop
        // below.
        const bool allowContinue = !last && !u.fixed[t + 1];
        float best = -1e10f;
        // The starting class is already a permitted one, so it stands if no score beats the
        // initial bound.
        int bestClass = allowContinue ? 0 : 1;
        for (Eigen::Index d = allowContinue ? 0 : 1; d < D; ++d) {
            const float s = S(static_cast<Eigen::Index>(t), d);
            if (s > best) {
                best = s;
                bestClass = static_cast<int>(d);
            }
        }
        // A free character is never tagged as punctuation, and a best class of "w" becomes "n".
        cls[t] = bestClass == kClassW ? kClassN : bestClass;
    }

    std::string pendingText;
    int pendingCount = 0;
    std::vector<core_type::syllable> pendingSyllables;
    for (size_t t = 0; t < T; ++t) {
        const std::string& text = u.texts[t];
        // Fetches the pronunciation by the unit's full text. The entry leads to the word's
        // original index, where its syllables lie. A word added without a pronunciation
        // contributes none.
        if (u.user[t]) {
            const int v = user_trie_.exactMatchSearch(std::string_view(text));
            if (v >= 0 && static_cast<size_t>(v) < user_entries_.size()) {
                const size_t w = static_cast<size_t>(user_entries_[static_cast<size_t>(v)].word);
                if (w < user_prons_.size())
                    for (const std::string& s : user_prons_[w]) pendingSyllables.push_back(toSyllable(s));
            }
        }
        if (cls[t] == 0) {
            pendingText += text;
            pendingCount += tiny_utf8::tiny_utf8_len(text.c_str());
            continue;
        }
        core_type::word w;
        w.text = pendingText + text;
        w.char_count = static_cast<uint8_t>(pendingCount + tiny_utf8::tiny_utf8_len(text.c_str()));
        // Classes that reach this point are at least 1, so the subtraction gives a valid tag
        // index.
        w.pos = kPosTags[static_cast<size_t>(cls[t] - 1)];
        w.syllables = std::move(pendingSyllables);
        w.spare = u.fixed[t];
        words.push_back(std::move(w));
        // The pending parts are reset for the next word. The syllables were moved from, and
        // clear() makes that vector surely empty again.
        pendingText.clear();
        pendingCount = 0;
        pendingSyllables.clear();
    }
    return words;
}

bool cws_model::segment(std::string& text, std::vector<Sentence>& sentences) {
    sentences.clear();
    // Without a loaded model the call succeeds with no sentences, so the result alone does not
    // tell that text was segmented.
    if (!loaded_) return true;
    std::vector<std::vector<std::string>> split;
    split_sentence(text, split);
    for (const auto& chars : split) sentences.push_back(segmentSentence(chars, nullptr));
    return true;
}

bool cws_model::segment(std::string& text, std::vector<Sentence>& sentences, std::vector<SSMLInfo>& infos,
                        std::vector<std::vector<SSMLInfo>>& sentence_infos) {
    sentences.clear();
    if (!loaded_) return true;
    std::vector<std::vector<std::string>> split;
    if (!split_sentence(text, split, infos, sentence_infos)) return false;
    for (size_t k = 0; k < split.size(); ++k) sentences.push_back(segmentSentence(split[k], &sentence_infos[k]));
    // Checks the finished words against the infos: the joined text of a sentence must agree with
    // its slice. On failure the sentences already produced stay in the output, so the caller has
    // to go by the return value.
    for (size_t k = 0; k < sentences.size(); ++k) {
        std::string joined;
        for (const core_type::word& w : sentences[k]) joined += w.text;
        if (!check_length(sentence_infos[k], joined)) {
            tts::log::progress("src/front/cws/rnn_cws", "segment", 705, "check_length error");
            std::fputs("\n", stdout);
            std::fflush(stdout);
            return false;
        }
    }
    return true;
}

}  // namespace rnn_cws
