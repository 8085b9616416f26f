/*
 * Builds one blank-separated phone string from the tokens, then cuts it into entries whose
 * suffixes carry the breaks. phone_text runs first and notes the source token of each Hangul
 * syllable; marked_phones walks those notes in step with the "." marks to find each syllable's
 * level. English entries take their breaks from the marks in their own text and use no level.
 */
#include "front-japan/korea/kr_phones.h"

#include "front-japan/korea/kroman.h"

namespace Krfront {
namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Latin tokens pile up until another kind of token or the end arrives, so a whole run is analysed
// as one text; clearing it keeps the run from being emitted twice.
void flush_english(std::string& english, const EnglishAnalyser* analyser, std::string& out) {
    if (english.empty()) return;
    if (analyser)
        eng_parse_kr(english, out, *analyser);
    else
        eng_parse_kr(english, out);
    english.clear();
}

bool ends_with(const std::string& s, const char* tail) {
    const std::string_view t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

bool is_latin_token(const std::string& token) {
    return !token.empty() && ((token[0] >= 'a' && token[0] <= 'z') || (token[0] >= 'A' && token[0] <= 'Z'));
}

PhoneText phone_text(const std::vector<std::string>& tokens, const EnglishAnalyser* english) {
    PhoneText out;
    out.text = "sil ";
    std::string english_text;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (is_latin_token(tokens[k])) {
            english_text += tokens[k];
            english_text += ' ';
            continue;
        }
        flush_english(english_text, english, out.text);
        const std::size_t syllables = append_hangul_phones(tokens[k], out.text);
        // One entry per syllable, all naming token k: two syllables in token 3 add 3, 3, and a
        // token without Hangul adds none.
        out.syllable_token.insert(out.syllable_token.end(), syllables, k);
    }
    flush_english(english_text, english, out.text);
    // A final "pau " gives way to the closing "sil", so the text does not end in two silences.
    if (ends_with(out.text, "pau "))
        out.text.replace(out.text.size() - 4, 4, "sil");
    else
        out.text += "sil";
    return out;
}

std::vector<std::string> marked_phones(const PhoneText& phones, const std::vector<float>& levels) {
    std::vector<std::string> list;
    const std::string& text = phones.text;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) {
            const char first = text[pos];
            // The mark joins the phone before it, so "g a GX . " becomes the entries g, a and
            // "GX.".
            if ((first == '.' || first == '$' || first == '@') && !list.empty())
                list.back() += first;
            else
                list.emplace_back(text, pos, end - pos);
        }
        pos = end + 1;
    }

    std::vector<std::string> marked;
    marked.reserve(list.size() + list.size() / 4);
    std::size_t syllable = 0;
    for (std::size_t j = 0; j < list.size(); ++j) {
        std::string entry = list[j];
        if (entry == "sil" || entry == "pau" || entry == "eng_sil" || entry == "eng_sp") {
            marked.push_back(std::move(entry));
        } else if (contains(entry, "eng_")) {
            const char* suffix = contains(entry, ".") ? ";syl" : contains(entry, "$") ? ";pw" : contains(entry, "@") ? ";pp" : nullptr;
            if (suffix) {
                entry.pop_back();
                entry += suffix;
            }
            marked.push_back(std::move(entry));
        } else if (contains(entry, ".")) {
            entry.pop_back();
            float level = 0.0f;
            if (syllable < phones.syllable_token.size() && phones.syllable_token[syllable] < levels.size())
                level = levels[phones.syllable_token[syllable]];
            // Advances even when no level was found, or later syllables would read the wrong
            // token.
            ++syllable;
            bool pause = false;
            if (level == 4.0f) {
                entry += ";ip";
                // The closing "sil" is the last entry, so j + 2 equals the size only for the phone
                // right before it.
                pause = j + 2 != list.size();
            } else if (level == 3.0f) {
                entry += ";pp";
                pause = true;
            } else if (level == 2.0f) {
                entry += ";pw";
            } else if (level == 1.0f) {
                entry += ";syl";
            }
            marked.push_back(std::move(entry));
            if (pause) marked.emplace_back("pau");
        } else {
            marked.push_back(std::move(entry));
        }
    }
    return marked;
}

}  // namespace Krfront
