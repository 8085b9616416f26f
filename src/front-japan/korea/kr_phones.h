// From syllable tokens and their break levels to the marked phone list the label writer takes.
//
// The phone text is "sil ", the items of every token in order (Hangul phones with "." after each
// syllable; runs of Latin-letter tokens as one English text, whose phones carry "." "$" "@" marks),
// then "sil". Marks join the phone before them; the last phone of a syllable then gets its suffix:
// English marks give ";syl" ";pw" ";pp", a Hangul syllable takes the level of its own token: 4 ";ip"
// and a "pau" entry (none before the closing "sil"), 3 ";pp" and "pau", 2 ";pw", 1 ";syl".
#pragma once

#include <string>
#include <vector>

#include "front-japan/korea/kr_english.h"

namespace Krfront {

struct PhoneText {
    std::string text;                        // the blank-separated items, "sil ... sil"
    std::vector<std::size_t> syllable_token;  // the token of each Hangul syllable, in order
};

// A token starting with an ASCII letter is a Latin-letter word.
bool is_latin_token(const std::string& token);

// The phone text of the tokens; English runs go to the English front end, or to `english` when given.
PhoneText phone_text(const std::vector<std::string>& tokens, const EnglishAnalyser* english);

// The marked phone list of a phone text; a syllable whose token has no level gets no suffix.
std::vector<std::string> marked_phones(const PhoneText& phones, const std::vector<float>& levels);

}  // namespace Krfront
