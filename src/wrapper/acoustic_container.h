// The acoustic model container: information block, column checksum, payload length, model type,
// language and model data.
//
//   offset      size   field
//   0           4      N, information length (signed)
//   4           N      information block (UTF-8 JSON, not terminated)
//   4 + N       128    checksum of the payload
//   132 + N     8      P, payload length (signed)
//   140 + N     P      payload: model type byte, language byte, model data (P - 2 bytes)
#pragma once

#include "common/cursor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tts::container {

constexpr size_t kChecksumSize = 128;
constexpr size_t kHeaderBeforeInfo = 4;
// Bytes between the information block and the model data.
constexpr size_t kHeaderAfterInfo = kChecksumSize + 8 + 2;

enum ModelType : uint8_t { kNeural = 0, kHmm = 1 };

// checkModelFile results.
enum CheckResult : int {
    kGood = 0,
    kBadInformation = 1,     // length, version member or version number
    kBadChecksum = 2,        // fewer than 128 bytes after the information block, or a checksum mismatch
    kUnknownModelType = 3,
    kUnknownLanguage = 4,
    kLoadFailed = 5,         // the test build could not read the model data
    kBadPayloadLength = 10,  // payload missing, too short, or not of the stored length
};

// The information block of an empty container.
std::string_view emptyInformation();

// Byte i is the sum modulo 256 of payload bytes i, i + 128, i + 256, ...
std::array<uint8_t, kChecksumSize> checksum(std::string_view payload);

// The version number of an information block: the leading decimal number of the text between
// "version":" and the next double quote. False when the member is missing, the text is empty or does
// not start with a number, or the number is out of range of a float.
bool readVersion(std::string_view information, float& version);

bool isLanguage(char code);

// The fields of a container that is long enough for its own offsets. The views point into the buffer.
struct Header {
    std::string_view information;
    uint8_t modelType = 0;
    char language = 0;
    std::string_view modelData;
};

// Reads the header of `buffer`; false when the information length is negative or the buffer is too
// short for the information block and the fixed fields after it. Checks nothing else.
bool readHeader(std::string_view buffer, Header& header);

// Tests 1 to 11 of checkModelFile (everything but the test build); kGood when all pass, and then
// `header` holds the fields.
int validate(std::string_view buffer, Header& header);

}  // namespace tts::container
