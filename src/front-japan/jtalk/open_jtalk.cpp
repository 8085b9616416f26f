/*
 * Turns one Japanese text into labels with the analyser and word list held in a record. The text
 * is filtered, converted to the analyser's form and split into morphemes, which then pass through
 * the word list to the label writer. When the analyser refuses the converted text, it is cut at
 * sentence ends and the morphemes of the pieces are joined. A record must be initialised and
 * loaded before it parses, and cleared at the end.
 */
#include "front-japan/jtalk/open_jtalk.h"

#include <string_view>

#include "front-japan/jtalk/text2mecab.h"
#include "front-japan/jtalk/text_filter.h"

const char* const kJapaneseDefaultLabel =
    "xx^xx-sil+w=a/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:04+xx_xx/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
    "/G:16_3%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:2_20/K:1+2-20";

namespace {

// Pieces of `text`, each ending after a sentence end (。！？) or at the end of the text.
std::vector<std::string> sentence_pieces(std::string_view text) {
  // Full-width ends are enough, because the conversion has already widened ASCII "!" and "?" and
  // the half-width full stop.
  static constexpr std::string_view kEnds[] = {"\xE3\x80\x82", "\xEF\xBC\x81", "\xEF\xBC\x9F"};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    for (const std::string_view end : kEnds) {
      if (text.compare(pos, end.size(), end) == 0) {
        pieces.emplace_back(text.substr(start, pos + end.size() - start));
        start = pos + end.size();
        // Steps back one byte because the loop increment follows. In "A。B" the mark covers bytes 1
        // to 3, so start is 4 and the scan resumes at 4.
        pos = start - 1;
        break;
      }
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace

void Open_JTalk_initialize(_Open_JTalk* record) {
  Mecab_initialize(&record->mecab);
  NJD_initialize(&record->njd);
}

int Open_JTalk_load(_Open_JTalk* record) {
  if (Mecab_load(&record->mecab, "./none") != 1) {
    Open_JTalk_clear(record);
    return 0;
  }
  return 1;
}

std::vector<std::string> Open_JTalk_morphemes(_Open_JTalk* record, const char* text) {
  std::string filtered;
  jtalk::filter(text ? std::string_view(text) : std::string_view(), filtered);
  const std::string converted = jtalk::text2mecab(filtered);
  Mecab* const mecab = &record->mecab;
  if (Mecab_analysis(mecab, converted.c_str())) return Mecab_get_feature(mecab);
  // A text the analyser refuses whole (too long for it) goes sentence by sentence.
  std::vector<std::string> morphemes;
  const std::vector<std::string> pieces = sentence_pieces(converted);
  // A single piece would only repeat the analysis that has just failed.
  if (pieces.size() < 2) return morphemes;
  for (const std::string& piece : pieces) {
    // A piece that fails is left out, and the others still contribute.
    if (!Mecab_analysis(mecab, piece.c_str())) continue;
    const std::vector<std::string>& some = Mecab_get_feature(mecab);
    morphemes.insert(morphemes.end(), some.begin(), some.end());
  }
  Mecab_refresh(mecab);
  return morphemes;
}

std::vector<std::string> Open_JTalk_Parse(_Open_JTalk* record, const char* text) {
  const std::vector<std::string> morphemes = Open_JTalk_morphemes(record, text);
  // The labels are held by value, so emptying the word list and the analyser below does not touch
  // them.
  std::vector<std::string> labels = Open_JTalk_labels_of(record, morphemes);
  if (labels.empty()) labels.emplace_back(kJapaneseDefaultLabel);
  NJD_refresh(&record->njd);
  Mecab_refresh(&record->mecab);
  return labels;
}

void Open_JTalk_clear(_Open_JTalk* record) {
  Mecab_clear(&record->mecab);
  NJD_clear(&record->njd);
}
