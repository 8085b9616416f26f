// Leaving the markup out of a document that does not parse.
#include "front/interface/markup_text.h"

#include <cctype>

namespace front {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A "<" that is the last character opens nothing, because the character after it decides.
bool opens_tag(std::string_view text, size_t at) {
    if (at + 1 >= text.size() || text[at] != '<') return false;
    // isalpha is undefined for negative values, which a plain char can hold for bytes above 127.
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    return std::isalpha(next) != 0 || next == '/' || next == '?' || next == '!';
}

// The end of the tag opened at `at` (one past its ">"), or the text's end when it is left open.
size_t tag_end(std::string_view text, size_t at) {
    // Holds the quote character that opened the current value, so only the same one closes it: in
    // <a b="x'>y"> the first ">" is passed over and the second ends the tag.
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return text.size();
}

struct Entity {
    std::string_view name;
    char value;
};
constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};

}  // namespace

bool starts_as_ssml(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    // When the text is all white space, i equals its size and substr gives an empty view, which
    // matches neither opening.
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 5) == "<?xml") return true;
    if (rest.substr(0, 6) != "<speak") return false;
    // Keeps out longer names such as "<speaker"; the size test comes first so that rest[6] exists
    // when read.
    return rest.size() == 6 || is_space(rest[6]) || rest[6] == '>' || rest[6] == '/';
}

std::string strip_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (opens_tag(text, i)) {
            i = tag_end(text, i);
            continue;
        }
        if (text[i] == '&') {
            bool replaced = false;
            for (const Entity& e : kEntities) {
                if (text.substr(i, e.name.size()) == e.name) {
                    out += e.value;
                    // The replacement is not scanned again, so "&amp;lt;" becomes "&lt;" and not
                    // "<".
                    i += e.name.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace front
