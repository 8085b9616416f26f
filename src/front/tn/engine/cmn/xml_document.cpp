#include "front/tn/engine/cmn/xml_document.h"

#include <iostream>

namespace vyn::xml {

// ---- builder

CXMLDOMHandler::CXMLDOMHandler(CXMLDocument* document)
    : m_document(document), m_stack(std::make_unique<std::deque<CXMLNode*>>()) {}

bool CXMLDOMHandler::append(CXMLNode* node) {
    if (m_stack->empty()) {
        delete node;
        return false;
    }
    m_stack->back()->linkLastChild(node);
    return true;
}

bool CXMLDOMHandler::startDocument() {
    m_document->clearChildren();
    m_error = false;
    m_stack->clear();
    m_stack->push_back(m_document);
    return true;
}

bool CXMLDOMHandler::endDocument() {
    return !m_stack->empty() && m_stack->back()->type() == CXMLNode::XML_DOCUMENT;
}

bool CXMLDOMHandler::startElement(const wchar_t* name, const wchar_t** attributes, size_t count) {
    auto* element = new CXMLElement(name);
    for (size_t i = 0; i < count; ++i) element->setAttribute(attributes[2 * i], attributes[2 * i + 1]);
    if (!append(element)) return false;
    m_stack->push_back(element);
    return true;
}

bool CXMLDOMHandler::endElement(const wchar_t*) {
    // The parser only ends the innermost open element, so the name need not be compared.
    if (!m_stack->empty()) m_stack->pop_back();
    return true;
}

bool CXMLDOMHandler::comment(const wchar_t* text) { return append(new CXMLComment(text)); }

bool CXMLDOMHandler::declaration(const wchar_t* version, const wchar_t* encoding, const wchar_t* standalone) {
    return append(new CXMLDeclaration(version, encoding, standalone));
}

bool CXMLDOMHandler::characters(const wchar_t* text) {
    std::wstring decoded(text);
    CXMLText::decodeEscapes(decoded);
    return append(new CXMLText(decoded));
}

bool CXMLDOMHandler::unknownTag(const wchar_t* text) { return append(new CXMLUnknown(text)); }

void CXMLDOMHandler::error(const wchar_t*, size_t) { m_error = true; }

// ---- document

bool CXMLDocument::parse(const wchar_t* text, bool copyText, EXMLEncoding encoding) {
    CXMLDOMHandler handler(this);
    CXMLSAXParser parser;
    parser.setHandler(&handler);
    parser.parse(text, encoding, copyText);
    m_error = handler.hasError();
    return !m_error;
}

bool CXMLDocument::print(std::wostream& out, int level) const {
    for (const CXMLNode* c = firstChild(); c; c = c->nextSibling()) {
        c->print(out, level);
        out << L'\n';
    }
    return true;
}

bool CXMLDocument::print() const { return print(std::wcout, 0); }

}  // namespace vyn::xml
