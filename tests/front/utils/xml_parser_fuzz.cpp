// Parses arbitrary markup into an SSML document, then prints, searches and walks the tree.
// Input: one mode byte, then the text. Mode bit 0 set: the text is read as raw 32-bit units (any
// wchar_t value, negative ones included); clear: one character per byte, bytes of 0x80 and above
// standing for CJK characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "front/tn/engine/cmn/ssml_document.h"

namespace {

using namespace vyn::xml;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::wstring widen(const uint8_t* p, size_t n, bool raw) {
    std::wstring s;
    if (raw) {
        for (size_t i = 0; i + 4 <= n; i += 4) {
            int32_t v;
            std::memcpy(&v, p + i, 4);
            if (v != 0) s += static_cast<wchar_t>(v);
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            if (p[i]) s += p[i] < 0x80 ? static_cast<wchar_t>(p[i]) : static_cast<wchar_t>(0x4E00 + p[i]);
    }
    return s;
}

class Counter : public CSSMLTraversal {
public:
    size_t in = 0, out = 0;
    int processNode(CXMLNode*, bool& skipChildren) override {
        skipChildren = false;
        ++in;
        return 0;
    }
    int postProcessNode(CXMLNode*) override {
        ++out;
        return 0;
    }
};

// Nodes below root, counted without recursion; also checks that the links agree.
size_t countNodes(const CXMLNode* root) {
    size_t n = 0;
    const CXMLNode* node = root->firstChild();
    while (node) {
        ++n;
        check(node->parent() != nullptr);
        check(!node->nextSibling() || node->nextSibling()->prevSibling() == node);
        if (node->firstChild()) {
            node = node->firstChild();
            continue;
        }
        while (node != root && !node->nextSibling()) {
            check(node->parent()->lastChild() == node);
            node = node->parent();
        }
        node = node == root ? nullptr : node->nextSibling();
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::wstring text = widen(data + 1, size - 1, data[0] & 1);

    CSSMLDocument doc;
    doc.parse(text.c_str());
    const size_t nodes = countNodes(&doc);

    Counter walk;
    check(walk.traverse(&doc) == 0);
    check(walk.in == nodes);
    check(walk.out == (nodes ? nodes + 1 : 0));

    std::wstring plain;
    walk.print_textelement(&doc, plain);

    size_t found = 0;
    for (CXMLNode* n = doc.nextNode(CXMLNode::XML_TEXT, L"", &doc, true, false); n;
         n = n->nextNode(CXMLNode::XML_TEXT, L"", &doc, true, false)) {
        check(n->type() == CXMLNode::XML_TEXT);
        if (++found % 7 == 0) n->prevNode(CXMLNode::XML_TEXT, L"", &doc);
    }
    check(found <= nodes);

    std::wostringstream printed;
    doc.print(printed, 0);
    CXMLDocument again;
    again.parse(printed.str().c_str(), true);

    // Edits on the parsed tree, then release. Clearing a boundary at a break deletes the break
    // itself, so nothing is touched through the old pointer afterwards.
    if (CXMLNode* first = doc.firstChild()) {
        if (first->nextSibling()) CXMLNode::remove(first->nextSibling());
        if (auto* e = dynamic_cast<CXMLElement*>(first)) {
            CSSMLDocument::getWordContent(e);
            e->setAttribute(L"a", plain);
            doc.setProsodyBoundary(e, static_cast<int>(size % 7));
        }
    }
    CSSMLDocument::parseTime(plain);
    return 0;
}
