/*
 * Converts whole text files between encoded bytes and wide strings. open settles the encoding and
 * the starting position, and readString and writeString then work from the current position with
 * that encoding. Each conversion runs twice, first with a null buffer to learn the size and then
 * to fill a buffer of that size.
 */
#include "front/tn/engine/cmn/cmn_textfile.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "common/log.h"

namespace vyn::cmn {

namespace {

// Log lines of this file carry fixed positions so that logs compare across builds.
constexpr int kOpenLogLine = 114;
constexpr int kReadLogLine = 144;

struct Mark {
    str::EEncoding encoding;
    unsigned char bytes[3];
    int32_t length;
};
// No mark is the beginning of another, so the order of the entries does not affect detection.
constexpr Mark kMarks[] = {
    {str::eUTF16LE, {0xFF, 0xFE, 0}, 2},
    {str::eUTF16BE, {0xFE, 0xFF, 0}, 2},
    {str::eUTF8, {0xEF, 0xBB, 0xBF}, 3},
};

const Mark* markOf(str::EEncoding e) {
    for (const Mark& m : kMarks)
        if (m.encoding == e) return &m;
    return nullptr;
}

}  // namespace

bool CTextFile::open(const wchar_t* name, const wchar_t* mode, str::EEncoding encoding) {
    if (!CFile::open(name, mode)) return false;
    if (std::wcschr(mode, L'w')) {
        encoding_ = encoding;
        bomLength_ = 0;
        if (const Mark* m = markOf(encoding)) {
            write(m->bytes, 1, static_cast<size_t>(m->length));
            bomLength_ = m->length;
        }
    } else {
        // In a file shorter than three bytes the unread places stay 0, which equals no byte of a
        // mark.
        unsigned char head[3] = {0, 0, 0};
        read(head, 1, 3);
        str::EEncoding detected = str::eCP1250;
        bomLength_ = 0;
        for (const Mark& m : kMarks) {
            if (std::memcmp(head, m.bytes, static_cast<size_t>(m.length)) == 0) {
                detected = m.encoding;
                bomLength_ = m.length;
                break;
            }
        }
        // A given encoding wins over the detected one, but the length of the detected mark is
        // skipped either way.
        encoding_ = encoding == str::eFromBOM ? detected : encoding;
        seek(bomLength_, SEEK_SET);
    }
    tts::log::progress(__FILE__, "open", kOpenLogLine, "textfileopen %d", bomLength_);
    return true;
}

bool CTextFile::readString(std::wstring& out) {
    if (!opened() || !str::encodingName(encoding_)) return false;
    const long pos = tell();
    if (pos < 0 || !seek(0, SEEK_END)) return false;
    const long end = tell();
    if (!seek(pos, SEEK_SET) || end < pos || end - pos > INT32_MAX) return false;
    // With a three-byte mark in a ten-byte file, pos is 3 and end is 10, so 7 bytes are read.
    const auto n = static_cast<size_t>(end - pos);

    // The extra byte gives data() real storage even when n is 0.
    std::vector<char> bytes(n + 1);
    if (read(bytes.data(), 1, n) < n) return false;
    const size_t cap = str::mbstowcs(bytes.data(), n, nullptr, 0, encoding_);
    std::vector<wchar_t> wide(cap + 1);
    const size_t got = str::mbstowcs(bytes.data(), n, wide.data(), cap, encoding_);
    wide[got] = L'\0';
    // Assigning from a pointer stops at the first U+0000, so characters after an embedded one do
    // not reach out.
    out.assign(wide.data());
    tts::log::progress(__FILE__, "readString", kReadLogLine, "textfile readstring %d", static_cast<int>(got));
    return true;
}

bool CTextFile::writeString(const wchar_t* text) {
    if (!text || !str::encodingName(encoding_)) return false;
    const size_t len = std::wcslen(text);
    const size_t cap = str::wcstombs(text, len, nullptr, 0, encoding_);
    std::vector<char> bytes(cap + 1);
    const size_t n = str::wcstombs(text, len, bytes.data(), cap, encoding_);
    return write(bytes.data(), 1, n) == n;
}

bool readTextFile(const wchar_t* path, std::wstring& text) {
    CTextFile file;
    if (!file.open(path, L"rb", str::eUTF8)) return false;
    // The result is taken before closing, so a failing close does not turn a good read into a
    // failure.
    const bool read = file.readString(text);
    file.close();
    return read;
}

}  // namespace vyn::cmn
