#include "front-japan/jk_front_end.h"

#include <exception>
#include <string>
#include <vector>

#include "front-japan/jk_text_pieces.h"
#include "front-japan/text_analyzer_jk.h"
#include "front/interface/fragments.h"

namespace frontjk {

namespace {

class JapaneseKoreanFrontEnd : public tts::FrontEnd {
 public:
  JapaneseKoreanFrontEnd(std::unique_ptr<tts::text_analyzer_jk> facade, char language)
      : facade_(std::move(facade)), language_(language) {}

  void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
    labels.clear();
    std::string request = text;
    tts::text_analyzer_jk::ta(request, labels, language);
  }

  // Sentence by sentence; an SSML document, which is spoken as its text content, is read whole. A piece
  // of other text ends in a sentence end after a word, so none is a document of its own.
  std::unique_ptr<tts::TextCutter> cutter(std::string_view text, char language) const override {
    if (text.find('<') != std::string_view::npos && front::is_ssml_document(std::string(text))) return nullptr;
    return makeJapaneseKoreanCutter(language);
  }
  void appendPiece(std::vector<std::string>& labels, std::vector<std::string>& piece) const override {
    if (language_ == 'j')
      joinJapanesePieces(labels, piece);
    else
      joinKoreanPieces(labels, piece);
  }
  bool rewritesPieceBefore() const override { return true; }

 private:
  std::unique_ptr<tts::text_analyzer_jk> facade_;
  char language_;
};

}  // namespace

std::unique_ptr<tts::FrontEnd> makeJapaneseKoreanFrontEnd(tts::Cursor model, char language) {
  if (!model.ok() || model.remaining() == 0) return nullptr;
  try {
    auto facade = std::make_unique<tts::text_analyzer_jk>(model.here(), static_cast<long>(model.remaining()),
                                                          language, nullptr);
    if (!facade->ok()) return nullptr;
    return std::make_unique<JapaneseKoreanFrontEnd>(std::move(facade), language);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace frontjk
