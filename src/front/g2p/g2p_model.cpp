// Reading the pronunciation block.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/log.h"
#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/utils/tiny_utf8.h"

namespace g2p {

namespace {

constexpr int kMaxReadingCode = 411 * 6 - 1;

bool carriesRulesAndClassifiers(const char* version) {
    static const char* const kVersions[] = {"v1.0.0", "v2.0.0", "v3.0.0", "v3.1.0"};
    for (const char* v : kVersions)
        if (std::strcmp(version, v) == 0) return true;
    return false;
}

// A run of reading codes (int32 count, then count int16 codes): -1 closes the current list, any other
// code c is the syllable c / 6 with tone c % 6 + 1; codes after the last -1 are dropped. Checks the
// count and every code where they lie and returns the codes' bytes; fails the cursor for a count past
// the buffer or a code out of range.
std::string_view checkReadings(tts::Cursor& c) {
    const int32_t count = c.i32();
    if (!c.ok() || count < 0 || static_cast<uint32_t>(count) > c.remaining() / 2) {
        c.fail();
        return {};
    }
    const std::string_view codes = c.bytes(static_cast<size_t>(count) * 2);
    // Every code -1 or 0..kMaxReadingCode: as unsigned 16-bit values, code + 1 is at most
    // kMaxReadingCode + 1 (-1 wraps to 0).
    const auto* bytes = reinterpret_cast<const unsigned char*>(codes.data());
    const auto n = static_cast<size_t>(count);
    bool inRange = true;
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        // Eight codes a turn: (code + 1) minus the limit, saturated at 0, is 0 for every code in range.
        const __m128i one = _mm_set1_epi16(1), limit = _mm_set1_epi16(static_cast<int16_t>(kMaxReadingCode + 1));
        __m128i over = _mm_setzero_si128();
        for (; n - i >= 8; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
            over = _mm_or_si128(over, _mm_subs_epu16(_mm_add_epi16(v, one), limit));
        }
        inRange = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) == 0xffff;
    }
#endif
    for (; i < n; ++i) {
        const auto code = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        inRange &= static_cast<uint16_t>(code + 1) <= kMaxReadingCode + 1;
    }
    if (!inRange) {
        c.fail();
        return {};
    }
    return codes;
}

}  // namespace

g2p_model::g2p_model(tts::Cursor& c, const char* version, bool deferReadings)
    : inventory_(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end()),
      rules_(std::make_unique<vyn::tts::Putonghua::NPolyphone::CPolyphoneRules>()) {
    c.u32();  // not interpreted
    if (c.ok()) charDict_.load(c);
    if (c.ok()) charCodes_ = checkReadings(c);
    if (c.ok()) {
        if (deferReadings && c.retained()) {
            // Only the Mandarin readings use the word dictionary: checked here, searched from its first use.
            const uint32_t n = c.u32();
            wordImage_ = c.bytes(n);
            if (c.ok() && n / 8 > 0 && !tts::validDoubleArrayUnits(wordImage_.data(), n / 8)) c.fail();
        } else {
            wordDict_.load(c);
        }
    }
    if (c.ok()) wordCodes_ = checkReadings(c);
    if (!c.ok()) {
        c.fail();
        return;
    }
    if (!c.retained()) {
        // The caller's bytes go away with the load: the lists are read from a copy of both runs.
        if (!codesCopy_.allocate(charCodes_.size() + wordCodes_.size())) {
            c.fail();
            return;
        }
        std::copy(charCodes_.begin(), charCodes_.end(), codesCopy_.data());
        std::copy(wordCodes_.begin(), wordCodes_.end(), codesCopy_.data() + charCodes_.size());
        charCodes_ = codesCopy_.view().substr(0, charCodes_.size());
        wordCodes_ = codesCopy_.view().substr(charCodes_.size());
    }
    const bool full = version && carriesRulesAndClassifiers(version);
    std::string ruleText;
    if (full) {
        const std::string_view text = c.block32();
        if (!c.ok()) return;
        ruleText.assign(text.substr(0, std::min(text.find('\0'), text.size())));
    } else {
        ruleText = builtin_polyphone_rules();
    }
    // Only Mandarin words take the polyphone rules: a deferring voice parses them at their first use.
    ruleText_ = std::move(ruleText);

    if (full) {
        const int32_t count = c.i32();
        // The classifiers keep their blobs until first used: bytes that are not retained are copied
        // once, all blobs together, and the blobs viewed in the copy.
        tts::Cursor copied;
        tts::Cursor* source = &c;
        if (c.ok() && !c.retained()) {
            tts::Cursor walk = c;
            for (int32_t k = 0; k < count && walk.ok(); ++k) walk.skip(walk.u32());
            const size_t span = walk.position() - c.position();
            if (!walk.ok() || !blobsCopy_.assign(std::string_view(c.here(), span))) {
                c.fail();  // a blob past the block, as the loop below would find, or no memory
                return;
            }
            copied = tts::Cursor(blobsCopy_.data(), blobsCopy_.size());
            copied.markRetained();
            c.skip(span);
            source = &copied;
        }
        tts::Cursor& blobs = *source;
        for (int32_t k = 0; k < count && blobs.ok(); ++k) {
            const uint32_t length = blobs.u32();
            tts::Cursor blob = blobs.sub(length);
            if (!blobs.ok()) break;
            MaxentModel model;
            // The weights are taken in when the character is first classified: a voice that never
            // meets it (an English voice, most characters of any text) never builds them.
            if (!model.load_bin_deferred(blob)) {
                TTS_LOG("classifier %d of the pronunciation block is damaged; it is left out", static_cast<int>(k));
                continue;
            }
            const std::string& name = model.name();
            const std::string key = name.empty() ? std::string()
                                                 : name.substr(0, static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(name[0])));
            maxentModels_[key] = std::move(model);
        }
        if (!c.ok()) return;
    }
    if (!deferReadings) {
        readings();
        rules();
    }
    ok_ = true;
}

const vyn::tts::Putonghua::NPolyphone::CPolyphoneRules& g2p_model::rules() const {
    std::call_once(rulesOnce_, [this] {
        const std::wstring wide = vyn::str::mbstowcs(ruleText_, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> stream(wide);
        rules_->initialize(stream, inventory_);
        std::string().swap(ruleText_);
    });
    return *rules_;
}

g2p_model::~g2p_model() = default;

const g2p_model::Readings& g2p_model::readings() const {
    std::call_once(readingsOnce_, [this] {
        if (!wordImage_.empty()) {
            tts::Cursor image(wordImage_);
            image.markRetained();
            wordDict_.loadUnits(image, static_cast<uint32_t>(wordImage_.size()));  // checked at load
        }
        readings_.chars = ReadingLists(charCodes_);
        readings_.words = ReadingLists(wordCodes_);
    });
    return readings_;
}

int g2p_model::pinyinIndex(const std::string& pinyin) const {
    for (size_t i = 0; i < inventory_.size(); ++i)
        if (inventory_[i] == pinyin) return static_cast<int>(i);
    return -1;
}

std::optional<ReadingList> g2p_model::charReading(const std::string& ch) const {
    const int v = charDict_.exactMatchSearch(std::string_view(ch));
    const ReadingLists& lists = readings().chars;
    if (v < 0 || static_cast<size_t>(v) >= lists.size()) return std::nullopt;
    const ReadingList list = lists[static_cast<size_t>(v)];
    if (list.empty()) return std::nullopt;
    return list;
}

std::optional<ReadingList> g2p_model::wordReading(const std::string& text) const {
    const ReadingLists& lists = readings().words;
    const int v = wordDict_.exactMatchSearch(std::string_view(text));
    if (v < 0 || static_cast<size_t>(v) >= lists.size()) return std::nullopt;
    return lists[static_cast<size_t>(v)];
}

std::vector<std::string> utf8_chars(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const size_t len = std::min(static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[i])), text.size() - i);
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

int g2p_model::get_num_syllables(const std::string& text) const {
    int n = 0;
    for (const std::string& ch : utf8_chars(text))
        if (charDict_.exactMatchSearch(std::string_view(ch)) >= 0) ++n;
    return n;
}

bool g2p_model::get_word_charcters(const std::string& text, std::vector<std::string>& chars) const {
    for (std::string& ch : utf8_chars(text)) chars.push_back(std::move(ch));
    return true;
}

}  // namespace g2p
