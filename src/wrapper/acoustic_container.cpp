/*
 * Reads and checks a model container: a 32-bit length, the information text, a checksum, a 64-bit
 * payload length, then the payload of model type, language and model data. validate tests these
 * parts in order and returns a code for the first that fails, filling the header only on success.
 * readHeader splits the same layout without comparing version, checksum or language.
 */
#include "wrapper/acoustic_container.h"

#include "common/log.h"

#include <charconv>
#include <system_error>

namespace tts::container {

namespace {

constexpr std::string_view kVersionMember = "\"version\":\"";

}  // namespace

std::string_view emptyInformation() { return R"({"name":"","id":"","version":"","description":""})"; }

std::array<uint8_t, kChecksumSize> checksum(std::string_view payload) {
    std::array<uint8_t, kChecksumSize> sum{};
    for (size_t i = 0; i < payload.size(); ++i) {
        // Byte i is added to slot i mod kChecksumSize, and each slot wraps at 256: 250 + 10 leaves
        // 4.
        sum[i % kChecksumSize] = static_cast<uint8_t>(sum[i % kChecksumSize] + static_cast<uint8_t>(payload[i]));
    }
    return sum;
}

// Searches for the exact member text and does not parse JSON, so a space after the colon makes it
// fail. Text behind the number is ignored: "1.2.3" yields 1.2. version is written only on success.
bool readVersion(std::string_view information, float& version) {
    const size_t at = information.find(kVersionMember);
    if (at == std::string_view::npos) return false;
    std::string_view text = information.substr(at + kVersionMember.size());
    text = text.substr(0, text.find('"'));
    if (text.empty()) return false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v')) {
        ++i;
    }
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Decimal only: a digit, or a point followed by a digit (no hexadecimal, infinity or NaN).
    const auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    if (!digit(i) && !(i < text.size() && text[i] == '.' && digit(i + 1))) return false;
    float value = 0.0f;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec != std::errc()) return false;
    version = negative ? -value : value;
    return true;
}

bool isLanguage(char code) { return code == 'c' || code == 'e' || code == 'j' || code == 'k'; }

bool readHeader(std::string_view buffer, Header& header) {
    Cursor c(buffer);
    const int32_t n = c.i32();
    if (!c.ok() || n < 0) return false;
    header.information = c.bytes(static_cast<size_t>(n));
    // The 8 bytes are the 64-bit payload length, which validate reads and compares.
    c.skip(kChecksumSize + 8);
    header.modelType = c.u8();
    header.language = static_cast<char>(c.u8());
    if (!c.ok()) return false;
    header.modelData = c.bytes(c.remaining());
    return true;
}

int validate(std::string_view buffer, Header& header) {
    const size_t len = buffer.size();
    Cursor c(buffer);
    const int32_t n = c.i32();
    // A negative n is caught before the cast would turn it into a huge size.
    if (!c.ok() || n < 1 || static_cast<size_t>(n) > len - kHeaderBeforeInfo) return kBadInformation;
    const std::string_view information = c.bytes(static_cast<size_t>(n));
    float version = 0.0f;
    if (!readVersion(information, version)) return kBadInformation;
    if (version < 1.0f || version >= 2.0f) return kBadInformation;

    const size_t rest = c.remaining();
    TTS_VLOG("bufLen %d", static_cast<int>(rest));
    if (rest < kChecksumSize) return kBadChecksum;
    const std::string_view stored = c.bytes(kChecksumSize);
    int64_t payloadLength = 0;
    const bool haveLength = c.read(payloadLength);
    // Without a complete length field the payload counts as empty, and the checksum is still
    // compared before the missing length is reported.
    const std::string_view payload = haveLength ? c.bytes(c.remaining()) : std::string_view{};
    const auto computed = checksum(payload);
    for (size_t i = 0; i < kChecksumSize; ++i) {
        if (static_cast<uint8_t>(stored[i]) != computed[i]) {
            const int index = static_cast<int>(i);
            // Logged as signed bytes, so 200 appears as -56.
            const int s = static_cast<int8_t>(stored[i]);
            const int m = static_cast<int8_t>(computed[i]);
            TTS_LOG("hash check failed %d %d %d", index, s, m);
            TTS_VLOG("hash check failed %d %d %d", index, s, m);
            return kBadChecksum;
        }
    }
    // At least two bytes have to be there, because payload[0] and payload[1] are read next.
    if (!haveLength || payload.size() < 2 || payloadLength != static_cast<int64_t>(payload.size())) {
        return kBadPayloadLength;
    }
    // Where char is signed, a byte such as 0xFF would be negative and slip under the limit without
    // the cast.
    if (static_cast<uint8_t>(payload[0]) >= 2) return kUnknownModelType;
    if (!isLanguage(payload[1])) return kUnknownLanguage;
    header.information = information;
    header.modelType = static_cast<uint8_t>(payload[0]);
    header.language = payload[1];
    header.modelData = payload.substr(2);
    return kGood;
}

}  // namespace tts::container
