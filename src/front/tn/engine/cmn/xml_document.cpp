/*
 * Builds the node tree from parser events, and loads, prints and saves it. CXMLDocument::parse
 * connects a CXMLDOMHandler to the parser; the handler keeps the open nodes on a stack with the
 * document at the bottom and links each new node under the top one. startDocument must run before
 * other events, since an empty stack makes append refuse nodes. Loading reads the whole file and
 * parses it, while saving prints to memory first and then writes four bytes per character.
 */
#include "front/tn/engine/cmn/xml_document.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <unordered_map>
#include <sstream>
#include <vector>

#include "front/tn/engine/cmn/cmn_file.h"
#include "front/tn/engine/cmn/cmn_textfile.h"

namespace vyn::xml {

// ---- builder

CXMLDOMHandler::CXMLDOMHandler(CXMLDocument* document)
    : m_document(document), m_stack(std::make_unique<std::deque<CXMLNode*>>()) {}

// Takes over node in both cases: it is linked under the innermost open node, or deleted when
// nothing is open.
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
    // Any element still open would be on top of the document, so this fails for unclosed elements.
    return !m_stack->empty() && m_stack->back()->type() == CXMLNode::XML_DOCUMENT;
}

bool CXMLDOMHandler::startElement(const wchar_t* name, const wchar_t** attributes, size_t count) {
    auto* element = new CXMLElement(name);
    if (count <= 8) {
        for (size_t i = 0; i < count; ++i) element->setAttribute(attributes[2 * i], attributes[2 * i + 1]);
    } else {
        // Many attributes: the same outcome as setAttribute in order (a repeated name keeps its first
        // place and takes the last value) without searching the list for every pair.
        std::unordered_map<std::wstring, size_t> last;  // name -> index of its last pair
        // Later pairs overwrite earlier ones. For a=1, b=2, a=3 the map holds a at 2 and b at 1,
        // so the second loop adds a=3, then b=2, and skips the third pair because a was erased.
        for (size_t i = 0; i < count; ++i) last[attributes[2 * i]] = i;
        for (size_t i = 0; i < count; ++i) {
            auto it = last.find(attributes[2 * i]);
            if (it == last.end()) continue;  // placed at its first occurrence already
            element->appendNewAttribute(it->first, attributes[2 * it->second + 1]);
            last.erase(it);
        }
    }
    // On failure append has already deleted the element, so it must not reach the stack.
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
    // Decoding works in place, so it needs a copy of the parser's text.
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
    // error sets this flag and startDocument resets it, so it reflects this parse.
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

bool CXMLDocument::load(const wchar_t* fileName, EXMLEncoding encoding) {
    if (encoding != XML_ENCODING_NATIVE) return false;
    std::wstring text;
    if (!vyn::cmn::readTextFile(fileName, text)) return false;
    // text lives until parse returns, so the parser needs no copy of its own.
    return parse(text.c_str(), false, XML_ENCODING_NATIVE);
}

bool CXMLDocument::save(const wchar_t* fileName, EXMLEncoding encoding) const {
    if (encoding != XML_ENCODING_NATIVE) return false;
    // Mode "wb" empties an existing file here, so its former content is gone even if the write
    // fails later.
    FILE* file = vyn::cmn::wfopen(fileName, L"wb");
    if (!file) return false;
    std::wostringstream printed;
    print(printed, 0);
    const std::wstring text = printed.str();
    std::vector<unsigned char> bytes;
    bytes.reserve(4 * (text.size() + 1));
    auto put = [&bytes](uint32_t v) {
        // Low byte first, whatever the machine's byte order: the mark 0xFEFF becomes FF FE 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
    };
    put(0xFEFF);
    for (wchar_t c : text) put(static_cast<uint32_t>(c));
    // A short write, or a flush that fails when the file is closed, is a failed save.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed in a statement of its own so that a short write does not skip fclose.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace vyn::xml
