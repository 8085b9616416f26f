/*
 * Reads rule lines and recognises their shapes by scanning positions instead of running a regular
 * expression. The match functions first cut the line at its first zero character, then step over
 * fields and blanks and compare the ends. They write their results only once the whole line has
 * been accepted, so a failed test leaves the caller's variables untouched and another shape can be
 * tried.
 */
#include "front/tn/rule_lines.h"

#include <cwchar>

#include "front/tn/engine/cmn/cmn_charstream.h"

namespace vyn::tts::Putonghua {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The characters a match sees: those before the first zero.
size_t seen(const std::wstring& line) {
    const size_t zero = line.find(L'\0');
    return zero == std::wstring::npos ? line.size() : zero;
}

size_t skipField(const std::wstring& line, size_t i, size_t n) {
    while (i < n && !isBlank(line[i])) ++i;
    return i;
}

size_t skipBlanks(const std::wstring& line, size_t i, size_t n) {
    while (i < n && isBlank(line[i])) ++i;
    return i;
}

}  // namespace

bool readRuleLine(std::wistream& in, std::wstring& line) {
    auto* buf = dynamic_cast<vyn::cmn::inputcharbuf<wchar_t>*>(in.rdbuf());
    // The fast path needs a good stream; otherwise getline itself sets the failure state, as its
    // callers expect.
    if (buf == nullptr || !in.good()) return static_cast<bool>(std::getline(in, line, L'\n'));
    const wchar_t* p = buf->unread();
    const std::streamsize n = buf->unreadCount();
    // Nothing was left to extract, for example after a final newline, so failbit is set along with
    // eofbit.
    if (n <= 0) {
        line.clear();
        in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        return false;
    }
    if (const wchar_t* newline = std::wmemchr(p, L'\n', static_cast<size_t>(n))) {
        line.assign(p, static_cast<size_t>(newline - p));
        buf->take(newline - p + 1);
        return true;
    }
    line.assign(p, static_cast<size_t>(n));
    buf->take(n);
    // A last line without a newline is still a valid line: only eofbit is set, and the next call
    // fails.
    in.setstate(std::ios_base::eofbit);
    return true;
}

bool matchDefinitionLine(const std::wstring& line, size_t& nameEnd, size_t& textStart) {
    const size_t n = seen(line);
    const size_t name = skipField(line, 0, n);
    if (name == 0) return false;
    const size_t quote = skipBlanks(line, name, n);
    if (quote == name || quote >= n || line[quote] != L'"') return false;
    // (.+)"$ : at least one character, then the quote that ends the line.
    if (n < quote + 3 || line[n - 1] != L'"') return false;
    nameEnd = name;
    textStart = quote + 1;
    return true;
}

bool matchContinuationLine(const std::wstring& line) {
    const size_t n = seen(line);
    return n >= 3 && line[0] == L'"' && line[n - 1] == L'"';
}

bool matchBlockStartLine(const std::wstring& line, size_t& nameEnd) {
    const size_t n = seen(line);
    if (n < 2 || line[n - 1] != L'{') return false;
    size_t end = n - 1;
    while (end > 0 && isBlank(line[end - 1])) --end;
    // The name has to fill everything before the brace, so a blank inside or before it fails. In
    // a{{ the name is a{.
    if (end == 0 || skipField(line, 0, end) != end) return false;
    nameEnd = end;
    return true;
}

bool matchEntryLine(const std::wstring& line, std::wstring& first, std::wstring& second, std::wstring& third) {
    const size_t n = seen(line);
    size_t bounds[6];
    size_t i = 0;
    for (int field = 0; field < 3; ++field) {
        const size_t start = field == 0 ? 0 : skipBlanks(line, i, n);
        if (field > 0 && start == i) return false;  // no blank before the field
        const size_t end = skipField(line, start, n);
        if (end == start) return false;
        bounds[2 * field] = start;
        bounds[2 * field + 1] = end;
        i = end;
    }
    // A fourth field or a trailing blank leaves i short of n, and the line is refused.
    if (i != n) return false;
    first.assign(line, bounds[0], bounds[1] - bounds[0]);
    second.assign(line, bounds[2], bounds[3] - bounds[2]);
    third.assign(line, bounds[4], bounds[5] - bounds[4]);
    return true;
}

}  // namespace vyn::tts::Putonghua
