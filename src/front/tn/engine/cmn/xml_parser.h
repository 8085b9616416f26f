// A lenient, forward-only event parser for XML-like markup in a wide string (UTF-32 code points).
//
// The parser reports start and end of the document, elements with their attributes, character data,
// comments, the XML declaration and any other bracketed construct to a handler, in document order.
// It never stops at an error: each error reaches the handler's error() once, with the reader position,
// and scanning resumes where it stands, so the handler also sees every later construct. Character
// data and attribute values are passed on raw (no entities); the reader never looks past the text.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace vyn::xml {

// Encoding of the text given to a parse; 0 is the only value the library uses.
enum EXMLEncoding { XML_ENCODING_NATIVE = 0 };

// Receiver of the parser's events. Every operation but error() returns false to refuse the event,
// which the parser reports (code 8) before it goes on. Strings are valid only during the call.
class CXMLSAXHandler {
public:
    virtual ~CXMLSAXHandler() = default;
    virtual bool resetDocument() { return true; }
    virtual bool startDocument() { return true; }
    virtual bool endDocument() { return true; }
    // attributes holds 2 * count pointers: name, value, name, value, in the order written.
    virtual bool startElement(const wchar_t* name, const wchar_t** attributes, size_t count);
    virtual bool endElement(const wchar_t* name);
    virtual bool comment(const wchar_t* text);
    virtual bool declaration(const wchar_t* version, const wchar_t* encoding, const wchar_t* standalone);
    virtual bool characters(const wchar_t* text);
    virtual bool unknownTag(const wchar_t* text);
    // position: characters from the start of the text where the error was found.
    virtual void error(const wchar_t* message, size_t position);
};

// Cursor over the text of one pass.
class CXMLReader {
public:
    // A null text gives an empty buffer. copyText: the reader keeps its own copy; otherwise the text
    // is read in place and must outlive the pass. A leading U+FEFF is skipped.
    CXMLReader(const wchar_t* text, EXMLEncoding encoding, bool copyText);
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    // True when s stands at the position, ignoring case; consume moves past it.
    bool peekString(const wchar_t* s, bool consume);
    // Searches forward for delimiter (case-sensitive). Stops with false at stop when that comes first,
    // and with false at the end when the delimiter no longer fits; on success the position is at the
    // delimiter, or after it with consume.
    bool readUntil(const wchar_t* delimiter, const wchar_t* stop, bool consume);

    static bool isWhiteSpace(wchar_t c);
    static bool isNameStart(wchar_t c);
    static bool isNameChar(wchar_t c);

    const wchar_t* buffer() const { return m_buffer; }
    size_t length() const { return m_length; }
    size_t position() const { return m_position; }
    void setPosition(size_t pos) { m_position = pos < m_length ? pos : m_length; }
    bool atEnd() const { return m_position >= m_length; }
    // The character at the position, or 0 at the end.
    wchar_t peek() const { return atEnd() ? L'\0' : m_buffer[m_position]; }
    // The character n places further on, or 0 past the end.
    wchar_t peekAt(size_t n) const { return n < m_length - m_position ? m_buffer[m_position + n] : L'\0'; }
    void advance(size_t n = 1) { setPosition(m_position + n); }
    void skipWhiteSpace() {
        while (!atEnd() && isWhiteSpace(m_buffer[m_position])) ++m_position;
    }
    // Advances over name characters and returns how many there were.
    size_t skipName();

private:
    std::unique_ptr<wchar_t[]> m_owned;
    const wchar_t* m_buffer = nullptr;
    size_t m_position = 0;
    size_t m_length = 0;
};

class CXMLSAXParser {
public:
    enum EErrorCodes {
        XML_ERROR_INIT = 0,            // reset failed
        XML_ERROR_UNCLOSED = 1,        // an element is still open at the end
        XML_ERROR_UNKNOWN_TAG = 2,     // bracketed construct not closed
        XML_ERROR_COMMENT = 3,         // comment not closed
        XML_ERROR_DECLARATION = 4,     // malformed declaration
        XML_ERROR_START_TAG = 5,       // malformed start tag
        XML_ERROR_END_TAG = 6,         // malformed or unexpected end tag
        XML_ERROR_TAG_MISMATCH = 7,    // end tag differs from the innermost open element
        XML_ERROR_HANDLER = 8,         // a handler operation refused its event
    };
    enum ETokenType { TOKEN_END, TOKEN_CHARDATA, TOKEN_COMMENT, TOKEN_DECLARATION, TOKEN_END_TAG,
                      TOKEN_START_TAG, TOKEN_UNKNOWN_TAG };

    CXMLSAXParser();
    ~CXMLSAXParser();
    CXMLSAXParser(const CXMLSAXParser&) = delete;
    CXMLSAXParser& operator=(const CXMLSAXParser&) = delete;

    void setHandler(CXMLSAXHandler* handler) { m_handler = handler; }
    // Kept for callers that set it; every error is reported and scanning goes on either way.
    void setContinueAfterError(bool on) { m_continueAfterError = on; }

    // One whole pass over text; the outcome reaches the handler only.
    void parse(const wchar_t* text, EXMLEncoding encoding, bool copyText);
    // Prepares a pass: tells the handler, then replaces the reader and empties the element stack.
    bool reset(const wchar_t* text, EXMLEncoding encoding, bool copyText);
    // Reports an error to the handler with the reader position; returns the continue flag.
    bool emitError(EErrorCodes code, const wchar_t* detail);
    // Code of the error reported last (a handler may read it from error()).
    EErrorCodes lastError() const { return m_lastError; }

    // The steps of a pass, over the text that reset prepared.
    ETokenType senseNextToken();
    void scanCharData();
    void scanStartTag();
    void scanEndTag();
    void scanComment();
    void scanDeclaration();
    void scanUnknownTag();
    // Reads "= value" at the position; null (after reporting with code) when malformed.
    const wchar_t* senseAttribValue(EErrorCodes code, size_t& length);

private:
    bool handlerError(bool accepted, const wchar_t* operation);

    std::unique_ptr<std::deque<std::wstring>> m_elements;
    std::unique_ptr<CXMLReader> m_reader;
    CXMLSAXHandler* m_handler = nullptr;
    bool m_continueAfterError = false;
    EErrorCodes m_lastError = XML_ERROR_INIT;
};

}  // namespace vyn::xml
