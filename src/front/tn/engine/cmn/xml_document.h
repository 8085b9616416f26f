// The root of a node tree and the builder that turns wide markup text into one.
//
// CXMLDocument::parse runs the event parser with a CXMLDOMHandler, which appends one node per event
// under the innermost open element (markup outside the outermost element becomes children of the
// document). parse returns false when the parser reported any error; the tree then holds whatever
// was built. Text nodes hold decoded text (&lt; &gt; &amp; only); attribute values, comments and
// unknown tags are kept as written.
#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "front/tn/engine/cmn/xml_node.h"
#include "front/tn/engine/cmn/xml_parser.h"

namespace vyn::xml {

class CXMLDocument : public CXMLNode {
public:
    CXMLDocument() : CXMLNode(XML_DOCUMENT, std::wstring()) {}

    // Replaces the children with the tree of text; true when no error was reported. copyText: the
    // parser reads its own copy of the text instead of the caller's.
    bool parse(const wchar_t* text, bool copyText = false, EXMLEncoding encoding = XML_ENCODING_NATIVE);

    // Each child at level, each followed by a line break.
    bool print(std::wostream& out, int level) const override;
    // To the standard wide output stream at level 0.
    bool print() const;

    // Reads a UTF-8 file (a byte order mark is skipped) and parses it: the parse result, or false
    // for an encoding other than 0 or a file that cannot be opened or read.
    bool load(const wchar_t* fileName, EXMLEncoding encoding = XML_ENCODING_NATIVE);
    // Writes the printed document as UTF-32LE behind a byte order mark (FF FE 00 00). False for an
    // encoding other than 0, or when the file cannot be opened, written or closed.
    bool save(const wchar_t* fileName, EXMLEncoding encoding = XML_ENCODING_NATIVE) const;

    bool hasError() const { return m_error; }

private:
    bool m_error = false;
};

class CXMLDOMHandler : public CXMLSAXHandler {
public:
    explicit CXMLDOMHandler(CXMLDocument* document);

    bool startDocument() override;
    bool endDocument() override;
    bool startElement(const wchar_t* name, const wchar_t** attributes, size_t count) override;
    bool endElement(const wchar_t* name) override;
    bool comment(const wchar_t* text) override;
    bool declaration(const wchar_t* version, const wchar_t* encoding, const wchar_t* standalone) override;
    bool characters(const wchar_t* text) override;
    bool unknownTag(const wchar_t* text) override;
    void error(const wchar_t* message, size_t position) override;

    bool hasError() const { return m_error; }

private:
    bool append(CXMLNode* node);

    bool m_error = false;
    CXMLDocument* m_document;
    std::unique_ptr<std::deque<CXMLNode*>> m_stack;
};

}  // namespace vyn::xml
