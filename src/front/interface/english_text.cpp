/*
 * Reduces a request to the text the English front end can read, together with the SSML nodes that
 * match it, and then runs the analysis. The presence of a list decides between the SSML form and
 * the plain form of the call. Each early return in english_input therefore leads to the plain
 * form, with whatever text was set up to that point.
 */
#include "front/interface/english_text.h"

#include "front-english/eng_entry.h"
#include "front-english/eng_preprocess.h"
#include "front/interface/english_fragments.h"
#include "front/interface/fragments.h"
#include "front/tn/engine/cmn/ssml_document.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/text_segment.h"

namespace front {
namespace {

void blanksForControls(std::string& text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
}

}  // namespace

void english_input(const std::string& request, EnglishInput& input) {
    // An input that is used again must not keep the nodes of its former text.
    delete_ssml_info(input.release());
    input.text = request;
    if (!is_ssml_document(request)) return;
    const std::wstring wide = vyn::str::mbstowcs(request, vyn::str::eUTF8);
    vyn::xml::CSSMLDocument document;
    if (!document.parse(wide.c_str())) return;
    std::wstring content;
    vyn::xml::CSSMLTraversal().print_textelement(&document, content);
    input.text = vyn::str::wcstombs(content, vyn::str::eUTF8);
    // Swaps one byte for one byte, so the text keeps its length and still matches the nodes.
    blanksForControls(input.text);
    vyn::tts::Putonghua::CTextSegment segment;
    // Nodes can be paired with the text only when there is exactly one record per wide character.
    if (segment.process(&document) != 0 || segment.charInfos.size() != content.size() || content.empty()) return;
    SSMLInfoStruct* list = nullptr;
    convert_ssml_info(segment.charInfos, &list);
    // One node per character so far; dropping the characters outside ASCII makes it one per byte.
    input.text = filter_noeng(input.text, &list);
    input.list = list;
}

char** english_analyse(const std::string& request, int* count, int* token_words, int* token_count, char mode) {
    EnglishInput input;
    english_input(request, input);
    // Releasing the list in the call hands over its ownership, so the destructor of `input` does
    // not delete it again.
    if (input.list != nullptr)
        return flite_hts_engine_synthesize_ssml(nullptr, input.text.c_str(), count, token_words, token_count, mode,
                                                input.release());
    return Flite_HTS_Engine_synthesize(nullptr, input.text.c_str(), count, token_words, token_count, mode);
}

}  // namespace front
