/*
 * Trims and splits strings byte by byte with hand-written character tests. The trimmers edit the
 * caller's string and keep no state between calls; strip uses its own character sets, while the
 * other trims share one. Multi-byte UTF-8 characters are never cut by trimming, since the white
 * space tested is ASCII.
 */
#include "front/utils/util_strings.h"

namespace util {

namespace {

bool isStripLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isStripTrail(char c) { return isStripLead(c) || c == '\r'; }
// The C locale's isspace, independent of the locale the host has set.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void strip(std::string& s) {
    size_t first = 0;
    while (first < s.size() && isStripLead(s[first])) ++first;
    size_t end = s.size();
    // The trailing scan stops at the first kept character, so " \r " becomes empty.
    while (end > first && isStripTrail(s[end - 1])) --end;
    s = s.substr(first, end - first);
}

std::string& trim_right(std::string& s) {
    size_t end = s.size();
    while (end > 0 && isCSpace(s[end - 1])) --end;
    s.erase(end);
    return s;
}

std::string& trim_left(std::string& s) {
    size_t first = 0;
    while (first < s.size() && isCSpace(s[first])) ++first;
    s.erase(0, first);
    return s;
}

std::string& tiny_trim(std::string& s) { return trim_left(trim_right(s)); }

// text must not be an element of out, which is emptied before text is read. With sep "," the text
// "a,,b," gives "a", "" and "b".
void split(std::vector<std::string>& out, const std::string& text, const std::string& sep) {
    out.clear();
    if (sep.empty()) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i == text.size()) break;
            const size_t start = i;
            while (i < text.size() && !isBlank(text[i])) ++i;
            out.push_back(text.substr(start, i - start));
        }
        return;
    }
    size_t start = 0;
    for (size_t p = text.find(sep); p != std::string::npos; p = text.find(sep, start)) {
        out.push_back(text.substr(start, p - start));
        // Going on after the whole separator keeps matches from overlapping: "aaa" with sep "aa"
        // gives "" and "a".
        start = p + sep.size();
    }
    if (start < text.size()) out.push_back(text.substr(start));
}

}  // namespace util
