// The text segmenter: cuts Chinese text into pieces (plain runs, and runs of symbols typed by the
// symbol-detection rules, each with the format it is to be read in), from plain text or from an
// SSML document, in which case it also gives one SSML record per character of the document text.
#pragma once

#include <string>
#include <vector>

#include "front/tn/engine/cmn/ssml_document.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/symbol_rules.h"
#include "front/tn/text_piece.h"
#include "front/utils/ssml_info.h"

namespace t2s {
class t2s_model;
}

namespace vyn::tts::Putonghua {

class CTextSegment : public vyn::xml::CSSMLTraversal {
public:
    ~CTextSegment() override = default;

    // Walks the document: element records and text markers on tagStack, text gathered into pieces,
    // one record per character in charInfos. 0, or -1 for text inside a phoneme element that is not
    // exactly one Chinese character.
    int traverse(vyn::xml::CSSMLDocument* document) override;
    int processNode(vyn::xml::CXMLNode* node, bool& skipChildren) override;

    // Full SSML segmentation: the traversal, then every piece typed and given a format (plain
    // stretches cut by segmentText), appended to out. The traversal's value; on failure out is not
    // touched.
    virtual int process(vyn::xml::CSSMLDocument* document, std::vector<CTextPiece>& out,
                        const NNormalization::CNormalizationRules& rules,
                        const NSymbol::CSymbolDetectRules& symbolRules);
    // The traversal alone; pieces and records stay in the object.
    virtual int process(vyn::xml::CSSMLDocument* document);

    // Replaces the pieces by those of text, each typed piece with a format.
    void segmentText(const std::wstring& text, std::vector<CTextPiece>& pieces,
                     const NNormalization::CNormalizationRules& rules,
                     const NSymbol::CSymbolDetectRules& symbolRules);
    // Appends the pieces of text (text, type and format only).
    void detectSymbols(const std::wstring& text, std::vector<CTextPiece>& pieces,
                       const NSymbol::CSymbolDetectRules& symbolRules);
    // Empties pieces, current, tagStack and charInfos; leadingInfo and converter stay.
    void clear();

    std::vector<CTextPiece> pieces;
    CTextPiece current;
    t2s::t2s_model* converter = nullptr;  // not owned; null: text nodes are not converted
    std::vector<SSMLInfo> tagStack;
    std::vector<SSMLInfo> charInfos;
    SSMLInfo leadingInfo;

private:
    void leaveElement(vyn::xml::CXMLNode* node, size_t stackSize);
};

}  // namespace vyn::tts::Putonghua
