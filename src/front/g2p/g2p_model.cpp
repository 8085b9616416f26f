// Reading the pronunciation block.
#include <algorithm>
#include <cstring>

#include "common/log.h"
#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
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
// code c is the syllable c / 6 with tone c % 6 + 1; codes after the last -1 are dropped. Returns the
// codes' bytes, checked later (ReadingLists); fails the cursor for a count past the buffer.
std::string_view codeRun(tts::Cursor& c) {
    const int32_t count = c.i32();
    if (!c.ok() || count < 0 || static_cast<uint32_t>(count) > c.remaining() / 2) {
        c.fail();
        return {};
    }
    return c.bytes(static_cast<size_t>(count) * 2);
}

}  // namespace

g2p_model::g2p_model(tts::Cursor& c, const char* version, bool deferReadings)
    : inventory_(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end()),
      rules_(std::make_unique<vyn::tts::Putonghua::NPolyphone::CPolyphoneRules>()) {
    ok_ = read(c, version, deferReadings);
    if (!ok_) {
        // Nothing may view bytes that go away with the load.
        charCodes_ = wordCodes_ = wordImage_ = {};
        ruleText_ = {};
    }
}

bool g2p_model::read(tts::Cursor& c, const char* version, bool deferReadings) {
    c.u32();  // not interpreted
    if (c.ok()) charDict_.load(c);
    if (c.ok()) charCodes_ = codeRun(c);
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
    if (c.ok()) wordCodes_ = codeRun(c);
    if (!c.ok()) {
        c.fail();
        return false;
    }
    // Every code -1 or a syllable and tone. The caller's bytes go away with the load when they are not
    // retained: the lists are then read from one copy of both runs, made as they are checked.
    char* copy = nullptr;
    if (!c.retained()) {
        if (!codesCopy_.allocate(charCodes_.size() + wordCodes_.size())) {
            c.fail();
            return false;
        }
        copy = codesCopy_.data();
    }
    bool codesOk = true;
    if (!deferReadings) {
        // Checked and indexed in one go: readings() finds them built.
        std::call_once(readingsOnce_, [&] {
            codesOk = readings_.chars.assign(charCodes_, kMaxReadingCode, copy) &&
                      readings_.words.assign(wordCodes_, kMaxReadingCode, copy ? copy + charCodes_.size() : nullptr);
        });
    } else {
        codesOk = ReadingLists::inRange(charCodes_, kMaxReadingCode) && ReadingLists::inRange(wordCodes_, kMaxReadingCode);
        if (codesOk && copy) {
            std::copy(charCodes_.begin(), charCodes_.end(), copy);
            std::copy(wordCodes_.begin(), wordCodes_.end(), copy + charCodes_.size());
        }
    }
    if (!codesOk) {
        c.fail();
        return false;
    }
    if (copy) {
        charCodes_ = codesCopy_.view().substr(0, charCodes_.size());
        wordCodes_ = codesCopy_.view().substr(charCodes_.size());
    }
    const bool full = version && carriesRulesAndClassifiers(version);
    std::string_view ruleText = builtin_polyphone_rules();
    if (full) {
        const std::string_view text = c.block32();
        if (!c.ok()) return false;
        ruleText = text.substr(0, std::min(text.find('\0'), text.size()));
    }
    // Only Mandarin words take the polyphone rules: a deferring voice parses them at their first use,
    // from a copy of bytes that are not retained (the built-in text stays); others parse them where
    // they lie, at the end of the load.
    if (deferReadings && full && !c.retained()) {
        ruleCopy_.assign(ruleText);
        ruleText = ruleCopy_;
    }

    if (full) {
        const int32_t count = c.i32();
        // The classifiers keep their blobs until first used: bytes that are not retained are copied
        // into one buffer for all blobs, each blob just before it is checked there (while it is in
        // the cache), and the blobs viewed in the copy.
        tts::Cursor copied;
        tts::Cursor* source = &c;
        const char* fill = nullptr;  // the blobs' bytes in the block, copied blob by blob
        if (c.ok() && !c.retained()) {
            tts::Cursor walk = c;
            for (int32_t k = 0; k < count && walk.ok(); ++k) walk.skip(walk.u32());
            const size_t span = walk.position() - c.position();
            if (!walk.ok() || !blobsCopy_.allocate(span)) {
                c.fail();  // a blob past the block, as the loop below would find, or no memory
                return false;
            }
            fill = c.here();
            copied = tts::Cursor(blobsCopy_.data(), blobsCopy_.size());
            copied.markRetained();
            c.skip(span);
            source = &copied;
        }
        tts::Cursor& blobs = *source;
        for (int32_t k = 0; k < count && blobs.ok(); ++k) {
            if (fill) {
                // Within the span: every blob's length was walked above.
                const size_t at = blobs.position();
                const size_t n = 4 + size_t{tts::loadLittle<uint32_t>(fill + at)};
                std::memcpy(blobsCopy_.data() + at, fill + at, n);
            }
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
        if (!c.ok()) return false;
    }
    ruleText_ = ruleText;
    if (!deferReadings) rules();
    return true;
}

const vyn::tts::Putonghua::NPolyphone::CPolyphoneRules& g2p_model::rules() const {
    std::call_once(rulesOnce_, [this] {
        rules_->initialize(ruleText_, inventory_);
        ruleText_ = {};
        std::string().swap(ruleCopy_);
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
