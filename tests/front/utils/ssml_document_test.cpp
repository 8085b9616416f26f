/*
 * Parses small SSML texts and checks what can be read from, changed in and walked over the
 * resulting tree. The queries hand back pointers to nodes owned by the document, so each test
 * keeps its document alive while it uses them. Words are reached by a first-word search and then
 * from sibling to sibling, and a word's prosody boundary is looked up from the word itself. The
 * walk tests derive a recorder from the traversal class and compare the exact order of its
 * callbacks, including skipped subtrees and early stops.
 */
#include "front/tn/engine/cmn/ssml_document.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace vyn::xml;

namespace {

// Gives null both for a null node and for a node that is not an element, so a failed lookup can be
// passed straight in and shows up in the assertion that follows.
CXMLElement* asElement(CXMLNode* n) { return dynamic_cast<CXMLElement*>(n); }

TEST(SsmlDocument, ParsesAndCollectsTheTextInDocumentOrder) {
    struct Case {
        const wchar_t* text;
        const wchar_t* plain;
    };
    // Between them the rows show that breaks, comments and the XML declaration add no text, that
    // text is found at any nesting used here, that &lt; arrives decoded, and that an empty string
    // parses successfully.
    for (const Case& c : {
             Case{L"<speak>你好<break time='500ms'/>世界</speak>", L"你好世界"},
             Case{L"<speak><say-as interpret-as='digits'>123</say-as></speak>", L"123"},
             Case{L"<?xml version='1.0'?><!--c--><speak>a<w><phoneme py='hang2'>行</phoneme></w>&lt;b</speak>",
                  L"a行<b"},
             Case{L"", L""},
         }) {
        CSSMLDocument doc;
        EXPECT_TRUE(doc.parse(c.text)) << c.text;
        // The preloaded character shows that the text is appended to the output and does not
        // replace it.
        std::wstring out = L">";
        CSSMLTraversal walker;
        EXPECT_EQ(walker.print_textelement(&doc, out), 0);
        EXPECT_EQ(out, L">" + std::wstring(c.plain)) << c.text;
    }
    CSSMLDocument doc;
    ASSERT_TRUE(doc.parse(L"<speak>你好<break time='500ms'/>世界</speak>"));
    const CXMLNode* speak = doc.firstChild();
    ASSERT_NE(speak, nullptr);
    const CXMLNode* kids[3] = {speak->firstChild(), nullptr, nullptr};
    kids[1] = kids[0]->nextSibling();
    kids[2] = kids[1]->nextSibling();
    EXPECT_EQ(kids[0]->type(), CXMLNode::XML_TEXT);
    EXPECT_TRUE(kids[1]->isCertainElement(L"break"));
    EXPECT_EQ(kids[2]->value(), L"世界");
    EXPECT_EQ(kids[2]->nextSibling(), nullptr);

    std::wstring out;
    CSSMLTraversal walker;
    // A null start node is accepted: the result is still 0 and the output stays untouched.
    EXPECT_EQ(walker.print_textelement(nullptr, out), 0);
    EXPECT_EQ(out, L"");
}

TEST(SsmlDocument, WordQueries) {
    CSSMLDocument doc;
    // The five words differ in what supplies their content: plain text, a phoneme element, a
    // read-as attribute, nothing at all, and text that follows an empty element.
    ASSERT_TRUE(doc.parse(L"<s>a<w pos='n'>行</w><w><phoneme ph='x'>b<c/></phoneme>skip</w>"
                          L"<w><say-as read-as='yi'>1</say-as></w><w pos=''/><w><e/>z</w></s>"));
    CXMLNode* s = doc.firstChild();
    CXMLElement* w1 = doc.findFirstWord(s);
    ASSERT_NE(w1, nullptr);
    auto* w2 = asElement(CSSMLDocument::findNextWord(w1));
    auto* w3 = asElement(CSSMLDocument::findNextWord(w2));
    auto* w4 = asElement(CSSMLDocument::findNextWord(w3));
    auto* w5 = asElement(CSSMLDocument::findNextWord(w4));
    ASSERT_TRUE(w2 && w3 && w4 && w5);
    EXPECT_EQ(CSSMLDocument::findNextWord(w5), nullptr);
    EXPECT_EQ(CSSMLDocument::findPrevWord(w2), w1);
    EXPECT_EQ(CSSMLDocument::findPrevWord(w1), nullptr);
    EXPECT_EQ(CSSMLDocument::findNextWord(s->firstChild()), w1);  // from the text before it
    EXPECT_EQ(CSSMLDocument::findNextWord(nullptr), nullptr);
    // w1 is itself a word but contains none, so the search looks below the node it is given and
    // does not return that node.
    EXPECT_EQ(doc.findFirstWord(w1), nullptr);
    EXPECT_EQ(doc.findFirstWord(nullptr), nullptr);

    EXPECT_EQ(CSSMLDocument::getWordContent(w1), L"行");
    EXPECT_EQ(CSSMLDocument::getWordContent(w2), L"b");  // through the phoneme element
    // The read-as attribute wins over the element's own text, which is 1.
    EXPECT_EQ(CSSMLDocument::getWordContent(w3), L"yi");
    EXPECT_EQ(CSSMLDocument::getWordContent(w4), L"");
    EXPECT_EQ(CSSMLDocument::getWordContent(w5), L"z");
    EXPECT_EQ(CSSMLDocument::getWordContent(nullptr), L"");

    EXPECT_EQ(CSSMLDocument::getWordPOS(w1), L"n");
    // L"w" is the fallback tag. It is returned when pos is absent (w2), when it is present but
    // empty (w4), and for a text node or null.
    EXPECT_EQ(CSSMLDocument::getWordPOS(w2), L"w");
    EXPECT_EQ(CSSMLDocument::getWordPOS(w4), L"w");
    EXPECT_EQ(CSSMLDocument::getWordPOS(s->firstChild()), L"w");
    EXPECT_EQ(CSSMLDocument::getWordPOS(nullptr), L"w");

    CSSMLDocument ph;
    ASSERT_TRUE(ph.parse(L"<w><phoneme><phoneme>深</phoneme></phoneme>x</w>"));
    EXPECT_EQ(CSSMLDocument::getWordContent(asElement(ph.firstChild())), L"深");
    // Parsing again into the same document replaces its tree, so firstChild() is now the new word
    // and pointers into the former tree must not be used.
    ASSERT_TRUE(ph.parse(L"<w><phoneme/>x</w>"));  // the rest of the level is abandoned
    EXPECT_EQ(CSSMLDocument::getWordContent(asElement(ph.firstChild())), L"");
}

TEST(SsmlDocument, BoundaryLevels) {
    struct Case {
        const wchar_t* text;
        int level;
    };
    // A missing or empty strength counts as medium, level 3. The attribute's value is compared
    // without regard to case, but the element's name is not: Break gives 0 although its strength
    // is weak.
    for (const Case& c : {Case{L"<break strength='none'/>", 0}, Case{L"<break strength='x-weak'/>", 1},
                          Case{L"<break strength='weak'/>", 2}, Case{L"<break strength='medium'/>", 3},
                          Case{L"<break strength='MEDIUM'/>", 3}, Case{L"<break/>", 3},
                          Case{L"<break strength=''/>", 3}, Case{L"<break strength='strong'/>", 4},
                          Case{L"<break strength='x-strong'/>", 5}, Case{L"<Break strength='weak'/>", 0}}) {
        CSSMLDocument doc;
        ASSERT_TRUE(doc.parse(c.text));
        EXPECT_EQ(CSSMLDocument::getBoundaryType(asElement(doc.firstChild())), c.level) << c.text;
    }
    EXPECT_EQ(CSSMLDocument::getBoundaryType(nullptr), 0);

    CSSMLDocument doc;
    // The lookup passes over text and comments and judges the first element it meets. From a it
    // skips t and the comment and finds the weak break, level 2; from b it meets the word c and
    // gives up; from c it reaches the bare break, level 3.
    ASSERT_TRUE(doc.parse(L"<s><w>a</w>t<!--c--><break strength='weak'/><w>b</w><w>c</w>t<break/></s>"));
    CXMLElement* a = doc.findFirstWord(doc.firstChild());
    auto* b = asElement(CSSMLDocument::findNextWord(a));
    auto* c = asElement(CSSMLDocument::findNextWord(b));
    EXPECT_EQ(CSSMLDocument::findProsodyBoundaryElemenet(a), asElement(doc.firstChild()->firstChild(L"break")));
    EXPECT_EQ(CSSMLDocument::getProsodyBoundary(a), 2);
    EXPECT_EQ(CSSMLDocument::findProsodyBoundaryElemenet(b), nullptr);  // the next element is a word
    EXPECT_EQ(CSSMLDocument::getProsodyBoundary(b), 0);
    EXPECT_EQ(CSSMLDocument::getProsodyBoundary(c), 3);
    EXPECT_EQ(CSSMLDocument::findProsodyBoundaryElemenet(nullptr), nullptr);
}

// Joins the printed form of the children without the parent's own tags. The comparisons are exact,
// so they also pin attribute order and the blank before the closing slash.
std::wstring printedChildren(const CXMLNode* n) {
    std::wostringstream out;
    for (const CXMLNode* c = n->firstChild(); c; c = c->nextSibling()) c->print(out, 0);
    return out.str();
}

TEST(SsmlDocument, SettingAndClearingBoundaries) {
    CSSMLDocument doc;
    ASSERT_TRUE(doc.parse(L"<s><w>a</w><!--c--><break time='9ms'/><w>b</w></s>"));
    CXMLNode* s = doc.firstChild();
    CXMLElement* a = doc.findFirstWord(s);
    auto* b = asElement(CSSMLDocument::findNextWord(a));

    doc.setProsodyBoundary(a, 4);  // the existing break keeps its place and its time
    EXPECT_EQ(printedChildren(s), L"<w>a</w><!--c--><break time=\"9ms\" strength=\"strong\" /><w>b</w>");
    doc.setProsodyBoundary(b, 1);  // none after b: a new one right after it
    EXPECT_EQ(printedChildren(s), L"<w>a</w><!--c--><break time=\"9ms\" strength=\"strong\" /><w>b</w>"
                                  L"<break strength=\"x-weak\" />");
    EXPECT_EQ(s->lastChild()->value(), L"break");
    // Levels outside 0 to 5 are ignored, not clamped: the strong break set earlier is still there
    // afterwards.
    for (int level : {7, -1, 6}) doc.setProsodyBoundary(a, level);
    EXPECT_EQ(CSSMLDocument::getProsodyBoundary(a), 4);
    // Level 0 removes the whole break element, along with the time it carried, while the comment
    // beside it stays.
    doc.setProsodyBoundary(a, 0);
    EXPECT_EQ(printedChildren(s), L"<w>a</w><!--c--><w>b</w><break strength=\"x-weak\" />");
    doc.clearProsodyBoundary(asElement(s->lastChild()));  // a break clears itself
    EXPECT_EQ(printedChildren(s), L"<w>a</w><!--c--><w>b</w>");
    doc.clearProsodyBoundary(a);  // nothing to clear
    doc.setProsodyBoundary(nullptr, 3);
    EXPECT_EQ(printedChildren(s), L"<w>a</w><!--c--><w>b</w>");
}

TEST(SsmlDocument, ParseTime) {
    struct Case {
        const wchar_t* text;
        float ms;
    };
    // The result is in milliseconds: 1.5s gives 1.5 * 1000 = 1500. A number with an unknown unit
    // comes back unscaled, and units are case-sensitive, so 2S gives 2, whereas a number with no
    // unit gives 0. Blanks before the number or the unit are allowed, text after the unit is
    // ignored, and exponents are read, so 1e1s is 10 seconds.
    for (const Case& c : {Case{L"1.5s", 1500}, Case{L"250ms", 250}, Case{L"2 s", 2000}, Case{L"2S", 2},
                          Case{L"2sec", 2}, Case{L"250", 0}, Case{L"fast", 0}, Case{L"", 0}, Case{L"-0.5s", -500},
                          Case{L" 3s x", 3000}, Case{L"1e1s", 10000}}) {
        EXPECT_FLOAT_EQ(CSSMLDocument::parseTime(c.text), c.ms) << c.text;
    }
    // A unit word longer than the 64-character default buffer.
    EXPECT_FLOAT_EQ(CSSMLDocument::parseTime(L"5" + std::wstring(200, L'u')), 5);
}

// Records the calls of a walk; optionally skips the children of, or stops at, a named node.
class Recorder : public CSSMLTraversal {
public:
    std::vector<std::wstring> calls;
    // Left empty, each of these switches its feature off; otherwise it is compared with the node's
    // value.
    std::wstring skipAt, stopAt;

    int processNode(CXMLNode* node, bool& skipChildren) override {
        // Recorded before the stop test below, so the node that ends a walk is still the last
        // entry.
        calls.push_back(L"in " + label(node));
        skipChildren = !skipAt.empty() && node->value() == skipAt;
        // A nonzero result ends the walk at once, and traverse() passes the same number back to
        // its caller.
        return !stopAt.empty() && node->value() == stopAt ? 2 : 0;
    }
    int postProcessNode(CXMLNode* node) override {
        calls.push_back(L"out " + label(node));
        return 0;
    }

private:
    static std::wstring label(const CXMLNode* n) {
        // Nodes with an empty value are labelled #decl; in the inputs below that is the XML
        // declaration.
        return n->type() == CXMLNode::XML_DOCUMENT ? L"#doc" : n->value().empty() ? L"#decl" : n->value();
    }
};

TEST(SsmlTraversal, CallOrderOverEveryKindOfNode) {
    CSSMLDocument doc;
    ASSERT_TRUE(doc.parse(L"<?xml version='1.0'?><!--c--><!DOCTYPE d><speak>t1<s><w>t2</w><break/></s>"
                          L"<say-as>t3</say-as></speak>"));
    Recorder all;
    EXPECT_EQ(all.traverse(&doc), 0);
    // The document node is reported on the way out but not on the way in, hence the lone final
    // entry.
    EXPECT_EQ(all.calls, (std::vector<std::wstring>{
                             L"in #decl", L"out #decl", L"in c", L"out c", L"in !DOCTYPE d", L"out !DOCTYPE d",
                             L"in speak", L"in t1", L"out t1", L"in s", L"in w", L"in t2", L"out t2", L"out w",
                             L"in break", L"out break", L"out s", L"in say-as", L"in t3", L"out t3",
                             L"out say-as", L"out speak", L"out #doc"}));

    Recorder skip;
    skip.skipAt = L"s";
    EXPECT_EQ(skip.traverse(&doc), 0);
    // The first eight calls are the in and out pairs of the three nodes before speak, then in
    // speak and in t1. From there on, s still gets its out call although its children are left
    // out.
    EXPECT_EQ(std::vector<std::wstring>(skip.calls.begin() + 8, skip.calls.end()),
              (std::vector<std::wstring>{L"out t1", L"in s", L"out s", L"in say-as", L"in t3", L"out t3",
                                         L"out say-as", L"out speak", L"out #doc"}));

    Recorder stop;
    stop.stopAt = L"t2";
    EXPECT_EQ(stop.traverse(&doc), 2);
    EXPECT_EQ(stop.calls.back(), L"in t2");
    // Six calls before speak, then in speak, in t1, out t1, in s, in w and in t2. No out call
    // follows for the elements still open.
    EXPECT_EQ(stop.calls.size(), 12u);

    CSSMLDocument one;
    ASSERT_TRUE(one.parse(L"<e>x</e>"));
    Recorder small;
    EXPECT_EQ(small.traverse(&one), 0);
    EXPECT_EQ(small.calls, (std::vector<std::wstring>{L"in e", L"in x", L"out x", L"out e", L"out #doc"}));

    // With no children there is not even the out call for the document, unlike the one-element
    // case above.
    CSSMLDocument empty;
    Recorder none;
    EXPECT_EQ(none.traverse(&empty), 0);
    EXPECT_EQ(none.traverse(nullptr), 0);
    EXPECT_TRUE(none.calls.empty());
}

TEST(SsmlTraversal, DeepDocumentsAreWalked) {
    // Deep enough that handling one level per stack frame could overflow, be it in parsing, in
    // walking or in destroying the document at the end of the test.
    constexpr int kDepth = 100000;
    std::wstring text;
    for (int i = 0; i < kDepth; ++i) text += L"<s>";
    text += L"x";
    for (int i = 0; i < kDepth; ++i) text += L"</s>";
    CSSMLDocument doc;
    ASSERT_TRUE(doc.parse(text.c_str()));
    Recorder r;
    EXPECT_EQ(r.traverse(&doc), 0);
    // One in and one out for each of the 100,000 elements and for the text, plus the document's
    // out: 200,003.
    EXPECT_EQ(r.calls.size(), 2u * (kDepth + 1) + 1);
    std::wstring plain;
    r.print_textelement(&doc, plain);
    EXPECT_EQ(plain, L"x");
}

}  // namespace
