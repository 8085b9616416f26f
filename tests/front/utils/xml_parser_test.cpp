/*
 * Tests the event parser and the reader beneath it. A recording handler turns callbacks into short
 * strings, so a case is a text and the list of events expected from it. The list covers content,
 * errors with their code and position, and what still arrives after an error or after the handler
 * has refused an event. Most cases go through a helper that checks the opening and closing events
 * and returns what lies between them. Positions are zero-based character indexes into the source
 * text.
 */
#include "front/tn/engine/cmn/xml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vyn::xml;

namespace {

// Records every event as one line: "<a b=1>", "</a>", "T[..]", "C[..]", "D[v|e|s]", "U[..]",
// "E<code>@<position>:<message>".
class Recorder : public CXMLSAXHandler {
public:
    // Keeps a reference to the parser, so the parser must be created first and outlive the
    // recorder.
    explicit Recorder(const CXMLSAXParser& parser) : parser_(parser) {}
    std::vector<std::wstring> events;
    // Compared with the callback name given to log; an operation that matches is recorded and then
    // answered with false.
    std::wstring refuse;  // name of the operation to refuse

    bool resetDocument() override { return log(L"resetDocument", L"reset"); }
    bool startDocument() override { return log(L"startDocument", L"begin"); }
    bool endDocument() override { return log(L"endDocument", L"finish"); }
    bool startElement(const wchar_t* name, const wchar_t** attributes, size_t count) override {
        std::wstring e = L"<" + std::wstring(name);
        // The attributes arrive as one flat array of alternating names and values, so pair i is at
        // 2 * i and 2 * i + 1, and count is the number of pairs.
        for (size_t i = 0; i < count; ++i) e += L" " + std::wstring(attributes[2 * i]) + L"=" + attributes[2 * i + 1];
        return log(L"startElement", e + L">");
    }
    bool endElement(const wchar_t* name) override { return log(L"endElement", L"</" + std::wstring(name) + L">"); }
    bool comment(const wchar_t* text) override { return log(L"comment", L"C[" + std::wstring(text) + L"]"); }
    bool declaration(const wchar_t* v, const wchar_t* e, const wchar_t* s) override {
        return log(L"declaration", L"D[" + std::wstring(v) + L"|" + e + L"|" + s + L"]");
    }
    bool characters(const wchar_t* text) override { return log(L"characters", L"T[" + std::wstring(text) + L"]"); }
    bool unknownTag(const wchar_t* text) override { return log(L"unknownTag", L"U[" + std::wstring(text) + L"]"); }
    void error(const wchar_t* message, size_t position) override {
        // Asks the parser for its code during the callback, so the parser has to set lastError
        // before it calls error. There is no return value, which means an error report cannot be
        // refused.
        events.push_back(L"E" + std::to_wstring(static_cast<int>(parser_.lastError())) + L"@" +
                         std::to_wstring(position) + L":" + message);
    }

private:
    bool log(const wchar_t* op, const std::wstring& e) {
        // Recorded before the answer is given, so a refused event still appears in the list,
        // followed later by the report of its refusal.
        events.push_back(e);
        return refuse != op;
    }
    const CXMLSAXParser& parser_;
};

// The events between startDocument and endDocument.
std::vector<std::wstring> parseEvents(const wchar_t* text, const std::wstring& refuse = L"", bool copy = false) {
    CXMLSAXParser parser;
    Recorder rec(parser);
    rec.refuse = refuse;
    parser.setHandler(&rec);
    parser.parse(text, XML_ENCODING_NATIVE, copy);
    std::vector<std::wstring>& ev = rec.events;
    // The function returns a value, so the fatal ASSERT macros cannot be used here; the early
    // return keeps the indexing below within range.
    EXPECT_GE(ev.size(), 3u);
    if (ev.size() < 3) return ev;
    EXPECT_EQ(ev[0], L"reset");
    EXPECT_EQ(ev[1], L"begin");
    // endDocument comes last, or just before the report of its own refusal.
    const size_t last = refuse == L"endDocument" ? ev.size() - 2 : ev.size() - 1;
    EXPECT_EQ(ev[last], L"finish");
    std::vector<std::wstring> middle(ev.begin() + 2, ev.begin() + static_cast<long>(last));
    // Appends what follows "finish", so the report of a refused endDocument is still visible to
    // the caller.
    middle.insert(middle.end(), ev.begin() + static_cast<long>(last) + 1, ev.end());
    return middle;
}

using Events = std::vector<std::wstring>;

TEST(XmlParser, WellFormedConstructs) {
    struct Case {
        const wchar_t* text;
        Events events;
    };
    // Blank text between tags gives no event, but text with other characters keeps its spaces, as
    // in " x ". Entities are passed on undecoded. Declaration names ignore case and a later value
    // wins, so version 2 followed by VERSION 3 gives 3. CDATA gets no special handling: the
    // unknown tag ends at the first closing bracket, and the rest, b included, becomes text. A
    // leading U+FEFF is dropped, while U+FFFE stays as text.
    const std::vector<Case> cases = {
        {L"<speak>  <s>a</s>\n</speak>", {L"<speak>", L"<s>", L"T[a]", L"</s>", L"</speak>"}},
        {L" x <b/>", {L"T[ x ]", L"<b>", L"</b>"}},
        {L"<a b='1' c=2 d='x>y' e=\"it's\" f= g/>", {L"<a b=1 c=2 d=x>y e=it's f=g>", L"</a>"}},
        {L"<a  b = '1'\t/>", {L"<a b=1>", L"</a>"}},
        {L"<x:y-z.w_1>t</x:y-z.w_1>", {L"<x:y-z.w_1>", L"T[t]", L"</x:y-z.w_1>"}},
        {L"<a>x<b/>y</a >", {L"<a>", L"T[x]", L"<b>", L"</b>", L"T[y]", L"</a>"}},
        {L"<!-- x -- y -->", {L"C[ x -- y ]"}},
        {L"<?XML version='1.0' Encoding='UTF-8'?>", {L"D[1.0|UTF-8|]"}},
        {L"<?xml standalone=\"no\" version='2' VERSION='3'?>", {L"D[3||no]"}},
        {L"<!DOCTYPE speak>", {L"U[!DOCTYPE speak]"}},
        {L"<?pi data?>", {L"U[?pi data?]"}},
        {L"<1>", {L"U[1]"}},
        {L"<![CDATA[a>b]]>", {L"U[![CDATA[a]", L"T[b]]>]"}},
        {L"a &amp; b &lt;", {L"T[a &amp; b &lt;]"}},
        {L"a < b > c", {L"T[a ]", L"U[ b ]", L"T[ c]"}},
        {L"\uFEFFx<a/>", {L"T[x]", L"<a>", L"</a>"}},
        {L"\uFFFEx", {L"T[\uFFFEx]"}},
        {L"", {}},
        {L"  \n\t ", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseEvents(c.text), c.events) << (c.text ? c.text : L"(null)");
        // The same text is parsed again with the copy flag set, which must not change the events.
        EXPECT_EQ(parseEvents(c.text, L"", true), c.events) << "copied";
    }
}

TEST(XmlParser, ErrorsAreReportedOnceAndScanningResumes) {
    struct Case {
        const wchar_t* text;
        Events events;
    };
    // An error does not stop the scan. An attribute without its equals sign fails at index 4, and
    // the bracket standing there is then read as text. Three attributes named b give three
    // reports, since a repeat is reported once for each earlier one: one at 11 and two at 14. A
    // mismatched end tag leaves the open element open, so closing a while b is open still lets the
    // correct tags match afterwards. A dropped byte order mark still counts in positions, which
    // moves a stray end tag's error from 4 to 5.
    const std::vector<Case> cases = {
        // Start tags: a dropped tag leaves its rest as character data.
        {L"<a b>", {L"E5@4:'=' in attribute pairs expected", L"T[>]"}},
        {L"<a b></a>", {L"E5@4:'=' in attribute pairs expected", L"T[>]", L"E6@9:End tag unexpected"}},
        {L"<a", {L"E5@2:Attribute, '>' or '/>' expected"}},
        {L"<a b='1'", {L"E5@8:Attribute, '>' or '/>' expected"}},
        {L"<a/ >", {L"E5@3:'/>' expected", L"T[ >]"}},
        {L"<a =1>", {L"E5@3:Attribute name expected", L"T[=1>]"}},
        {L"<a b='x>", {L"E5@8:''' expected"}},
        {L"<a b=\"x>z", {L"E5@9:'\"' expected"}},
        {L"<a b='1' b='2'>",
         {L"E5@14:Multiple value for one attribute specified", L"<a b=1 b=2>", L"E1@15:Expect end of tag: a"}},
        {L"<a b=1 b=2 b=3/>",
         {L"E5@11:Multiple value for one attribute specified", L"E5@14:Multiple value for one attribute specified",
          L"E5@14:Multiple value for one attribute specified", L"<a b=1 b=2 b=3>", L"</a>"}},
        // End tags.
        {L"<a></b>", {L"<a>", L"E7@7:Expect end of tag: a", L"E1@7:Expect end of tag: a"}},
        {L"<a><b></a></b></a>", {L"<a>", L"<b>", L"E7@10:Expect end of tag: b", L"</b>", L"</a>"}},
        {L"</a>", {L"E6@4:End tag unexpected"}},
        {L"</ a>", {L"T[ a>]"}},
        {L"<a></a", {L"<a>", L"E6@6:'>' expected", L"E1@6:Expect end of tag: a"}},
        {L"<a></a x>", {L"<a>", L"E6@7:'>' expected", L"T[x>]", L"E1@9:Expect end of tag: a"}},
        {L"<a><b></b>", {L"<a>", L"<b>", L"</b>", L"E1@10:Expect end of tag: a"}},
        // Comments, unknown tags, declarations.
        {L"<!-- x", {L"E3@6:'-->' expected"}},
        {L"1 < 2", {L"T[1 ]", L"E2@5:'>' expected"}},
        {L"<!x <b/>", {L"E2@4:'>' expected", L"<b>", L"</b>"}},
        {L"<?xml version='1.0' <a/>", {L"E4@20:'?>' expected", L"<a>", L"</a>"}},
        {L"<?xml-stylesheet href='a'?>",
         {L"E4@5:Unexpected attribute in declaration", L"T[-stylesheet href='a'?>]"}},
        {L"<?xml version", {L"E4@13:'=' in attribute pairs expected"}},
        {L"<?xml version='1.0?>", {L"E4@20:''' expected"}},
        {L"<?xml", {L"E4@5:Unexpected attribute in declaration"}},
        {L"\uFEFF</a>", {L"E6@5:End tag unexpected"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseEvents(c.text), c.events) << c.text;
}

TEST(XmlParser, RefusedEventsAreReportedAndTheRestStillArrives) {
    struct Case {
        const wchar_t* refuse;
        const wchar_t* text;
        Events events;
    };
    // A refusal is reported once and parsing goes on. For a self-closing element both events come
    // before the report, even when the start was the one refused, and the position is 3, on the
    // closing bracket. For a separate end tag it is 11, the end of the text.
    const std::vector<Case> cases = {
        {L"characters", L"a<b/>c",
         {L"T[a]", L"E8@1:Error in user defined handler: characters", L"<b>", L"</b>", L"T[c]",
          L"E8@6:Error in user defined handler: characters"}},
        {L"startElement", L"<a/>",
         {L"<a>", L"</a>", L"E8@3:Error in user defined handler: startElement"}},
        {L"endElement", L"<a/><b></b>",
         {L"<a>", L"</a>", L"E8@3:Error in user defined handler: endElement", L"<b>", L"</b>",
          L"E8@11:Error in user defined handler: endElement"}},
        {L"comment", L"<!--c-->", {L"C[c]", L"E8@5:Error in user defined handler: comment"}},
        {L"unknownTag", L"<!u>", {L"U[!u]", L"E8@3:Error in user defined handler: unknownTag"}},
        {L"declaration", L"<?xml ?>", {L"D[||]", L"E8@8:Error in user defined handler: declaration"}},
        {L"startDocument", L"x", {L"E8@0:Error in user defined handler: startDocument", L"T[x]"}},
        {L"endDocument", L"x", {L"T[x]", L"E8@1:Error in user defined handler: endDocument"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseEvents(c.text, c.refuse), c.events) << c.refuse;

    // A refused reset is reported before the new text is loaded.
    CXMLSAXParser parser;
    // Uses its own parser because parseEvents expects "begin" directly after "reset", and here the
    // error comes between them.
    Recorder rec(parser);
    rec.refuse = L"resetDocument";
    parser.setHandler(&rec);
    parser.parse(L"<a/>", XML_ENCODING_NATIVE, false);
    EXPECT_EQ(rec.events, (Events{L"reset", L"E8@0:Error in user defined handler: resetDocument", L"begin", L"<a>",
                                  L"</a>", L"finish"}));
}

TEST(XmlParser, ContinueFlagAndMissingHandlerChangeNothingVisible) {
    CXMLSAXParser parser;
    Recorder rec(parser);
    parser.setHandler(&rec);
    parser.setContinueAfterError(true);
    parser.parse(L"<a b></a><c/>", XML_ENCODING_NATIVE, false);
    // With the flag set, the events for the broken start tag and the stray end tag are the same as
    // in the error table, where it is not set.
    EXPECT_EQ(rec.events, (Events{L"reset", L"begin", L"E5@4:'=' in attribute pairs expected", L"T[>]",
                                  L"E6@9:End tag unexpected", L"<c>", L"</c>", L"finish"}));
    // The flag shows up in what emitError returns, so that value tells the parser's internals
    // whether to continue.
    EXPECT_TRUE(parser.emitError(CXMLSAXParser::XML_ERROR_INIT, L"x"));
    parser.setContinueAfterError(false);
    EXPECT_FALSE(parser.emitError(CXMLSAXParser::XML_ERROR_INIT, L"x"));

    CXMLSAXParser silent;
    // Both the repeated attribute and the mismatched end tag would raise an error, so the
    // reporting path runs without a handler to call.
    silent.parse(L"<a b='1' b='2'><c></a>", XML_ENCODING_NATIVE, false);  // nothing to report to
    EXPECT_FALSE(silent.emitError(CXMLSAXParser::XML_ERROR_INIT, L"x"));
}

TEST(XmlReader, PeekAndSearchStayInsideTheText) {
    CXMLReader r(L"<?XmL a-->", XML_ENCODING_NATIVE, false);
    // The comparison ignores case. The last argument decides whether a match moves the position:
    // false leaves it at 0, true puts it at 5, behind the five matched characters.
    EXPECT_TRUE(r.peekString(L"<?xml", false));
    EXPECT_EQ(r.position(), 0u);
    EXPECT_TRUE(r.peekString(L"<?xml", true));
    EXPECT_EQ(r.position(), 5u);
    EXPECT_FALSE(r.peekString(L" a-->x", false));  // longer than what remains
    // Without consuming, the position stops at the start of the match, index 7; with consuming, as
    // below, it moves three further to 10, the end of the text.
    EXPECT_TRUE(r.readUntil(L"-->", L"<", false));
    EXPECT_EQ(r.position(), 7u);
    EXPECT_TRUE(r.readUntil(L"-->", nullptr, true));
    EXPECT_EQ(r.position(), 10u);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.readUntil(L">", nullptr, false));

    CXMLReader s(L"ab<c>", XML_ENCODING_NATIVE, true);
    // The stop character comes before the wanted string, so the search fails and stays on it, at
    // index 2. This is what lets the parser resume at the next tag after an unfinished one.
    EXPECT_FALSE(s.readUntil(L">", L"<", false));
    EXPECT_EQ(s.position(), 2u);
    s.setPosition(0);
    // The last two characters match the start of the wanted string, but the text ends before the
    // third. The search must not read past the end, and the position is left there.
    EXPECT_FALSE(s.readUntil(L"c>x", nullptr, false));
    EXPECT_EQ(s.position(), 5u);

    EXPECT_TRUE(CXMLReader::isNameStart(L'_'));
    EXPECT_FALSE(CXMLReader::isNameStart(L'1'));
    EXPECT_FALSE(CXMLReader::isNameStart(L'-'));
    EXPECT_TRUE(CXMLReader::isNameChar(L'1'));
    EXPECT_TRUE(CXMLReader::isNameChar(L':'));
    EXPECT_FALSE(CXMLReader::isNameChar(L'\0'));
    // A wide character can be negative where wchar_t is signed, so the classification must not use
    // it unchecked as a table index.
    EXPECT_FALSE(CXMLReader::isNameChar(static_cast<wchar_t>(-5)));
    EXPECT_FALSE(CXMLReader::isWhiteSpace(0x3000));
    EXPECT_TRUE(CXMLReader::isWhiteSpace(L'\v'));
}

TEST(XmlParser, DeepNestingUsesNoRecursion) {
    constexpr int kDepth = 100000;
    std::wstring text;
    for (int i = 0; i < kDepth; ++i) text += L"<d>";
    for (int i = 0; i < kDepth; ++i) text += L"</d>";
    CXMLSAXParser parser;
    Recorder rec(parser);
    parser.setHandler(&rec);
    parser.parse(text.c_str(), XML_ENCODING_NATIVE, false);
    // One event for each of the 200000 tags, plus reset, begin and finish. The exact count also
    // shows that no error was recorded, and it has to hold before the indexing below.
    ASSERT_EQ(rec.events.size(), 2u * kDepth + 3);
    // Entries 0 and 1 are reset and begin and the start tags fill 2 to kDepth + 1, so this is the
    // first end tag.
    EXPECT_EQ(rec.events[kDepth + 2], L"</d>");
    EXPECT_EQ(rec.events.back(), L"finish");
}

}  // namespace
