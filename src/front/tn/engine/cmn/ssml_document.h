// The SSML document (an XML document with word and boundary helpers) and the base of the visitors
// that walk it.
//
// Vocabulary, compared case-sensitively: "w" (a word, attribute "pos"), "say-as" (attribute
// "read-as" stands for its content in word lookups), "phoneme" (transparent in word lookups) and
// "break" (a prosodic boundary, attribute "strength"). Boundary levels: 0 none, 1 x-weak, 2 weak,
// 3 medium, 4 strong, 5 x-strong.
#pragma once

#include <string>

#include "front/tn/engine/cmn/xml_document.h"

namespace vyn::xml {

class CSSMLDocument : public CXMLDocument {
public:
    CSSMLDocument() = default;

    // Parses text in place (not copied; it must outlive the call); true when no error was reported.
    bool parse(const wchar_t* text);

    // Nearest following / preceding sibling that is a "w" element; null when none or node is null.
    static CXMLNode* findNextWord(const CXMLNode* node);
    static CXMLNode* findPrevWord(const CXMLNode* node);
    // First child of node that is a "w" element; null when none or node is null.
    CXMLElement* findFirstWord(const CXMLNode* node);
    // The "pos" of a "w" element when not empty, otherwise the shared string "w".
    static const std::wstring& getWordPOS(const CXMLNode* node);
    // The word's spoken text: its first text child, or the "read-as" of its first say-as child,
    // looking through phoneme elements; a shared empty string when none.
    static const std::wstring& getWordContent(const CXMLElement* word);

    // element itself when it is a break, else the next element sibling when that is a break; null
    // otherwise.
    static CXMLElement* findProsodyBoundaryElemenet(CXMLElement* element);
    // Level of a break element by its strength (unknown or missing strength: 3); 0 for anything else.
    static int getBoundaryType(CXMLElement* element);
    static int getProsodyBoundary(CXMLElement* element);
    // Deletes the boundary found by findProsodyBoundaryElemenet (element itself when it is a break).
    void clearProsodyBoundary(CXMLElement* element);
    // Level 0 clears the boundary; 1 to 5 sets (creating a break right after element when needed)
    // its strength; other levels change nothing.
    void setProsodyBoundary(CXMLElement* element, int level);

    // A duration in milliseconds: a number and a unit word; the unit "s" multiplies by 1000, any
    // other unit leaves the number as it is; 0 when the number or the unit is missing.
    static float parseTime(const std::wstring& text);
};

// Walks a document in pre-order: processNode on the way down (it may ask to skip the children),
// postProcessNode on the way up, once for every node and finally for the document itself.
class CSSMLTraversal {
public:
    virtual ~CSSMLTraversal() = default;
    // 0 when the walk completes, else the first non-zero result of a callback, which stops it.
    virtual int traverse(CSSMLDocument* document);
    virtual int processNode(CXMLNode* node, bool& skipChildren);
    virtual int postProcessNode(CXMLNode* node);

    // Appends the value of every text node of the document in document order (say-as content
    // included); returns 0.
    int print_textelement(CSSMLDocument* document, std::wstring& out);
};

}  // namespace vyn::xml
