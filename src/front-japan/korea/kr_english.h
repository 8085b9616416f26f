// English words in Korean text: an English text becomes English phone items with boundary marks,
// appended to the Korean front end's phone text.
//
// Per phone-info record of the English front end ("name ;--;syl;pw;pp;ip;sen;" with blanks for absent
// marks) the phone name and a blank are appended, then at most one mark and a blank: "@" when the record
// holds "pp", else "$" for "pw", else "." for "syl". Records without " ;--;" are skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Krfront {

// Gives the phone-info records of an English text, in phone order.
using EnglishAnalyser = std::function<std::vector<std::string>(const std::string& text)>;

// The English front end's records: the text respelled with eng_preprocess(text, 'j'), then analysed
// with Flite_HTS_Engine_synthesize in mode 99 on the process-wide English voice (none when the voice
// is not started).
std::vector<std::string> english_phone_records(const std::string& text);

// Appends the items of the records to `out`.
void append_english_items(const std::vector<std::string>& records, std::string& out);

// Appends the English phone items of `text` to `out`, through the English front end or through the
// analyser given.
void eng_parse_kr(std::string_view text, std::string& out);
void eng_parse_kr(std::string_view text, std::string& out, const EnglishAnalyser& analyser);

}  // namespace Krfront
