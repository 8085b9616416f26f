/*
 * Adds word, boundary and duration helpers to the XML tree, and a visitor walk over it. Word
 * lookups step along one level of siblings, while the content lookup also goes down through
 * phoneme elements. Reading, setting and clearing a boundary all locate the break through
 * findProsodyBoundaryElemenet, so they agree on which break belongs to an element. The walks
 * follow child, sibling and parent links instead of recursing, so a deep tree costs no call stack.
 */
#include "front/tn/engine/cmn/ssml_document.h"

#include <cwchar>
#include <vector>

namespace vyn::xml {

namespace {

// The lookups return references, so their fallback strings must outlive the call; a function-local
// static does.
const std::wstring& emptyString() {
    static const std::wstring empty;
    return empty;
}

const std::wstring& wordTag() {
    static const std::wstring w(L"w");
    return w;
}

bool isWord(const CXMLNode* n) { return n->isCertainElement(L"w"); }

// Null passes through as null, so a sibling or child lookup can be wrapped without a test of its
// own.
CXMLElement* asElement(CXMLNode* n) {
    return n && n->type() == CXMLNode::XML_ELEMENT ? dynamic_cast<CXMLElement*>(n) : nullptr;
}

}  // namespace

bool CSSMLDocument::parse(const wchar_t* text) { return CXMLDocument::parse(text, false, XML_ENCODING_NATIVE); }

CXMLNode* CSSMLDocument::findNextWord(const CXMLNode* node) {
    if (!node) return nullptr;
    // Words nested inside a sibling are not found, because the search does not descend.
    for (CXMLNode* n = node->nextSibling(); n; n = n->nextSibling())
        if (isWord(n)) return n;
    return nullptr;
}

CXMLNode* CSSMLDocument::findPrevWord(const CXMLNode* node) {
    if (!node) return nullptr;
    for (CXMLNode* n = node->prevSibling(); n; n = n->prevSibling())
        if (isWord(n)) return n;
    return nullptr;
}

CXMLElement* CSSMLDocument::findFirstWord(const CXMLNode* node) {
    if (!node) return nullptr;
    for (CXMLNode* n = node->firstChild(); n; n = n->nextSibling())
        if (isWord(n)) return asElement(n);
    return nullptr;
}

const std::wstring& CSSMLDocument::getWordPOS(const CXMLNode* node) {
    if (node && isWord(node)) {
        if (const auto* e = dynamic_cast<const CXMLElement*>(node)) {
            const std::wstring& pos = e->getAttribute(L"pos");
            if (!pos.empty()) return pos;
        }
    }
    return wordTag();
}

const std::wstring& CSSMLDocument::getWordContent(const CXMLElement* word) {
    if (!word) return emptyString();
    const CXMLNode* n = word->firstChild();
    while (n) {
        // The first text or say-as child in order decides, whatever its string holds. For a
        // phoneme wrapping a say-as, n moves down to the say-as and its "read-as" is returned; a
        // phoneme without children makes n null and ends the search with the empty string.
        if (n->type() == CXMLNode::XML_TEXT) return n->value();
        if (n->isCertainElement(L"say-as")) {
            if (const auto* e = dynamic_cast<const CXMLElement*>(n)) return e->getAttribute(L"read-as");
            return emptyString();
        }
        if (n->isCertainElement(L"phoneme")) {
            n = n->firstChild();  // the rest of this level is abandoned
            continue;
        }
        n = n->nextSibling();
    }
    return emptyString();
}

CXMLElement* CSSMLDocument::findProsodyBoundaryElemenet(CXMLElement* element) {
    if (!element) return nullptr;
    if (element->isCertainElement(L"break")) return element;
    CXMLElement* next = asElement(element->nextSibling(CXMLNode::XML_ELEMENT));
    return next && next->isCertainElement(L"break") ? next : nullptr;
}

int CSSMLDocument::getBoundaryType(CXMLElement* element) {
    if (!element || !element->isCertainElement(L"break")) return 0;
    const std::wstring& strength = element->getAttribute(L"strength");
    if (strength == L"none") return 0;
    if (strength == L"x-weak") return 1;
    if (strength == L"weak") return 2;
    if (strength == L"strong") return 4;
    if (strength == L"x-strong") return 5;
    // "medium" has no test of its own and lands here too, so level 3 written by setProsodyBoundary
    // reads back as 3.
    return 3;
}

int CSSMLDocument::getProsodyBoundary(CXMLElement* element) {
    // A missing break arrives as null and gives 0, the same as a break of strength "none".
    return getBoundaryType(findProsodyBoundaryElemenet(element));
}

void CSSMLDocument::clearProsodyBoundary(CXMLElement* element) {
    // When element is itself the break, the caller's pointer must not be used afterwards.
    if (CXMLElement* b = findProsodyBoundaryElemenet(element)) CXMLNode::remove(b);
}

void CSSMLDocument::setProsodyBoundary(CXMLElement* element, int level) {
    if (!element) return;
    if (level == 0) {
        clearProsodyBoundary(element);
        return;
    }
    if (level < 0 || level > 5) return;
    // Indexed by level and the inverse of getBoundaryType; the range test above must come first.
    static const wchar_t* const kStrength[6] = {L"none", L"x-weak", L"weak", L"medium", L"strong", L"x-strong"};
    CXMLElement* b = findProsodyBoundaryElemenet(element);
    if (!b) {
        b = new CXMLElement(L"break");
        // Placed directly after element, where findProsodyBoundaryElemenet looks, so a later call
        // changes this break instead of adding another.
        element->insertAfter(b);
    }
    b->setAttribute(L"strength", kStrength[level]);
}

float CSSMLDocument::parseTime(const std::wstring& text) {
    float number = 0.0f;
    // %ls has no width limit here, so the buffer must hold the longest possible unit: the whole
    // text and its terminator.
    std::vector<wchar_t> unit(text.size() < 64 ? 64 : text.size() + 1, L'\0');
    // Both conversions must succeed: "1.5s" gives 1500 and "250ms" gives 250, but a bare "250"
    // converts one item and gives 0.
    if (std::swscanf(text.c_str(), L"%f%ls", &number, unit.data()) < 2) return 0.0f;
    if (std::wcscmp(unit.data(), L"s") == 0) return number * 1000.0f;
    return number;
}

// ---- traversal

int CSSMLTraversal::processNode(CXMLNode*, bool& skipChildren) {
    skipChildren = false;
    return 0;
}

int CSSMLTraversal::postProcessNode(CXMLNode*) { return 0; }

int CSSMLTraversal::traverse(CSSMLDocument* document) {
    if (!document || !document->firstChild()) return 0;
    CXMLNode* node = document->firstChild();
    for (;;) {
        bool skipChildren = false;
        // A non-zero result leaves at once, so ancestors already entered get no postProcessNode
        // call.
        if (const int r = processNode(node, skipChildren)) return r;
        if (node->firstChild() && !skipChildren) {
            node = node->firstChild();
            continue;
        }
        if (const int r = postProcessNode(node)) return r;
        // Each parent reached here has had its last child finished, so its own post call is due.
        // For a document holding a (with child b) and c, the order is: process a, process b, post
        // b, post a, process c, post c, post document.
        while (!node->nextSibling()) {
            node = node->parent();
            if (!node) return 0;
            if (const int r = postProcessNode(node)) return r;
            // Tested after the post call so that the document gets one, and before its siblings
            // are looked at so that the walk stays inside it.
            if (node == document) return 0;
        }
        node = node->nextSibling();
    }
}

int CSSMLTraversal::print_textelement(CSSMLDocument* document, std::wstring& out) {
    if (!document) return 0;
    const CXMLNode* n = document->firstChild();
    while (n) {
        if (n->type() == CXMLNode::XML_TEXT) out += n->value();
        if (n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        while (n && n != document && !n->nextSibling()) n = n->parent();
        // Climbing back to the document means that no later sibling is left at any level, so the
        // loop ends.
        n = (n && n != document) ? n->nextSibling() : nullptr;
    }
    return 0;
}

}  // namespace vyn::xml
