#include "front-japan/jk_front_end.h"

#include <exception>
#include <string>
#include <vector>

#include "front-japan/text_analyzer_jk.h"

namespace frontjk {

namespace {

class JapaneseKoreanFrontEnd : public tts::FrontEnd {
 public:
  explicit JapaneseKoreanFrontEnd(std::unique_ptr<tts::text_analyzer_jk> facade) : facade_(std::move(facade)) {}

  void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
    labels.clear();
    std::string request = text;
    tts::text_analyzer_jk::ta(request, labels, language);
  }

 private:
  std::unique_ptr<tts::text_analyzer_jk> facade_;
};

}  // namespace

std::unique_ptr<tts::FrontEnd> makeJapaneseKoreanFrontEnd(tts::Cursor model, char language) {
  if (!model.ok() || model.remaining() == 0) return nullptr;
  try {
    auto facade = std::make_unique<tts::text_analyzer_jk>(model.here(), static_cast<long>(model.remaining()),
                                                          language, nullptr);
    if (!facade->ok()) return nullptr;
    return std::make_unique<JapaneseKoreanFrontEnd>(std::move(facade));
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace frontjk
