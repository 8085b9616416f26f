/*
 * Locates voice file pairs relative to the running program and reads the few header fields that
 * tell voices apart. A caller gets the directories and the names for a language, passes both to
 * findVoice, and hands the acoustic path it fills in to describeContainerFile. That function loads
 * just the start of the file and leaves the parsing to describeContainer, so the bounds checks sit
 * in one place.
 */
#include "voice_catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tts::say {

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory does not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory of the running program, with its trailing slash; empty when it cannot be found.
std::string programDirectory() {
    std::vector<char> exe(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
        if (n <= 0) return std::string();
        // readlink cuts a long path silently and adds no terminator. A result that fills the
        // buffer may therefore be cut, and is read again with twice the room.
        if (static_cast<size_t>(n) < exe.size()) {
            std::string self(exe.data(), static_cast<size_t>(n));
            self.erase(self.find_last_of('/') + 1);
            return self;
        }
        exe.resize(exe.size() * 2);
    }
}

// Bytes between the information block and the model type: checksum (128) and payload length (8).
constexpr size_t kTypeOffsetAfterInfo = 136;

}  // namespace

std::vector<std::string> voiceDirectories() {
    const std::string self = programDirectory();
    if (self.empty()) return {};
    return {self + "../../voices", self + "../share/ttsengine/voices"};
}

std::vector<std::string> voiceNames(char language) {
    switch (language) {
        case 'e': return {"english-hmm", "english"};
        case 'j': return {"japanese"};
        case 'k': return {"korean"};
        // Any other code, not just 'c', gets the Mandarin voice.
        default: return {"mandarin"};
    }
}

bool findVoice(const std::vector<std::string>& dirs, const std::vector<std::string>& names, BuiltinVoice& voice) {
    // Directories are the outer loop, so place outranks preference: english in the first directory
    // is chosen over english-hmm in the second.
    for (const std::string& dir : dirs) {
        for (const std::string& name : names) {
            const std::string front = dir + "/" + name + ".front", acoustic = dir + "/" + name + ".acoustic";
            if (isFile(front) && isFile(acoustic)) {
                voice = BuiltinVoice{name, front, acoustic};
                return true;
            }
        }
    }
    return false;
}

VoiceDescription describeContainerFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<char> head(4);
    if (size < 4 || !in.seekg(0) || !in.read(head.data(), 4)) return {};
    uint32_t n = 0;
    // The length is stored lowest byte first: 05 01 00 00 gives 261.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(head[static_cast<size_t>(i)]);
    // The information block, then the fields up to the language byte; a short file leaves fewer.
    const uint64_t want = 4 + static_cast<uint64_t>(n) + kTypeOffsetAfterInfo + 2;
    // Limiting the size to that of the file keeps a damaged length from causing a huge allocation.
    // For a length of 261 in a longer file, 403 bytes are kept.
    head.resize(static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(size))));
    in.read(head.data() + 4, static_cast<std::streamsize>(head.size() - 4));
    head.resize(4 + static_cast<size_t>(in.gcount()));
    return describeContainer(head);
}

VoiceDescription describeContainer(const std::vector<char>& bytes) {
    VoiceDescription d;
    if (bytes.size() < 4) return d;
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    const size_t infoLength = n;
    // Subtracts from the size instead of adding to the length, and in this order, so no unsigned
    // difference can wrap around.
    if (n > 0x7fffffffu || bytes.size() - 4 < infoLength ||
        bytes.size() - 4 - infoLength < kTypeOffsetAfterInfo + 2) {
        return d;
    }
    d.information.assign(bytes.data() + 4, infoLength);
    // With a length of 261 the type is byte 401 and the language byte 402.
    const size_t typeAt = 4 + infoLength + kTypeOffsetAfterInfo;
    d.hmm = static_cast<unsigned char>(bytes[typeAt]) == 1;
    d.language = bytes[typeAt + 1];
    // Decided by the wording of the information block alone, so text there containing "untrained"
    // marks the voice as seeded.
    d.seeded = d.information.find("untrained") != std::string::npos;
    d.readable = true;
    return d;
}

}  // namespace tts::say
