/*
 * Tests the XML document as a whole: text is parsed into a node tree, and the tree is then
 * examined, printed, saved or loaded again. Small trees are compared through a one-line summary or
 * through their printed form, so a case can be written as plain text in and plain text out. A
 * failed parse still leaves a tree, and the tests check both the returned flag and what was kept.
 * The file tests work in a temporary directory that their fixture creates and removes.
 */
#include "front/tn/engine/cmn/xml_document.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace vyn::xml;

namespace {

// The tree as one line: elements as name(children), text as "t", others by kind.
std::wstring shape(const CXMLNode& n) {
    // Recurses once per element level, so the deep nesting test walks its tree with a loop
    // instead. Attributes are left out of the summary, which is why the attribute tests compare
    // printed text.
    std::wstring out;
    for (const CXMLNode* c = n.firstChild(); c; c = c->nextSibling()) {
        if (!out.empty()) out += L' ';
        switch (c->type()) {
            case CXMLNode::XML_ELEMENT: out += c->value() + L"(" + shape(*c) + L")"; break;
            case CXMLNode::XML_TEXT: out += L"\"" + c->value() + L"\""; break;
            case CXMLNode::XML_COMMENT: out += L"comment[" + c->value() + L"]"; break;
            case CXMLNode::XML_UNKNOWN: out += L"unknown[" + c->value() + L"]"; break;
            case CXMLNode::XML_DECLARATION:
                // The cast relies on type() matching the real class of the node, as only a
                // declaration has a version to read.
                out += L"decl[" + static_cast<const CXMLDeclaration*>(c)->version() + L"]";
                break;
            case CXMLNode::XML_DOCUMENT: out += L"document"; break;
        }
    }
    return out;
}

std::wstring printed(const CXMLDocument& doc) {
    std::wostringstream out;
    doc.print(out, 0);
    return out.str();
}

TEST(XmlDocument, BuildsTreesFromEvents) {
    struct Case {
        const wchar_t* text;
        bool ok;
        const wchar_t* shape;
    };
    // In the error cases, a mismatched end tag closes nothing: after a is opened and b is closed,
    // a is still open and takes the text "tail". A start tag with an attribute lacking its equals
    // sign is dropped, and scanning resumes at the bracket, which then becomes a text node of its
    // own. Blank text between tags produces no node, but the line breaks around "one" stay because
    // that run has other characters.
    for (const Case& c : {
             Case{L"<speak><s>a &amp; b</s></speak>", true, L"speak(s(\"a & b\"))"},
             Case{L"<?xml version='1.0'?><!-- c --><speak/>", true, L"decl[1.0] comment[ c ] speak()"},
             Case{L"<!DOCTYPE x><a>&amp;lt;</a>", true, L"unknown[!DOCTYPE x] a(\"&lt;\")"},
             Case{L"x<a/>y", true, L"\"x\" a() \"y\""},
             Case{L"<s>\n  one\n  <w>two</w>\n</s>", true, L"s(\"\n  one\n  \" w(\"two\"))"},
             Case{L"", true, L""},
             // Errors: the tree keeps what was built.
             Case{L"<a><b></a>", false, L"a(b())"},
             Case{L"<a></b>tail", false, L"a(\"tail\")"},
             Case{L"<a b></a>", false, L"\">\""},
             Case{L"1 < 2", false, L"\"1 \""},
         }) {
        CXMLDocument doc;
        EXPECT_EQ(doc.parse(c.text), c.ok) << c.text;
        // The flag has to agree with the return value, since a caller may look at either one.
        EXPECT_EQ(doc.hasError(), !c.ok) << c.text;
        EXPECT_EQ(shape(doc), c.shape) << c.text;
        EXPECT_EQ(doc.type(), CXMLNode::XML_DOCUMENT);
        EXPECT_EQ(doc.value(), L"");
    }
}

TEST(XmlDocument, AttributesAreRawAndARepeatedNameTakesTheLastValue) {
    CXMLDocument doc;
    EXPECT_FALSE(doc.parse(L"<a z='&amp;' b='1' c=x b='2'/>"));  // the repeat is reported
    // The result is null when the first child is missing or is not an element, so the check below
    // has to stop the test before a is used.
    auto* a = dynamic_cast<CXMLElement*>(doc.firstChild());
    ASSERT_NE(a, nullptr);
    // Entities in attribute values are not decoded, unlike those in text, and the printer writes
    // them back unchanged. Escaping them on output would turn the stored ampersand entity into a
    // doubly escaped one.
    EXPECT_EQ(a->getAttribute(L"z"), L"&amp;");
    EXPECT_EQ(a->getAttribute(L"b"), L"2");
    std::wostringstream out;
    a->print(out, 0);
    EXPECT_EQ(out.str(), L"<a z=\"&amp;\" b=\"2\" c=\"x\" />");
}

TEST(XmlDocument, ManyAttributesGiveTheSameOrderAsOneByOne) {
    // Twelve pairs with repeats: every name at its first place, with its last value.
    const wchar_t* text = L"<e a=1 b=2 c=3 d=4 a=5 e=6 f=7 g=8 b=9 h=10 i=11 a=12/>";
    // The twelve pairs hold nine names. Name a goes through 1, 5 and 12 and name b through 2 and
    // 9, yet they stay first and second, because a repeat changes the value and not the place.
    CXMLDocument doc;
    EXPECT_FALSE(doc.parse(text));  // the repeats are reported
    // Built through setAttribute alone, as the reference for whatever the parser does with a whole
    // list of attributes.
    CXMLElement manual(L"e");
    for (auto [n, v] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
             {L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}, {L"d", L"4"}, {L"a", L"5"}, {L"e", L"6"}, {L"f", L"7"},
             {L"g", L"8"}, {L"b", L"9"}, {L"h", L"10"}, {L"i", L"11"}, {L"a", L"12"}})
        manual.setAttribute(n, v);
    std::wostringstream built, expected;
    doc.firstChild()->print(built, 0);
    manual.print(expected, 0);
    // Comparing the two outputs ties the parser to setAttribute; the literal below also catches
    // both being wrong in the same way.
    EXPECT_EQ(built.str(), expected.str());
    EXPECT_EQ(built.str(), L"<e a=\"12\" b=\"9\" c=\"3\" d=\"4\" e=\"6\" f=\"7\" g=\"8\" h=\"10\" i=\"11\" />");
}

TEST(XmlDocument, ReparsingReplacesTheTreeAndTheErrorFlag) {
    CXMLDocument doc;
    EXPECT_FALSE(doc.parse(L"<a><b>"));
    EXPECT_TRUE(doc.hasError());
    std::wstring copy = L"<c>x</c>";
    EXPECT_TRUE(doc.parse(copy.c_str(), true));
    // Overwrites the characters without changing the length, so a node that still pointed into the
    // source text would now show z instead of c and x.
    copy.assign(copy.size(), L'z');  // the tree holds its own strings
    EXPECT_EQ(shape(doc), L"c(\"x\")");
    // The error from the first parse must not outlive the second, successful one.
    EXPECT_FALSE(doc.hasError());
    EXPECT_TRUE(doc.parse(L""));
    EXPECT_EQ(doc.firstChild(), nullptr);
}

TEST(XmlDocument, PrintsEachChildOnItsOwnLineAndRoundTrips) {
    CXMLDocument doc;
    ASSERT_TRUE(doc.parse(L"<speak><s>a</s></speak>"));
    // speak holds an element, so its child goes on a separate line indented by four spaces; s
    // holds just text and stays on one line. The document adds a line break after its child.
    EXPECT_EQ(printed(doc), L"<speak>\n    <s>a</s>\n</speak>\n");

    ASSERT_TRUE(doc.parse(L"<?xml version=\"1.0\"?><!--c--><speak a=\"1\"><s>x &lt;&amp;&gt; y</s><break/><w q='\"'>z</w></speak>"));
    // The attribute q holds a double quote, so it is printed between single quotes; the others get
    // double quotes.
    const std::wstring once = printed(doc);
    EXPECT_EQ(once,
              L"<?xml version=\"1.0\" ?>\n<!--c-->\n<speak a=\"1\">\n    <s>x &lt;&amp;&gt; y</s>\n    <break />\n"
              L"    <w q='\"'>z</w>\n</speak>\n");
    CXMLDocument again;
    ASSERT_TRUE(again.parse(once.c_str()));
    // Printing is stable here because the added indentation lies between elements, where the
    // parser drops blank text. The second tree therefore has the same nodes as the first.
    EXPECT_EQ(printed(again), once);
    EXPECT_EQ(again.firstChild(L"speak")->firstChild()->firstChild()->value(), L"x <&> y");

    // Text beside elements keeps the line breaks the printer put after it.
    ASSERT_TRUE(doc.parse(L"<s>x<b/></s>"));
    // The first print puts a line break and four spaces between x and the b element. On reading,
    // they join the text run that begins with x, so a mixed tree changes when it is printed and
    // parsed again. The temporary string lives until parse returns, which is long enough because
    // the tree keeps its own strings.
    ASSERT_TRUE(again.parse(printed(doc).c_str()));
    EXPECT_EQ(again.firstChild()->firstChild()->value(), L"x\n    ");
}

std::string readBytes(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string,
    // which then fails the comparison in the caller.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASCII paths only.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Gives a test a new directory under /tmp and removes it afterwards, so runs do not see one
// another's files.
class XmlDocumentFiles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/xml_document_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // rmdir removes an empty directory only, so a file name newly used by a test has to be
        // added to this list. Removing a name that was not created just fails, and the result is
        // ignored.
        for (const char* f : {"/out.xml", "/in.xml", "/refused.xml"}) std::remove((dir_ + f).c_str());
        rmdir(dir_.c_str());
    }
    // Has no trailing slash, so the names appended to it begin with one.
    std::string dir_;
};

TEST_F(XmlDocumentFiles, SaveWritesUtf32WithAByteOrderMarkAndReportsFailures) {
    CXMLDocument doc;
    ASSERT_TRUE(doc.parse(L"<s>中</s>"));
    const std::string path = dir_ + "/out.xml";
    ASSERT_TRUE(doc.save(widen(path).c_str()));
    const std::string bytes = readBytes(path);
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after the first two. It is ten units of four bytes: the byte order mark, the eight
    // characters of the markup and the final line break. The units are little-endian, so U+4E2D
    // appears as 2D 4E 00 00.
    const std::string expected("\xFF\xFE\0\0<\0\0\0s\0\0\0>\0\0\0\x2D\x4E\0\0<\0\0\0/\0\0\0s\0\0\0>\0\0\0\n\0\0\0", 40);
    EXPECT_EQ(bytes, expected);

    EXPECT_FALSE(doc.save(widen(dir_ + "/refused.xml").c_str(), static_cast<EXMLEncoding>(1)));
    // A refused encoding must not leave a file behind, so opening it for reading has to fail.
    EXPECT_EQ(std::fopen((dir_ + "/refused.xml").c_str(), "rb"), nullptr);
    EXPECT_FALSE(doc.save(widen(dir_ + "/missing/dir.xml").c_str()));
    // The device exists on Linux, and elsewhere the check is skipped. Opening it succeeds, so save
    // has to notice the failure from the writing itself, including data still buffered until the
    // flush.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(doc.save(L"/dev/full"));  // every write fails: no space left
    }

    // The UTF-32 file is not what load reads.
    CXMLDocument back;
    // The result is not checked, because the point is just that no s element comes out of the
    // foreign bytes.
    back.load(widen(path).c_str());
    EXPECT_EQ(back.firstChild(L"s"), nullptr);
}

TEST_F(XmlDocumentFiles, LoadReadsUtf8) {
    const std::string path = dir_ + "/in.xml";
    {
        std::ofstream out(path, std::ios::binary);
        // The first three bytes are the UTF-8 byte order mark, which must not show up in the tree;
        // the three after the start tag encode U+4F60. The inner block closes the stream, so the
        // bytes are on file before load opens it.
        out << "\xEF\xBB\xBF<speak>\xE4\xBD\xA0&amp;<break/></speak>";
    }
    CXMLDocument doc;
    ASSERT_TRUE(doc.load(widen(path).c_str()));
    EXPECT_EQ(shape(doc), L"speak(\"你&\" break())");
    EXPECT_FALSE(doc.load(widen(path).c_str(), static_cast<EXMLEncoding>(2)));
    EXPECT_NE(doc.firstChild(), nullptr);  // a refused load leaves the document alone
    EXPECT_FALSE(doc.load(widen(dir_ + "/absent.xml").c_str()));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "<a><b></a>";
    }
    // This false differs from the two above: the file was read and its markup was wrong. The tree
    // is therefore replaced by what the bad text gave, instead of being left alone.
    EXPECT_FALSE(doc.load(widen(path).c_str()));  // the parse result
    EXPECT_EQ(shape(doc), L"a(b())");
}

TEST(XmlDocument, DeepNestingIsBuiltAndReleasedWithoutRecursion) {
    constexpr int kDepth = 100000;
    std::wstring text;
    for (int i = 0; i < kDepth; ++i) text += L"<d>";
    text += L"x";
    for (int i = 0; i < kDepth; ++i) text += L"</d>";
    // Held by pointer so that the release of the tree can be run, and fail, inside the test body.
    auto doc = std::make_unique<CXMLDocument>();
    ASSERT_TRUE(doc->parse(text.c_str()));
    int depth = 0;
    const CXMLNode* n = doc.get();
    // Stops at the innermost d, whose first child is the text x and not an element, so depth
    // counts one step per d.
    while (n->firstChild() && n->firstChild()->type() == CXMLNode::XML_ELEMENT) {
        n = n->firstChild();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(n->firstChild()->value(), L"x");
    // Unclosed deep input: reported, and still released.
    text.resize(text.size() / 2);
    // The full text has 700001 characters, so the cut at 350000 keeps the 100000 start tags, the
    // x, 12499 complete end tags and three characters of another. That leaves 87501 elements open
    // when the text ends.
    EXPECT_FALSE(doc->parse(text.c_str()));
    doc.reset();
}

}  // namespace
