/*
 * Reads wide markup text from front to back and reports what it finds as handler calls. parse has
 * reset create a new reader and an empty stack of open element names, then loops: senseNextToken
 * classifies what comes next and consumes its opening mark, and the matching scan method reads the
 * rest and calls the handler. The two steps share only the reader's position, so a scan method
 * must be entered right behind the mark. An error is reported through emitError and does not end
 * the loop, which resumes wherever the scan method stopped.
 */
#include "front/tn/engine/cmn/xml_parser.h"

#include "front/tn/engine/cmn/str_wide.h"

#include <cwchar>
#include <cwctype>
#include <new>
#include <unordered_map>
#include <vector>

namespace vyn::xml {

// ---- handler defaults

bool CXMLSAXHandler::startElement(const wchar_t*, const wchar_t**, size_t) { return true; }
bool CXMLSAXHandler::endElement(const wchar_t*) { return true; }
bool CXMLSAXHandler::comment(const wchar_t*) { return true; }
bool CXMLSAXHandler::declaration(const wchar_t*, const wchar_t*, const wchar_t*) { return true; }
bool CXMLSAXHandler::characters(const wchar_t*) { return true; }
bool CXMLSAXHandler::unknownTag(const wchar_t*) { return true; }
void CXMLSAXHandler::error(const wchar_t*, size_t) {}

// ---- reader

CXMLReader::CXMLReader(const wchar_t* text, EXMLEncoding, bool copyText) {
    const size_t n = text ? std::wcslen(text) : 0;
    if (!text || copyText) {
        m_owned.reset(new wchar_t[n + 1]);
        if (n) std::wmemcpy(m_owned.get(), text, n);
        m_owned[n] = L'\0';
        m_buffer = m_owned.get();
    } else {
        m_buffer = text;
    }
    m_length = n;
    // Skips a leading byte order mark. Positions still count from the start of the buffer, so the
    // first character behind the mark has position 1.
    if (n > 0 && m_buffer[0] == 0xFEFF) m_position = 1;
}

bool CXMLReader::peekString(const wchar_t* s, bool consume) {
    const size_t n = std::wcslen(s);
    // Checked first so that the comparison does not run past the end of the text.
    if (n > m_length - m_position) return false;
    if (vyn::str::wcsnicmp(m_buffer + m_position, s, n) != 0) return false;
    if (consume) m_position += n;
    return true;
}

// On success the position is on the delimiter, or behind it with consume: for --> in ab-->c that
// is 2 or 5. On failure it is on the stop string, or at the end of the text when neither was
// found, so a missing delimiter without a stop swallows the rest.
bool CXMLReader::readUntil(const wchar_t* delimiter, const wchar_t* stop, bool consume) {
    const size_t dn = std::wcslen(delimiter);
    const size_t sn = stop ? std::wcslen(stop) : 0;
    for (; m_position < m_length; ++m_position) {
        const size_t left = m_length - m_position;
        const wchar_t* here = m_buffer + m_position;
        // Tested before the delimiter, so stop wins where both would match.
        if (stop && sn <= left && std::wmemcmp(here, stop, sn) == 0) return false;
        if (dn > left) break;
        if (std::wmemcmp(here, delimiter, dn) == 0) {
            if (consume) m_position += dn;
            return true;
        }
    }
    m_position = m_length;
    return false;
}

bool CXMLReader::isWhiteSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

// Which letters count depends on the C locale in force. The test for c > 0 rules out the
// terminator and, where wchar_t is signed, negative values.
bool CXMLReader::isNameStart(wchar_t c) {
    return c > 0 && (c == L'_' || std::iswalpha(static_cast<wint_t>(c)));
}

// A colon is accepted here but not as a start, so a:b is read as one name and :b is not a name.
bool CXMLReader::isNameChar(wchar_t c) {
    return c > 0 && (std::iswalnum(static_cast<wint_t>(c)) || c == L'-' || c == L'.' || c == L'_' || c == L':');
}

// Returns the length of the name and leaves the position behind it. The first character is not
// checked as a name start; callers do that beforehand.
size_t CXMLReader::skipName() {
    const size_t start = m_position;
    while (!atEnd() && isNameChar(m_buffer[m_position])) ++m_position;
    return m_position - start;
}

// ---- parser

CXMLSAXParser::CXMLSAXParser() = default;
CXMLSAXParser::~CXMLSAXParser() = default;

bool CXMLSAXParser::reset(const wchar_t* text, EXMLEncoding encoding, bool copyText) {
    // Runs before the old reader is dropped, so an error raised here carries the position of the
    // previous parse, or 0 when there was none.
    if (m_handler && !m_handler->resetDocument()) emitError(XML_ERROR_HANDLER, L"resetDocument");
    m_reader.reset();
    m_elements.reset();
    try {
        m_reader = std::make_unique<CXMLReader>(text, encoding, copyText);
        m_elements = std::make_unique<std::deque<std::wstring>>();
    } catch (const std::bad_alloc&) {
        // Drops both, so a failed reset leaves no reader without its stack. parse then reports the
        // failure and returns before startDocument.
        m_reader.reset();
        m_elements.reset();
        return false;
    }
    return true;
}

// Unclosed and mismatched tags get the expected name behind a prefix, as in "Expect end of tag:
// b"; other codes pass the detail alone or behind the handler prefix. The message is a local
// string, so the handler must copy it to keep it.
bool CXMLSAXParser::emitError(EErrorCodes code, const wchar_t* detail) {
    std::wstring message;
    if (code == XML_ERROR_UNCLOSED || code == XML_ERROR_TAG_MISMATCH)
        message = L"Expect end of tag: ";
    else if (code == XML_ERROR_HANDLER)
        message = L"Error in user defined handler: ";
    if (detail) message += detail;
    m_lastError = code;
    if (m_handler) m_handler->error(message.c_str(), m_reader ? m_reader->position() : 0);
    return m_continueAfterError;
}

// A handler that returns false causes an error report, but the parse goes on.
bool CXMLSAXParser::handlerError(bool accepted, const wchar_t* operation) {
    if (!accepted) emitError(XML_ERROR_HANDLER, operation);
    return accepted;
}

void CXMLSAXParser::parse(const wchar_t* text, EXMLEncoding encoding, bool copyText) {
    if (!reset(text, encoding, copyText)) {
        emitError(XML_ERROR_INIT, L"Internal buffer initialization failed");
        return;
    }
    if (m_handler) handlerError(m_handler->startDocument(), L"startDocument");
    for (;;) {
        const ETokenType token = senseNextToken();
        if (token == TOKEN_END) break;
        switch (token) {
            case TOKEN_CHARDATA: scanCharData(); break;
            case TOKEN_COMMENT: scanComment(); break;
            case TOKEN_DECLARATION: scanDeclaration(); break;
            case TOKEN_END_TAG: scanEndTag(); break;
            case TOKEN_START_TAG: scanStartTag(); break;
            case TOKEN_UNKNOWN_TAG: scanUnknownTag(); break;
            case TOKEN_END: break;
        }
    }
    // Only the innermost open element is reported: for <a><b> there is one error, naming b. No
    // endElement call is made up for the open ones, and endDocument still follows.
    if (!m_elements->empty()) emitError(XML_ERROR_UNCLOSED, m_elements->back().c_str());
    if (m_handler) handlerError(m_handler->endDocument(), L"endDocument");
}

CXMLSAXParser::ETokenType CXMLSAXParser::senseNextToken() {
    if (!m_reader || m_reader->atEnd()) return TOKEN_END;
    CXMLReader& r = *m_reader;
    const size_t mark = r.position();
    r.skipWhiteSpace();
    if (r.atEnd() || r.peek() == L'\0') return TOKEN_END;
    if (r.peek() != L'<') {
        // Goes back so that the text keeps its leading white space. White space directly before a
        // tag is not restored and gives no event: <a> x</a> reports " x", while <a> </a> reports
        // no text.
        r.setPosition(mark);
        return TOKEN_CHARDATA;
    }
    // The longer marks are tried before the single <, which would otherwise send them to the
    // unknown tags. For a start tag only the < is consumed, so the name is still unread.
    if (r.peekString(L"<?xml", true)) return TOKEN_DECLARATION;
    if (r.peekString(L"<!--", true)) return TOKEN_COMMENT;
    if (r.peekString(L"</", true)) return TOKEN_END_TAG;
    r.advance();
    return CXMLReader::isNameStart(r.peek()) ? TOKEN_START_TAG : TOKEN_UNKNOWN_TAG;
}

// Text runs to the next < or to the end of the input and is passed on as written, with its escapes
// not decoded.
void CXMLSAXParser::scanCharData() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    const size_t start = r.position();
    r.readUntil(L"<", nullptr, false);
    const std::wstring text(r.buffer() + start, r.position() - start);
    if (m_handler) handlerError(m_handler->characters(text.c_str()), L"characters");
}

// Returns a pointer into the reader's buffer that is not terminated at the value's end, so length
// must be used with it. Null means that an error has been reported already; an empty value is a
// valid pointer with length 0. Callers skip white space before the = themselves.
const wchar_t* CXMLSAXParser::senseAttribValue(EErrorCodes code, size_t& length) {
    length = 0;
    if (!m_reader) return nullptr;
    CXMLReader& r = *m_reader;
    if (r.peek() != L'=') {
        emitError(code, L"'=' in attribute pairs expected");
        return nullptr;
    }
    r.advance();
    r.skipWhiteSpace();
    const wchar_t c = r.peek();
    // Text that ends behind the = counts as an empty value here; the caller's loop then meets the
    // end and reports it.
    if (c == L'\0') return r.buffer() + r.position();
    if (c == L'\'' || c == L'"') {
        r.advance();
        const size_t start = r.position();
        const wchar_t quote[2] = {c, L'\0'};
        // Only the same kind of quote ends the value, so 'x"y' gives x"y. With no closing quote
        // the position has moved to the end of the text and the parse finishes there.
        if (!r.readUntil(quote, nullptr, false)) {
            emitError(code, c == L'\'' ? L"''' expected" : L"'\"' expected");
            return nullptr;
        }
        length = r.position() - start;
        r.advance();
        return r.buffer() + start;
    }
    const size_t start = r.position();
    while (!r.atEnd()) {
        const wchar_t v = r.peek();
        // An unquoted value ends at a slash: in a=b/c the value is b, and scanStartTag then
        // reports the slash because no > follows it.
        if (CXMLReader::isWhiteSpace(v) || v == L'/' || v == L'>') break;
        r.advance();
    }
    length = r.position() - start;
    return r.buffer() + start;
}

void CXMLSAXParser::scanStartTag() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    // Saved before skipName moves the position, because the order in which the two constructor
    // arguments are evaluated is not fixed.
    const size_t nameStart = r.position();
    const std::wstring name(r.buffer() + nameStart, r.skipName());
    r.skipWhiteSpace();

    std::vector<std::wstring> strings;              // name, value, name, value, ...
    std::unordered_map<std::wstring, size_t> seen;  // how often each name came before
    bool empty = false;
    for (;;) {
        const wchar_t c = r.peek();
        if (c == L'\0') {
            emitError(XML_ERROR_START_TAG, L"Attribute, '>' or '/>' expected");
            return;
        }
        if (c == L'/') {
            r.advance();
            if (r.peek() != L'>') {
                emitError(XML_ERROR_START_TAG, L"'/>' expected");
                return;
            }
            empty = true;
            break;
        }
        if (c == L'>') break;
        if (!CXMLReader::isNameStart(c)) {
            // Returning here means no startElement call and no entry on the stack. The main loop
            // goes on at the offending character, so the rest of <a 1> is read as the text 1>.
            emitError(XML_ERROR_START_TAG, L"Attribute name expected");
            return;
        }
        const size_t attrStart = r.position();
        std::wstring attrName(r.buffer() + attrStart, r.skipName());
        r.skipWhiteSpace();
        size_t valueLength = 0;
        const wchar_t* value = senseAttribValue(XML_ERROR_START_TAG, valueLength);
        if (!value) return;
        r.skipWhiteSpace();
        // One report for every earlier pair of the same name.
        size_t& earlier = seen[attrName];
        // Three pairs of the same name give 0, 1 and 2 reports, three in all. The pairs are kept
        // nonetheless, and the handler receives them all.
        for (size_t i = 0; i < earlier; ++i) emitError(XML_ERROR_START_TAG, L"Multiple value for one attribute specified");
        ++earlier;
        strings.push_back(std::move(attrName));
        strings.emplace_back(value, valueLength);
    }

    // Pointers are taken only now that strings has stopped growing, since growth can move the
    // strings and their characters. The extra entry leaves a null behind the last value.
    std::vector<const wchar_t*> pairs(strings.size() + 1, nullptr);
    for (size_t i = 0; i < strings.size(); ++i) pairs[i] = strings[i].c_str();
    const size_t count = strings.size() / 2;
    const bool started = m_handler ? m_handler->startElement(name.c_str(), pairs.data(), count) : true;
    bool ended = true;
    if (empty)
        ended = m_handler ? m_handler->endElement(name.c_str()) : true;
    else
        m_elements->push_back(name);
    handlerError(started, L"startElement");
    handlerError(ended, L"endElement");
    r.advance();  // the '>'
}

void CXMLSAXParser::scanEndTag() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    if (!CXMLReader::isNameStart(r.peek())) return;
    const size_t nameStart = r.position();
    const std::wstring name(r.buffer() + nameStart, r.skipName());
    if (r.atEnd()) {
        emitError(XML_ERROR_END_TAG, L"'>' expected");
        return;
    }
    r.skipWhiteSpace();
    if (r.peek() != L'>') {
        emitError(XML_ERROR_END_TAG, L"'>' expected");
        return;
    }
    // Consumed before the checks below, so that a rejected end tag does not leave its > behind as
    // text.
    r.advance();
    if (m_elements->empty()) {
        emitError(XML_ERROR_END_TAG, L"End tag unexpected");
        return;
    }
    if (name != m_elements->back()) {
        // The stack stays as it is and the wrong tag is dropped. In <a><b></a></b></a> the first
        // </a> gives one error, after which </b> and the last </a> match.
        emitError(XML_ERROR_TAG_MISMATCH, m_elements->back().c_str());
        return;
    }
    const bool accepted = m_handler ? m_handler->endElement(name.c_str()) : true;
    m_elements->pop_back();
    handlerError(accepted, L"endElement");
}

void CXMLSAXParser::scanComment() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    const size_t start = r.position();
    // With no end mark the position has moved to the end of the text, so the rest of the input is
    // skipped along with the comment.
    if (!r.readUntil(L"-->", nullptr, false)) {
        emitError(XML_ERROR_COMMENT, L"'-->' expected");
        return;
    }
    const std::wstring body(r.buffer() + start, r.position() - start);
    if (m_handler) handlerError(m_handler->comment(body.c_str()), L"comment");
    // Steps over the end mark after the handler call, so an error from the handler is reported at
    // the mark.
    r.advance(3);
}

void CXMLSAXParser::scanUnknownTag() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    const size_t start = r.position();
    // The < as stop limits the damage of an unfinished tag: <!x <a> gives an error for the first
    // part, and the loop then reads a as a normal start tag.
    if (!r.readUntil(L">", L"<", false)) {
        emitError(XML_ERROR_UNKNOWN_TAG, L"'>' expected");
        return;
    }
    const std::wstring content(r.buffer() + start, r.position() - start);
    if (m_handler) handlerError(m_handler->unknownTag(content.c_str()), L"unknownTag");
    r.advance();
}

// Accepts the keywords in any order; a repeated one replaces the earlier value and a missing one
// reaches the handler as an empty string. With only version="1.0" the handler gets 1.0 and two
// empty strings.
void CXMLSAXParser::scanDeclaration() {
    if (!m_reader) return;
    CXMLReader& r = *m_reader;
    std::wstring fields[3];  // version, encoding, standalone
    static const wchar_t* const kKeywords[3] = {L"version", L"encoding", L"standalone"};
    for (;;) {
        r.skipWhiteSpace();
        if (r.peekString(L"?>", true)) {
            if (m_handler)
                handlerError(m_handler->declaration(fields[0].c_str(), fields[1].c_str(), fields[2].c_str()),
                             L"declaration");
            return;
        }
        int keyword = -1;
        for (int k = 0; k < 3 && keyword < 0; ++k)
            if (r.peekString(kKeywords[k], true)) keyword = k;
        if (keyword < 0) {
            emitError(XML_ERROR_DECLARATION, r.peek() == L'<' ? L"'?>' expected" : L"Unexpected attribute in declaration");
            // Has to leave the loop, since nothing was consumed and the next round would stop at
            // the same place. The main loop reads on from here, and the declaration is not
            // reported to the handler.
            return;
        }
        r.skipWhiteSpace();
        size_t length = 0;
        const wchar_t* value = senseAttribValue(XML_ERROR_DECLARATION, length);
        if (!value) return;
        fields[keyword].assign(value, length);
    }
}

}  // namespace vyn::xml
