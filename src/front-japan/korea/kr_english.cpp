/*
 * Converts English text into phone items for the Korean phone text. The records come from the
 * English front end or from a supplied analyser, and append_english_items cuts out each phone name
 * and adds its boundary mark. Both eng_parse_kr forms end in that step, so they differ only in
 * where the records come from.
 */
#include "front-japan/korea/kr_english.h"

#include <cstdlib>
#include <memory>

#include "front-english/cst_phrasing.h"
#include "front-english/eng_entry.h"
#include "front-english/eng_preprocess.h"

namespace Krfront {

namespace {

constexpr std::string_view kNameEnd = " ;--;";
constexpr char kEnglishMode = 99;

// Frees the English front end's record array and every record in it.
struct RecordArray {
  // The synthesis call fills count through a pointer, which tells the destructor how many records
  // to free on either return path.
  char** records = nullptr;
  int count = 0;
  ~RecordArray() {
    if (!records) return;
    for (int i = 0; i < count; ++i) std::free(records[i]);
    std::free(records);
  }
};

}  // namespace

std::vector<std::string> english_phone_records(const std::string& text) {
  std::string respelled = text;
  eng_preprocess(respelled, 'j');
  std::vector<int> token_words(ENG_MAX_TOKEN_WORDS, 0);
  int token_count = 0;
  RecordArray array;
  array.records =
      Flite_HTS_Engine_synthesize(nullptr, respelled.c_str(), &array.count, token_words.data(), &token_count, kEnglishMode);
  std::vector<std::string> out;
  if (!array.records || array.count <= 0) return out;
  out.reserve(static_cast<std::size_t>(array.count));
  // Copies the text, since the C records are freed when array goes out of scope.
  for (int i = 0; i < array.count; ++i)
    if (array.records[i]) out.emplace_back(array.records[i]);
  return out;
}

void append_english_items(const std::vector<std::string>& records, std::string& out) {
  for (const std::string& record : records) {
    const std::size_t end = record.find(kNameEnd);
    if (end == std::string::npos) continue;
    out.append(record, 0, end);
    out += ' ';
    // A record may hold several marks and the widest wins: "ah ;--;syl;pw;" gives "ah $ ".
    if (record.find("pp") != std::string::npos)
      out += "@ ";
    else if (record.find("pw") != std::string::npos)
      out += "$ ";
    else if (record.find("syl") != std::string::npos)
      out += ". ";
  }
}

void eng_parse_kr(std::string_view text, std::string& out, const EnglishAnalyser& analyser) {
  if (!analyser) return;
  append_english_items(analyser(std::string(text)), out);
}

void eng_parse_kr(std::string_view text, std::string& out) {
  append_english_items(english_phone_records(std::string(text)), out);
}

}  // namespace Krfront
