/*
 * Links nodes into doubly linked sibling chains under a parent, walks those links in document
 * order and writes the tree back as indented markup. The edit methods keep the parent's first and
 * last pointers in step with the chain. To avoid recursion, the searches climb parent links, the
 * node destructor splices child chains together and the element printer uses an explicit stack.
 * CXMLElement::print hands over to printElementTree, which opens nested elements itself and calls
 * the virtual print for other nodes. Attributes sit in a ring around a sentinel, and the element
 * that holds the ring deletes them.
 */
#include "front/tn/engine/cmn/xml_node.h"

#include <vector>

namespace vyn::xml {

namespace {

// Replaces every occurrence of from, left to right, never re-scanning inserted text. Builds the result
// in one pass, so text with many escapes costs linear time.
void replaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
    // An empty pattern is found at any position without moving start forward, so the loop below
    // would never end.
    if (from.empty()) return;
    size_t pos = s.find(from);
    if (pos == std::wstring::npos) return;
    std::wstring out;
    out.reserve(s.size());
    size_t start = 0;
    while (pos != std::wstring::npos) {
        out.append(s, start, pos - start);
        out += to;
        start = pos + from.size();
        pos = s.find(from, start);
    }
    out.append(s, start, std::wstring::npos);
    s.swap(out);
}

bool isXmlSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

// An empty name matches any node of the given type, which lets the searches below look for a type
// alone.
bool matches(const CXMLNode* n, CXMLNode::ENodeType type, const std::wstring& name) {
    return n->type() == type && (name.empty() || n->value() == name);
}

bool isSayAs(const CXMLNode* n) { return n->type() == CXMLNode::XML_ELEMENT && n->value() == L"say-as"; }

// The node after n's subtree in document order, climbing no higher than root.
CXMLNode* nextAfterSubtree(const CXMLNode* n, const CXMLNode* root) {
    // Starting at root gives null at once, and so does reaching it while climbing, so root's own
    // siblings are not visited. With root null the climb ends above the topmost node.
    while (n && n != root) {
        if (n->nextSibling()) return n->nextSibling();
        n = n->parent();
    }
    return nullptr;
}

// Writes the start of an element; true when its children follow on lines of their own (the caller
// then owes the end tag).
bool openElement(const CXMLElement& e, std::wostream& out, int level) {
    writeIndent(out, level);
    out << L'<' << e.value();
    e.attributes().print(out, level);
    const CXMLNode* child = e.firstChild();
    if (!child) {
        out << L" />";
        return false;
    }
    out << L'>';
    // A lone text child stays on the element's line, because line breaks and indentation around it
    // would become part of the text when the output is parsed again. The end tag is then written
    // here and the caller has nothing left to do.
    if (child->type() == CXMLNode::XML_TEXT && !child->nextSibling()) {
        child->print(out, level + 1);
        out << L"</" << e.value() << L'>';
        return false;
    }
    return true;
}

// Prints depth first with a stack of open elements, so deep nesting costs heap memory and not call
// depth. An element a holding only b with the text x gives three lines: a's start tag, b with its
// text and end tag one level deeper, and a's end tag. No line break follows the last tag; that is
// up to the caller.
void printElementTree(const CXMLElement& root, std::wostream& out, int level) {
    struct Frame {
        const CXMLElement* element;
        // The child to print next; null once the children are done and only the end tag is owed.
        const CXMLNode* next;
        int level;
    };
    if (!openElement(root, out, level)) return;
    std::vector<Frame> stack;
    stack.push_back({&root, root.firstChild(), level});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const CXMLNode* child = top.next;
        if (!child) {
            out << L'\n';
            writeIndent(out, top.level);
            out << L"</" << top.element->value() << L'>';
            stack.pop_back();
            continue;
        }
        // The frame is advanced before the push below, because push_back can reallocate the stack
        // and leave top dangling. For the same reason the level is copied out first.
        top.next = child->nextSibling();
        const int childLevel = top.level + 1;
        // Text follows directly on whatever stands before it; other nodes start a new line, even
        // behind text.
        if (child->type() != CXMLNode::XML_TEXT) out << L'\n';
        // Nested elements go through the stack and not through their own print, which would start
        // another printElementTree for each level of depth.
        const auto* element = child->type() == CXMLNode::XML_ELEMENT ? dynamic_cast<const CXMLElement*>(child)
                                                                      : nullptr;
        if (element) {
            if (openElement(*element, out, childLevel)) stack.push_back({element, element->firstChild(), childLevel});
        } else {
            child->print(out, childLevel);
        }
    }
}

// The static object outlives the call, so getAttribute can return a reference even when there is
// no attribute.
const std::wstring& emptyString() {
    static const std::wstring empty;
    return empty;
}

}  // namespace

void writeIndent(std::wostream& out, int level) {
    for (int i = 0; i < level; ++i) out << L"    ";
}

bool CXMLBase::debug(std::wostream&) const { return true; }

// ---- CXMLNode

CXMLNode::~CXMLNode() {
    // Deletes the subtree without recursion: a node's children are spliced in front of its
    // following siblings before it is deleted, so every deleted node is childless.
    CXMLNode* n = m_firstChild;
    m_firstChild = m_lastChild = nullptr;
    while (n) {
        CXMLNode* next = n->m_nextSibling;
        if (n->m_firstChild) {
            // With children A (holding a1 and a2) and B, a2 now leads to B and the walk goes on at
            // a1, so the nodes go in the order A, a1, a2, B. Parent and back links become stale on
            // the way, but this loop does not read them.
            n->m_lastChild->m_nextSibling = next;
            next = n->m_firstChild;
            // Without this, deleting n would run this same loop over its children, which are still
            // to be visited here, and delete them twice.
            n->m_firstChild = n->m_lastChild = nullptr;
        }
        delete n;
        n = next;
    }
}

void CXMLNode::setValue(const std::wstring& value) { m_value = value; }

bool CXMLNode::isCertainElement(std::wstring name) const { return m_type == XML_ELEMENT && m_value == name; }

// Compares the value of any kind of node, so a text child whose content is b is found by the name
// b just like an element b. Use the overload with a type when only elements are meant.
CXMLNode* CXMLNode::firstChild(const std::wstring& name) const {
    for (CXMLNode* c = m_firstChild; c; c = c->m_nextSibling)
        if (c->m_value == name) return c;
    return nullptr;
}

CXMLNode* CXMLNode::firstChild(const std::wstring& name, ENodeType type) const {
    for (CXMLNode* c = m_firstChild; c; c = c->m_nextSibling)
        if (c->m_type == type && c->m_value == name) return c;
    return nullptr;
}

CXMLNode* CXMLNode::firstChild(ENodeType type) const {
    for (CXMLNode* c = m_firstChild; c; c = c->m_nextSibling)
        if (c->m_type == type) return c;
    return nullptr;
}

CXMLNode* CXMLNode::lastChild(const std::wstring& name) const {
    for (CXMLNode* c = m_lastChild; c; c = c->m_prevSibling)
        if (c->m_value == name) return c;
    return nullptr;
}

// The search begins behind this node, so calling it again on each result steps through the
// matches.
CXMLNode* CXMLNode::nextSibling(const std::wstring& name) const {
    for (CXMLNode* c = m_nextSibling; c; c = c->m_nextSibling)
        if (c->m_value == name) return c;
    return nullptr;
}

CXMLNode* CXMLNode::nextSibling(const std::wstring& name, ENodeType type) const {
    for (CXMLNode* c = m_nextSibling; c; c = c->m_nextSibling)
        if (c->m_type == type && c->m_value == name) return c;
    return nullptr;
}

CXMLNode* CXMLNode::nextSibling(ENodeType type) const {
    for (CXMLNode* c = m_nextSibling; c; c = c->m_nextSibling)
        if (c->m_type == type) return c;
    return nullptr;
}

CXMLNode* CXMLNode::prevSibling(const std::wstring& name) const {
    for (CXMLNode* c = m_prevSibling; c; c = c->m_prevSibling)
        if (c->m_value == name) return c;
    return nullptr;
}

CXMLNode* CXMLNode::prevSibling(const std::wstring& name, ENodeType type) const {
    for (CXMLNode* c = m_prevSibling; c; c = c->m_prevSibling)
        if (c->m_type == type && c->m_value == name) return c;
    return nullptr;
}

// Tests candidates in document order until one matches. To list the matches, call it on each
// result with the same root; skipSelf keeps it from returning the same node again. A say-as
// element can itself match, but the walk goes round its content, even when the search starts at
// that element.
CXMLNode* CXMLNode::nextNode(ENodeType type, const std::wstring& name, CXMLNode* root, bool skipSelf,
                             bool skipChildren) const {
    const CXMLNode* cand = this;
    if (skipSelf) {
        if (m_firstChild && !skipChildren && !isSayAs(this))
            cand = m_firstChild;
        else
            cand = nextAfterSubtree(this, root);
    }
    while (cand) {
        // Root itself is never a result, so a search that starts at root with skipSelf false
        // returns null without looking at the children.
        if (cand == root) return nullptr;
        if (matches(cand, type, name)) return const_cast<CXMLNode*>(cand);
        if (cand->m_firstChild && !isSayAs(cand))
            cand = cand->m_firstChild;
        else
            cand = nextAfterSubtree(cand, root);
    }
    return nullptr;
}

// Walks forward from root's first child and remembers the latest match until it meets this node,
// so the cost grows with the distance from root and not from the previous match. Unlike nextNode,
// it returns null when root is null.
CXMLNode* CXMLNode::prevNode(ENodeType type, const std::wstring& name, CXMLNode* root) const {
    if (!root || !root->m_firstChild || root == this) return nullptr;
    // Pre-order walk of root's descendants. Matches inside say-as elements do not count (the
    // enumeration never returns them), but the walk enters them to find this node.
    const CXMLNode* last = nullptr;
    int sayAsDepth = 0;
    const CXMLNode* n = root->m_firstChild;
    while (n) {
        if (n == this) return const_cast<CXMLNode*>(last);
        // Tested after the comparison with this node, so a node is not its own predecessor, and
        // before the depth is raised, so a say-as element can match although its content cannot.
        if (sayAsDepth == 0 && matches(n, type, name)) last = n;
        if (n->m_firstChild) {
            if (isSayAs(n)) ++sayAsDepth;
            n = n->m_firstChild;
            continue;
        }
        while (n && n != root && !n->m_nextSibling) {
            n = n->m_parent;
            // Climbing out of a say-as element undoes the count made on entering it. A counter is
            // needed because such elements can be nested. Root is left out here because it was not
            // counted on the way in.
            if (n && n != root && isSayAs(n)) --sayAsDepth;
        }
        n = (n && n != root) ? n->m_nextSibling : nullptr;
    }
    return nullptr;  // this node is not inside root's subtree
}

// The child's old links are overwritten without being followed, so a child still linked elsewhere
// would leave its former chain pointing at it. From here on this node's destructor deletes it.
CXMLNode* CXMLNode::linkLastChild(CXMLNode* child) {
    child->m_parent = this;
    child->m_nextSibling = nullptr;
    child->m_prevSibling = m_lastChild;
    if (m_lastChild)
        m_lastChild->m_nextSibling = child;
    else
        m_firstChild = child;
    m_lastChild = child;
    return child;
}

CXMLNode* CXMLNode::linkFirstChild(CXMLNode* child) {
    child->m_parent = this;
    child->m_prevSibling = nullptr;
    child->m_nextSibling = m_firstChild;
    if (m_firstChild)
        m_firstChild->m_prevSibling = child;
    else
        m_lastChild = child;
    m_firstChild = child;
    return child;
}

// Links node into the chain before this node's own back link changes, since that link still names
// the left neighbour. Without a parent only sibling links are set.
CXMLNode* CXMLNode::insertBefore(CXMLNode* node) {
    node->m_parent = m_parent;
    node->m_nextSibling = this;
    node->m_prevSibling = m_prevSibling;
    if (m_prevSibling)
        m_prevSibling->m_nextSibling = node;
    else if (m_parent)
        m_parent->m_firstChild = node;
    m_prevSibling = node;
    return node;
}

CXMLNode* CXMLNode::insertAfter(CXMLNode* node) {
    node->m_parent = m_parent;
    node->m_prevSibling = this;
    node->m_nextSibling = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_prevSibling = node;
    else if (m_parent)
        m_parent->m_lastChild = node;
    m_nextSibling = node;
    return node;
}

// Turns the chain a, this, c into a, node, c with this node below node. Parent and neighbours are
// redirected while this node's links still name them, and only then are those links replaced. The
// child pointers of node are overwritten, so it must arrive without children.
CXMLNode* CXMLNode::insertAsParent(CXMLNode* node) {
    node->m_parent = m_parent;
    node->m_prevSibling = m_prevSibling;
    node->m_nextSibling = m_nextSibling;
    if (m_prevSibling)
        m_prevSibling->m_nextSibling = node;
    else if (m_parent)
        m_parent->m_firstChild = node;
    if (m_nextSibling)
        m_nextSibling->m_prevSibling = node;
    else if (m_parent)
        m_parent->m_lastChild = node;
    m_parent = node;
    m_prevSibling = m_nextSibling = nullptr;
    node->m_firstChild = node->m_lastChild = this;
    return node;
}

CXMLNode* CXMLNode::setAsLastChild() {
    if (!m_parent || !m_nextSibling) return nullptr;
    CXMLNode* rest = m_nextSibling;
    rest->m_prevSibling = nullptr;  // the cut chain starts here, so unlinking it cannot reach back
    m_nextSibling = nullptr;
    // The cut nodes are now neither first nor last child, so unlinking one of them later leaves
    // the parent's pointers alone, although it still names that parent.
    m_parent->m_lastChild = this;
    return rest;
}

// Takes the node out with its subtree still attached. Its own links are needed to join the
// neighbours and are cleared last. On a node that is linked nowhere this changes nothing.
void CXMLNode::unlink() {
    if (m_parent) {
        if (m_parent->m_firstChild == this) m_parent->m_firstChild = m_nextSibling;
        if (m_parent->m_lastChild == this) m_parent->m_lastChild = m_prevSibling;
    }
    if (m_prevSibling) m_prevSibling->m_nextSibling = m_nextSibling;
    if (m_nextSibling) m_nextSibling->m_prevSibling = m_prevSibling;
    m_parent = m_prevSibling = m_nextSibling = nullptr;
}

void CXMLNode::remove(CXMLNode* node) {
    if (!node) return;
    node->unlink();
    delete node;
}

void CXMLNode::clearChildren() {
    CXMLNode* n = m_firstChild;
    m_firstChild = m_lastChild = nullptr;
    while (n) {
        // Must be read before the links are cleared and the node is deleted. The child's
        // destructor then takes care of its own subtree.
        CXMLNode* next = n->m_nextSibling;
        n->m_parent = n->m_prevSibling = n->m_nextSibling = nullptr;
        delete n;
        n = next;
    }
}

// ---- attributes

bool CXMLAttribute::print(std::wostream& out, int) const {
    const wchar_t quote = m_value.find(L'"') == std::wstring::npos ? L'"' : L'\'';
    out << m_name << L'=' << quote << m_value << quote;
    return true;
}

void CXMLAttribute::setValue(const std::wstring& value) { m_value = value; }

// An empty ring is the sentinel linked to itself, so append and remove need no special case for
// the first or last attribute.
CXMLAttribList::CXMLAttribList() : m_sentinel(std::wstring(), L"sentinel") {
    m_sentinel.m_next = m_sentinel.m_prev = &m_sentinel;
}

bool CXMLAttribList::print(std::wostream& out, int level) const {
    for (const CXMLAttribute* a = first(); a; a = next(a)) {
        out << L' ';
        a->print(out, level);
    }
    return true;
}

// Reports the sentinel as null, which ends the loops. A removed attribute has null links and also
// gives null, so fetch the successor before removing one.
CXMLAttribute* CXMLAttribList::next(const CXMLAttribute* attr) const {
    CXMLAttribute* n = attr->m_next;
    return n == &m_sentinel ? nullptr : n;
}

CXMLAttribute* CXMLAttribList::find(const std::wstring& name) const {
    for (CXMLAttribute* a = first(); a; a = next(a))
        if (a->m_name == name) return a;
    return nullptr;
}

// When this returns false the caller still owns attr and has to delete it.
bool CXMLAttribList::add(CXMLAttribute* attr) {
    if (find(attr->m_name)) return false;
    append(attr);
    return true;
}

void CXMLAttribList::append(CXMLAttribute* attr) {
    CXMLAttribute* tail = m_sentinel.m_prev;
    attr->m_prev = tail;
    attr->m_next = &m_sentinel;
    tail->m_next = attr;
    m_sentinel.m_prev = attr;
}

// Looks for attr by address first, so an attribute of another list, or one already removed, is
// left untouched. Afterwards the caller owns it, and its cleared links allow it to be added again.
bool CXMLAttribList::remove(CXMLAttribute* attr) {
    if (!attr || attr == &m_sentinel) return false;
    bool member = false;
    for (const CXMLAttribute* a = first(); a; a = next(a))
        if (a == attr) {
            member = true;
            break;
        }
    if (!member) return false;
    attr->m_prev->m_next = attr->m_next;
    attr->m_next->m_prev = attr->m_prev;
    attr->m_next = attr->m_prev = nullptr;
    return true;
}

// ---- element

CXMLElement::~CXMLElement() {
    // Takes the first attribute each time, so remove finds it on its first comparison. Unlinking
    // comes before the delete because the list still reads its links. The child nodes follow in
    // the base class destructor.
    while (CXMLAttribute* a = m_attributes.first()) {
        m_attributes.remove(a);
        delete a;
    }
}

bool CXMLElement::print(std::wostream& out, int level) const {
    printElementTree(*this, out, level);
    return true;
}

// A missing attribute and one with an empty value look the same here; use attributes().find to
// tell them apart. The reference to a stored value is valid only while that attribute exists.
const std::wstring& CXMLElement::getAttribute(const std::wstring& name) const {
    const CXMLAttribute* a = m_attributes.find(name);
    return a ? a->value() : emptyString();
}

bool CXMLElement::setAttribute(const std::wstring& name, const std::wstring& value) {
    if (CXMLAttribute* a = m_attributes.find(name)) {
        a->setValue(value);
        return true;
    }
    m_attributes.add(new CXMLAttribute(name, value));
    return true;
}

// Saves the search that setAttribute makes. A name already present would be stored twice, and find
// would return only the earlier one.
void CXMLElement::appendNewAttribute(const std::wstring& name, const std::wstring& value) {
    m_attributes.append(new CXMLAttribute(name, value));
}

void CXMLElement::removeAttribute(const std::wstring& name) {
    if (CXMLAttribute* a = m_attributes.find(name)) {
        m_attributes.remove(a);
        delete a;
    }
}

// ---- text, comment, unknown, declaration

bool CXMLText::print(std::wostream& out, int) const {
    // Escapes a copy, so the node keeps its decoded text. The level is ignored because indentation
    // would change the content.
    std::wstring text = m_value;
    encodeEscapes(text);
    out << text;
    return true;
}

void CXMLText::setValue(const std::wstring& value) { m_value = value; }

bool CXMLText::isBlank() const {
    for (wchar_t c : m_value)
        if (!isXmlSpace(c)) return false;
    return true;
}

void CXMLText::encodeEscapes(std::wstring& text) {
    // The ampersand has to come first: after the other two it would also hit the ones they insert,
    // turning < into &amp;lt;.
    replaceAll(text, L"&", L"&amp;");
    replaceAll(text, L">", L"&gt;");
    replaceAll(text, L"<", L"&lt;");
}

void CXMLText::decodeEscapes(std::wstring& text) {
    replaceAll(text, L"&lt;", L"<");
    replaceAll(text, L"&gt;", L">");
    // The ampersand comes last, so &amp;lt; becomes the text &lt; and is not decoded a second time
    // to <.
    replaceAll(text, L"&amp;", L"&");
}

bool CXMLComment::print(std::wostream& out, int level) const {
    writeIndent(out, level);
    out << L"<!--" << m_value << L"-->";
    return true;
}

bool CXMLUnknown::print(std::wostream& out, int level) const {
    writeIndent(out, level);
    out << L'<' << m_value << L'>';
    return true;
}

// Leaves out fields that are empty. A version of 1.0 alone gives <?xml version="1.0" ?>, with the
// space before the end mark coming from the field.
bool CXMLDeclaration::print(std::wostream& out, int level) const {
    writeIndent(out, level);
    out << L"<?xml ";
    if (!m_version.empty()) out << L"version=\"" << m_version << L"\" ";
    if (!m_encoding.empty()) out << L"encoding=\"" << m_encoding << L"\" ";
    if (!m_standalone.empty()) out << L"standalone=\"" << m_standalone << L"\" ";
    out << L"?>";
    return true;
}

}  // namespace vyn::xml
