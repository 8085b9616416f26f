/*
 * Converts between wide strings and the listed narrow encodings through iconv. The buffer forms do
 * the work: they look up the encoding name, open a Converter and turn the bytes produced into a
 * length. With a null destination they return a size bound instead. The string forms call them
 * twice, first for that bound and then to fill a temporary buffer.
 */
#include "front/tn/engine/cmn/str_encoding.h"

#include <iconv.h>

#include <cstring>
#include <vector>

namespace vyn::str {

namespace {

// Name of the wide side of every conversion: wchar_t holds code points in little-endian order.
constexpr const char* kWideName = "UTF-32LE";

// Indexed by the EEncoding value, so the order must follow the enum.
constexpr const char* kNames[] = {"CP1250", "GB18030", "BIG5-HKSCS", "UTF-8", "UTF-16LE", "UTF-16BE"};

// Owns one conversion descriptor for the length of one call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, not null, and such a value must not be passed to
    // iconv_close.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // One iconv call over the whole input; returns the output bytes produced. Conversion stops at the
    // first sequence that cannot be converted, keeping what came before it.
    size_t run(const char* in, size_t inBytes, char* out, size_t outBytes) {
        char* ip = const_cast<char*>(in);
        char* op = out;
        size_t inLeft = inBytes;
        size_t outLeft = outBytes;
        // The return value is not needed: iconv moves op and lowers outLeft even when it stops
        // early, so the difference below counts what was written.
        iconv(cd_, &ip, &inLeft, &op, &outLeft);
        return outBytes - outLeft;
    }

private:
    iconv_t cd_;
};

}  // namespace

const char* encodingName(EEncoding encoding) {
    // As an unsigned value eFromBOM (-1) becomes 4294967295, so one comparison rejects negative
    // and too large values.
    const auto v = static_cast<uint32_t>(encoding);
    return v < sizeof kNames / sizeof kNames[0] ? kNames[v] : nullptr;
}

size_t wcstombs(const wchar_t* src, size_t srcLen, char* dst, size_t dstCap, EEncoding encoding) {
    if (!src || srcLen == 0) return 0;
    if (!dst) return srcLen * 4;
    const char* name = encodingName(encoding);
    if (!name) return static_cast<size_t>(-1);
    Converter conv(name, kWideName);
    if (!conv.ok()) return 0;
    return conv.run(reinterpret_cast<const char*>(src), srcLen * sizeof(wchar_t), dst, dstCap);
}

size_t mbstowcs(const char* src, size_t srcLen, wchar_t* dst, size_t dstCap, EEncoding encoding) {
    if (!src && srcLen == 0) return 0;
    if (!dst) return srcLen;
    const char* name = encodingName(encoding);
    if (!name) return static_cast<size_t>(-1);
    if (!src) return 0;
    Converter conv(kWideName, name);
    if (!conv.ok()) return 0;
    const size_t bytes = conv.run(src, srcLen, reinterpret_cast<char*>(dst), dstCap * sizeof(wchar_t));
    auto count = static_cast<int32_t>(bytes / sizeof(wchar_t));
    if (count > 0 && (dst[0] == 0xFEFF || dst[0] == 0xFFFE)) {
        // The ranges overlap, hence memmove. A result holding just the mark moves nothing and ends
        // with count 0.
        std::memmove(dst, dst + 1, static_cast<size_t>(count - 1) * sizeof(wchar_t));
        --count;
    }
    return static_cast<size_t>(count);
}

std::string wcstombs(const std::wstring& text, EEncoding encoding) {
    if (text.empty()) return std::string();
    const size_t n = wcstombs(text.data(), text.size(), nullptr, 0, encoding);
    // got is at most n + 1 on success, so the slack leaves room for the terminator: 3 characters
    // give n = 12, a capacity of 13 and a buffer of 17.
    std::vector<char> buf(n + 5);
    const size_t got = wcstombs(text.data(), text.size(), buf.data(), n + 1, encoding);
    // Catches the (size_t)-1 of an unknown encoding before it is used as an index.
    if (got > n + 1) return std::string();
    buf[got] = '\0';
    return std::string(buf.data());
}

std::wstring mbstowcs(const std::string& text, EEncoding encoding) {
    if (text.empty()) return std::wstring();
    const size_t n = mbstowcs(text.data(), text.size(), nullptr, 0, encoding);
    std::vector<wchar_t> buf(n + 5);
    const size_t got = mbstowcs(text.data(), text.size(), buf.data(), n + 1, encoding);
    if (got > n + 1) return std::wstring();
    buf[got] = L'\0';
    return std::wstring(buf.data());
}

}  // namespace vyn::str
