/*
 * Puts the text analyser behind the voice's front-end interface, turning a request into label
 * strings. The factory reads a model from a cursor and hands out an adapter only if the analyser
 * loaded, so the adapter's methods can use it without checking. Analysis works on its own copy of
 * the text and gives empty labels when a standard exception is thrown. User words are added first
 * and take part once the dictionary is built and opened.
 */
#include "front/interface/front_end.h"

#include <exception>
#include <string>
#include <vector>

#include "front/interface/interface.h"

namespace front {
namespace {

class MandarinFrontEnd : public tts::FrontEnd {
public:
    explicit MandarinFrontEnd(std::unique_ptr<text_analyzer> analyzer) : analyzer_(std::move(analyzer)) {}

    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
        labels.clear();
        try {
            // ta() replaces its text argument with the text it spoke, so it gets a copy.
            std::string request = text;
            std::vector<core_type::fragment> fragments;
            Alignment alignment;
            // Mode 0 runs all stages; mode 1 would stop after the fragments and produce no labels.
            analyzer_->ta(request, 0, fragments, labels, language, alignment, nullptr);
        } catch (const std::exception&) {
            // Labels written before the exception would describe only part of the request.
            labels.clear();
        }
    }
    void clearUserDict() override { analyzer_->clear_user_dict(); }
    void addWords(const std::string& line) override { analyzer_->add_words(line); }
    void buildUserDict() override {
        analyzer_->build_user_dict();
        analyzer_->open_user_dict();
    }

private:
    std::unique_ptr<text_analyzer> analyzer_;
};

}  // namespace

std::unique_ptr<tts::FrontEnd> makeMandarinFrontEnd(tts::Cursor model, char language) {
    if (!model.ok() || model.remaining() == 0) return nullptr;
    // The new cursor starts where the model starts, so the container's offsets count from there.
    // It knows nothing of the old cursor's retained mark, which is passed on separately.
    tts::Cursor bytes(model.here(), model.remaining());
    if (model.retained()) bytes.markRetained();
    auto analyzer = std::make_unique<text_analyzer>(bytes, nullptr, language);
    if (!analyzer->ok()) return nullptr;
    return std::make_unique<MandarinFrontEnd>(std::move(analyzer));
}

}  // namespace front
