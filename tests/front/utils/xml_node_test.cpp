/*
 * Tests the node classes directly, without the parser: trees are built by linking nodes by hand,
 * then printed, edited and searched. Printing is compared character by character, and edits are
 * followed by a walk that checks the links between neighbours. The searches share one fixed tree,
 * in which a say-as element hides its contents from searches that start outside it. The last test
 * repeats printing, searching and deletion on very deep trees, where recursion would exhaust the
 * stack.
 */
#include "front/tn/engine/cmn/xml_node.h"

#include "small_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace vyn::xml;

namespace {

// Returns a bare pointer. Linking the node into a tree hands it to the parent, which deletes it
// with its subtree; a node that is never linked, or is unlinked later, has to be deleted by
// whoever holds it.
CXMLElement* el(const wchar_t* name) { return new CXMLElement(name); }
CXMLText* tx(const wchar_t* text) { return new CXMLText(text); }

std::wstring printed(const CXMLBase& node, int level = 0) {
    std::wostringstream out;
    // Checked here so that a failed print is reported for whichever test called this helper.
    EXPECT_TRUE(node.print(out, level));
    return out.str();
}

// Every link of the subtree agrees with its neighbours; returns the children's values in order.
std::wstring childValues(const CXMLNode& parent) {
    // Looks at the direct children, so a nested list needs its own call, as for wrap below. After
    // the loop prev is the last child seen, or null when there was none, and the parent's last
    // link has to agree in both cases.
    std::wstring out;
    const CXMLNode* prev = nullptr;
    for (const CXMLNode* c = parent.firstChild(); c; c = c->nextSibling()) {
        EXPECT_EQ(c->parent(), &parent);
        EXPECT_EQ(c->prevSibling(), prev);
        if (!out.empty()) out += L',';
        out += c->value();
        prev = c;
    }
    EXPECT_EQ(parent.lastChild(), prev);
    return out;
}

TEST(XmlPrint, DocumentsByteForByte) {
    struct Case {
        const char* what;
        std::function<CXMLNode*()> make;
        int level;
        const wchar_t* expected;
    };
    // A case stores a function and not a node, so the tree is created when the case runs and can
    // be owned there. In the mixed case at level 1, speak is indented by four spaces and its
    // element and comment by eight, while the text b follows the comment directly with no line
    // break. The end tag still goes on its own line.
    const std::vector<Case> cases = {
        {"empty element", [] { return el(L"br"); }, 0, L"<br />"},
        {"only text child on one line, escaped",
         [] {
             auto* w = el(L"w");
             w->linkLastChild(tx(L"a<b"));
             return w;
         },
         0, L"<w>a&lt;b</w>"},
        {"element child on its own line",
         [] {
             auto* s = el(L"s");
             // linkLastChild returns the node just linked, so the chained call puts x inside w and
             // not inside s.
             s->linkLastChild(el(L"w"))->linkLastChild(tx(L"x"));
             return s;
         },
         0, L"<s>\n    <w>x</w>\n</s>"},
        {"mixed children: text is not indented, others are",
         [] {
             auto* s = el(L"speak");
             s->linkLastChild(tx(L"a&"));
             s->linkLastChild(el(L"break"));
             s->linkLastChild(new CXMLComment(L" c "));
             s->linkLastChild(tx(L"b"));
             return s;
         },
         1, L"    <speak>a&amp;\n        <break />\n        <!-- c -->b\n    </speak>"},
        {"attributes in order, quotes chosen by value",
         [] {
             auto* e = el(L"a");
             e->setAttribute(L"x", L"1");
             e->setAttribute(L"y", L"say \"hi\"");
             e->setAttribute(L"z", L"it's \"both\"");
             e->setAttribute(L"raw", L"&amp;<");
             return e;
         },
         0, L"<a x=\"1\" y='say \"hi\"' z='it's \"both\"' raw=\"&amp;<\" />"},
        {"declaration without fields", [] { return new CXMLDeclaration(L"", L"", L""); }, 0, L"<?xml ?>"},
        {"declaration fields in order",
         [] { return new CXMLDeclaration(L"1.0", L"UTF-8", L"yes"); }, 1,
         L"    <?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"},
        {"declaration with version only", [] { return new CXMLDeclaration(L"1.0", L"", L""); }, 0,
         L"<?xml version=\"1.0\" ?>"},
        {"unknown tag", [] { return new CXMLUnknown(L"!DOCTYPE speak"); }, 2, L"        <!DOCTYPE speak>"},
        {"text ignores the level", [] { return tx(L"1 > 0"); }, 3, L"1 &gt; 0"},
    };
    for (const auto& c : cases) {
        // The node has no parent to free it, so the pointer takes ownership and deletes the whole
        // tree after the comparison.
        std::unique_ptr<CXMLNode> node(c.make());
        EXPECT_EQ(printed(*node, c.level), c.expected) << c.what;
    }
}

TEST(XmlText, EscapesAndBlankness) {
    struct Case {
        const wchar_t* in;
        const wchar_t* decoded;
    };
    for (const Case& c : {Case{L"&lt;a&gt; &amp; b", L"<a> & b"}, Case{L"&amp;lt;", L"&lt;"},
                          Case{L"&amp;amp;", L"&amp;"}, Case{L"&quot;&apos;&#20013;&#x4e2d;", L"&quot;&apos;&#20013;&#x4e2d;"},
                          Case{L"&lt", L"&lt"}, Case{L"", L""}}) {
        std::wstring s = c.in;
        // Decoding is a single pass whose output is not read again: an escaped ampersand followed
        // by "lt;" becomes the four characters of the lt entity, not a bracket. The quote,
        // apostrophe and numeric entities pass through untouched, as does an entity without its
        // semicolon.
        CXMLText::decodeEscapes(s);
        EXPECT_EQ(s, c.decoded) << c.in;
    }
    std::wstring e = L"a<b>&c\"'";
    CXMLText::encodeEscapes(e);
    EXPECT_EQ(e, L"a&lt;b&gt;&amp;c\"'");
    // Text that already looks like an entity survives because encoding also escapes its ampersand;
    // the decoder then undoes exactly that one layer.
    for (const wchar_t* original : {L"&lt;", L"<&>", L"&amp;&&", L"x"}) {
        std::wstring s = original;
        CXMLText::encodeEscapes(s);
        CXMLText::decodeEscapes(s);
        EXPECT_EQ(s, original);
    }

    EXPECT_TRUE(CXMLText(L"").isBlank());
    EXPECT_TRUE(CXMLText(L" \t\r\n\v\f").isBlank());
    EXPECT_FALSE(CXMLText(L" x ").isBlank());
    // The ideographic space U+3000 counts as content, so text made of it is not blank.
    EXPECT_FALSE(CXMLText(L"\u3000").isBlank());
}

TEST(XmlElement, AttributesKeepOrderAndNamesStayUnique) {
    CXMLElement e(L"prosody");
    e.setAttribute(L"rate", L"fast");
    e.setAttribute(L"pitch", L"");
    e.setAttribute(L"volume", L"loud");
    // rate keeps its first position and takes the new value; removing and appending it would move
    // it behind volume.
    e.setAttribute(L"rate", L"slow");  // in place
    EXPECT_EQ(printed(e), L"<prosody rate=\"slow\" pitch=\"\" volume=\"loud\" />");
    EXPECT_EQ(e.getAttribute(L"rate"), L"slow");
    EXPECT_EQ(e.getAttribute(L"pitch"), L"");
    EXPECT_EQ(e.getAttribute(L"missing"), L"");
    EXPECT_EQ(e.getAttribute(L"Rate"), L"");  // case-sensitive

    e.removeAttribute(L"pitch");
    // Removing a name that is not there leaves the list as it was.
    e.removeAttribute(L"absent");
    EXPECT_EQ(printed(e), L"<prosody rate=\"slow\" volume=\"loud\" />");

    CXMLAttribList list;
    // The list stores the pointer itself, as the find below returns the same address. A refused
    // add and a successful remove both leave the attribute with the caller, so the test deletes a
    // and dup at the end.
    auto* a = new CXMLAttribute(L"a", L"1");
    auto* dup = new CXMLAttribute(L"a", L"2");
    // Can live on the stack because it never enters the list; remove has to recognise that and
    // return false.
    CXMLAttribute stranger(L"s", L"x");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.add(a));
    EXPECT_FALSE(list.add(dup));
    EXPECT_EQ(list.find(L"a"), a);
    // The refused duplicate must not have changed the stored value, in contrast to setAttribute,
    // which overwrites it.
    EXPECT_EQ(list.find(L"a")->value(), L"1");
    EXPECT_FALSE(list.remove(&stranger));
    EXPECT_TRUE(list.remove(a));
    EXPECT_FALSE(list.remove(a));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.find(L""), nullptr);  // the sentinel is not an attribute
    // By now a is out of the list. Deleting it earlier would leave the list with a dangling
    // pointer.
    delete a;
    delete dup;
}

TEST(XmlNode, EditsKeepLinksConsistent) {
    CXMLElement p(L"p");
    // Linked first but ends up in the middle, since a goes in front and d behind. The edits below
    // need a node with neighbours on both sides.
    CXMLNode* b = p.linkLastChild(el(L"b"));
    p.linkFirstChild(el(L"a"));
    p.linkLastChild(el(L"d"));
    EXPECT_EQ(childValues(p), L"a,b,d");
    b->insertAfter(el(L"c"));
    // Inserting before the first child or after the last also has to move the parent's own first
    // and last links, which childValues checks through firstChild and lastChild.
    p.firstChild()->insertBefore(el(L"first"));
    p.lastChild()->insertAfter(el(L"last"));
    EXPECT_EQ(childValues(p), L"first,a,b,c,d,last");

    // insertAsParent: the new node takes b's place and holds b.
    CXMLNode* wrap = b->insertAsParent(el(L"wrap"));
    EXPECT_EQ(childValues(p), L"first,a,wrap,c,d,last");
    EXPECT_EQ(childValues(*wrap), L"b");
    // Wrapping a child at either end makes the wrapper the new first or last child, so the
    // parent's links must change as well as those of the siblings.
    p.lastChild()->insertAsParent(el(L"wrapLast"));
    p.firstChild()->insertAsParent(el(L"wrapFirst"));
    EXPECT_EQ(childValues(p), L"wrapFirst,a,wrap,c,d,wrapLast");

    // unlink keeps the node's own children; remove deletes the subtree.
    wrap->unlink();
    EXPECT_EQ(wrap->parent(), nullptr);
    EXPECT_EQ(wrap->nextSibling(), nullptr);
    EXPECT_EQ(wrap->prevSibling(), nullptr);
    EXPECT_EQ(childValues(*wrap), L"b");
    EXPECT_EQ(childValues(p), L"wrapFirst,a,c,d,wrapLast");
    // wrap has no parent at this point, so remove must cope with a node outside any tree. The two
    // calls after it take away the ends of the list, where the parent's links move inwards.
    CXMLNode::remove(wrap);
    CXMLNode::remove(p.firstChild());
    CXMLNode::remove(p.lastChild());
    EXPECT_EQ(childValues(p), L"a,c,d");

    // setAsLastChild on the middle child: the parent keeps two, the third comes back.
    CXMLNode* rest = p.firstChild()->nextSibling()->setAsLastChild();
    // c was the middle child, so the list is cut behind it and the part that was cut off, here
    // just d, is returned.
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->value(), L"d");
    EXPECT_EQ(rest->parent(), &p);  // still names the old parent
    EXPECT_EQ(childValues(p), L"a,c");
    // Nothing follows the last child, so there is no chain to return.
    EXPECT_EQ(p.lastChild()->setAsLastChild(), nullptr);
    // d still names p as its parent but p no longer reaches it. unlink must therefore not treat it
    // as one of p's ends, and the test has to delete it, since p will not.
    rest->unlink();  // a cut chain can be unlinked without touching the parent's list
    EXPECT_EQ(childValues(p), L"a,c");
    delete rest;
    CXMLText orphan(L"x");
    EXPECT_EQ(orphan.setAsLastChild(), nullptr);

    p.clearChildren();
    EXPECT_EQ(p.firstChild(), nullptr);
    EXPECT_EQ(p.lastChild(), nullptr);
    // Repeated on a node that is already without children, where it must change nothing.
    p.clearChildren();
    EXPECT_FALSE(p.hasChildren());
}

// <root><a>t1</a><say-as>in<w/></say-as><w>t2<w>t3</w></w>t4</root>
struct NavTree {
    // Owns the whole tree; the pointers below are borrowed and stay valid while root holds those
    // nodes.
    CXMLElement root{L"root"};
    CXMLNode *a, *t1, *sayas, *inner, *innerW, *w, *t2, *w2, *t3, *t4;
    // In document order the nodes after root are a, t1, say-as, in, its w, the outer w, t2, the
    // inner w, t3 and t4. The expected search results below follow from this order.
    NavTree() {
        a = root.linkLastChild(el(L"a"));
        t1 = a->linkLastChild(tx(L"t1"));
        sayas = root.linkLastChild(el(L"say-as"));
        inner = sayas->linkLastChild(tx(L"in"));
        // Comes before the outer w in document order, so a search for w that entered say-as would
        // return this one instead.
        innerW = sayas->linkLastChild(el(L"w"));
        w = root.linkLastChild(el(L"w"));
        t2 = w->linkLastChild(tx(L"t2"));
        w2 = w->linkLastChild(el(L"w"));
        t3 = w2->linkLastChild(tx(L"t3"));
        t4 = root.linkLastChild(tx(L"t4"));
    }
};

TEST(XmlNode, QueriesByNameAndType) {
    NavTree t;
    EXPECT_EQ(t.root.firstChild(L"w"), t.w);
    EXPECT_EQ(t.root.firstChild(L"t4"), t.t4);  // any type
    // Both conditions must hold: a child with the value t4 exists, but it is a text node.
    EXPECT_EQ(t.root.firstChild(L"t4", CXMLNode::XML_ELEMENT), nullptr);
    EXPECT_EQ(t.root.firstChild(CXMLNode::XML_TEXT), t.t4);
    EXPECT_EQ(t.root.lastChild(L"a"), t.a);
    EXPECT_EQ(t.root.firstChild(L"W"), nullptr);
    EXPECT_EQ(t.a->nextSibling(L"w"), t.w);
    EXPECT_EQ(t.a->nextSibling(CXMLNode::XML_TEXT), t.t4);
    EXPECT_EQ(t.a->nextSibling(L"t4", CXMLNode::XML_TEXT), t.t4);
    EXPECT_EQ(t.t4->prevSibling(L"say-as"), t.sayas);
    EXPECT_EQ(t.t4->prevSibling(L"a", CXMLNode::XML_TEXT), nullptr);
    EXPECT_TRUE(t.w->isCertainElement(L"w"));
    // The value matches, but a text node is never an element.
    EXPECT_FALSE(t.t2->isCertainElement(L"t2"));
}

TEST(XmlNode, DocumentOrderSearchNeverEntersSayAs) {
    NavTree t;
    std::vector<CXMLNode*> texts;
    // Continues from the last hit with skipSelf set; without it the same text would match again
    // and the loop would not end.
    for (CXMLNode* n = t.root.nextNode(CXMLNode::XML_TEXT, L"", &t.root, true, false); n;
         n = n->nextNode(CXMLNode::XML_TEXT, L"", &t.root, true, false))
        texts.push_back(n);
    // The text "in" is absent because it lies inside say-as.
    EXPECT_EQ(texts, (std::vector<CXMLNode*>{t.t1, t.t2, t.t3, t.t4}));

    // Starting after the element that holds only a say-as finds nothing inside it.
    CXMLElement holder(L"s");
    CXMLNode* sa = holder.linkLastChild(el(L"say-as"));
    sa->linkLastChild(tx(L"123"));
    EXPECT_EQ(holder.nextNode(CXMLNode::XML_TEXT, L"", &holder, true, false), nullptr);
    // A null root removes the bound but does not open say-as.
    EXPECT_EQ(holder.nextNode(CXMLNode::XML_TEXT, L"", nullptr, true, false), nullptr);
    // say-as itself can still be a match; it is its contents that the search passes over.
    EXPECT_EQ(sa->nextNode(CXMLNode::XML_ELEMENT, L"say-as", &holder, false, false), sa);

    // Names, skipSelf/skipChildren and root bounds.
    EXPECT_EQ(t.a->nextNode(CXMLNode::XML_ELEMENT, L"w", &t.root, true, false), t.w);
    EXPECT_EQ(t.w->nextNode(CXMLNode::XML_ELEMENT, L"w", &t.root, false, false), t.w);
    // Skipping the start node still leaves its children open, so the nested w is found. With
    // skipChildren also set, as in the next check, the search goes past the whole subtree to t4.
    EXPECT_EQ(t.w->nextNode(CXMLNode::XML_ELEMENT, L"w", &t.root, true, false), t.w2);
    EXPECT_EQ(t.w->nextNode(CXMLNode::XML_TEXT, L"", &t.root, true, true), t.t4);
    // t4 exists but follows w as a sibling, and a search may not leave the subtree of its root.
    EXPECT_EQ(t.w->nextNode(CXMLNode::XML_TEXT, L"t4", t.w, true, false), nullptr);  // bounded by root w
    EXPECT_EQ(t.w->nextNode(CXMLNode::XML_TEXT, L"", t.w, true, true), nullptr);
    // The bounding node is not a match for itself, even when skipSelf is off; with a null root, as
    // below, the same start node is returned.
    EXPECT_EQ(t.root.nextNode(CXMLNode::XML_ELEMENT, L"root", &t.root, false, false), nullptr);
    EXPECT_EQ(t.root.nextNode(CXMLNode::XML_ELEMENT, L"root", nullptr, false, false), &t.root);
    EXPECT_EQ(t.t4->nextNode(CXMLNode::XML_TEXT, L"", nullptr, true, false), nullptr);
}

TEST(XmlNode, PreviousMatchInDocumentOrder) {
    NavTree t;
    // t2 is reached by stepping from t3 up to the inner w and then back to that node's previous
    // sibling.
    EXPECT_EQ(t.t3->prevNode(CXMLNode::XML_TEXT, L"", &t.root), t.t2);
    // Going backwards enters the previous sibling at its deepest last node, so t3 comes before t2.
    EXPECT_EQ(t.t4->prevNode(CXMLNode::XML_TEXT, L"", &t.root), t.t3);
    EXPECT_EQ(t.t2->prevNode(CXMLNode::XML_TEXT, L"", &t.root), t.t1);  // "in" lies inside say-as
    EXPECT_EQ(t.t1->prevNode(CXMLNode::XML_TEXT, L"", &t.root), nullptr);
    // An ancestor starts before its descendants, so it counts as a previous match.
    EXPECT_EQ(t.w2->prevNode(CXMLNode::XML_ELEMENT, L"w", &t.root), t.w);
    // Starting inside say-as is allowed, and the search can move out of it to earlier nodes.
    EXPECT_EQ(t.inner->prevNode(CXMLNode::XML_TEXT, L"", &t.root), t.t1);
    EXPECT_EQ(t.t4->prevNode(CXMLNode::XML_ELEMENT, L"w", &t.root), t.w2);
    // A null root finds nothing here, whereas nextNode treats it as having no bound. The same
    // holds for a root that is not above the start node, as with lonely.
    EXPECT_EQ(t.t3->prevNode(CXMLNode::XML_TEXT, L"", nullptr), nullptr);
    CXMLElement lonely(L"x");
    EXPECT_EQ(t.t3->prevNode(CXMLNode::XML_TEXT, L"", &lonely), nullptr);
    EXPECT_EQ(t.root.prevNode(CXMLNode::XML_TEXT, L"", &t.root), nullptr);
}

// Discards what is written and counts it.
class CountingBuf : public std::wstreambuf {
public:
    size_t count = 0;
    // Keeps just the end of the output. On reaching 65 characters it drops the oldest 32, so
    // between 33 and 64 remain once it has been cut, enough for the check of the last five.
    std::wstring tail;

protected:
    // No buffer is ever set up, so each character written arrives here. Returning it reports
    // success, because it differs from the end-of-file value.
    int_type overflow(int_type c) override {
        ++count;
        tail.push_back(static_cast<wchar_t>(c));
        if (tail.size() > 64) tail.erase(0, 32);
        return c;
    }
};

TEST(XmlNode, DeepTreesArePrintedSearchedAndDeletedWithoutRecursion) {
    // Searches and deletion at the depth a host may send; printing (whose output grows with the
    // square of the depth) on a small stack at a depth that a recursive printer would not survive.
    constexpr int kDepth = 100000;
    // Counts as the first level, so the loop starts at 1 and makes kDepth elements in total.
    auto* root = el(L"d");
    CXMLNode* n = root;
    for (int i = 1; i < kDepth; ++i) n = n->linkLastChild(el(L"d"));
    CXMLNode* leaf = n->linkLastChild(tx(L"x"));
    EXPECT_EQ(root->nextNode(CXMLNode::XML_TEXT, L"", root, true, false), leaf);
    // The nearest element before the text is its own parent, the innermost d.
    EXPECT_EQ(leaf->prevNode(CXMLNode::XML_ELEMENT, L"d", root), n);
    // Frees the entire chain, which would overflow the stack if each node deleted its child by a
    // nested call.
    delete root;

    constexpr int kPrintDepth = 3000;
    std::unique_ptr<CXMLNode> shallow(el(L"d"));
    n = shallow.get();
    for (int i = 1; i < kPrintDepth; ++i) n = n->linkLastChild(el(L"d"));
    n->linkLastChild(tx(L"x"));
    // Counting replaces storing because even this depth prints about 36 million characters.
    CountingBuf buf;
    std::wostream out(&buf);
    // Runs the print on a limited stack, so that recursion per level would show up at 3000 levels
    // already.
    ASSERT_TRUE(tts::test::runOnSmallStack([&] { shallow->print(out, 0); }));
    // Outer levels: indented start tag, line break, child, line break, indented end tag; the
    // innermost: indented "<d>x</d>".
    size_t expected = 4 * (kPrintDepth - 1) + 8;
    // An outer level prints its indent twice, 4 * level each time, plus three characters of start
    // tag, four of end tag and two line breaks, hence 8 * level + 9. The innermost level is
    // indented once and adds eight characters. For 3000 levels the sum is 36003003.
    for (size_t level = 0; level + 1 < kPrintDepth; ++level) expected += 8 * level + 9;
    EXPECT_EQ(buf.count, expected);
    // The outermost end tag has no indent, and no line break follows it because a node was printed
    // and not a document.
    EXPECT_EQ(buf.tail.substr(buf.tail.size() - 5), L"\n</d>");
}

}  // namespace
