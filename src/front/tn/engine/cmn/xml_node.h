// The node tree of the wide-character XML library: nodes and their links, the element's ordered
// attribute list, navigation and editing, text escapes and the indenting printer.
//
// All text is std::wstring holding UTF-32 code points, stored exactly as delivered; names compare
// case-sensitively. A node owns its children and deletes them with itself; an element owns its
// attributes. Destructors do not unlink a node from its parent: unlink it first (remove() does both).
// Destruction, printing and document-order searches are iterative, so trees of any depth are safe.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vyn::xml {

class CXMLBase {
public:
    virtual ~CXMLBase() = default;
    // Writes this object as markup at the given indentation level; always true.
    virtual bool print(std::wostream& out, int level) const = 0;
    // Writes nothing; always true.
    virtual bool debug(std::wostream& out) const;
};

class CXMLNode : public CXMLBase {
public:
    enum ENodeType : int32_t {
        XML_DOCUMENT = 0,
        XML_ELEMENT = 1,
        XML_COMMENT = 2,
        XML_UNKNOWN = 3,
        XML_TEXT = 4,
        XML_DECLARATION = 5,
    };

    ~CXMLNode() override;
    CXMLNode(const CXMLNode&) = delete;
    CXMLNode& operator=(const CXMLNode&) = delete;

    virtual void setValue(const std::wstring& value);
    // True for an element whose name equals name.
    virtual bool isCertainElement(std::wstring name) const;

    // Fields.
    const std::wstring& value() const { return m_value; }
    ENodeType type() const { return m_type; }
    CXMLNode* parent() const { return m_parent; }
    CXMLNode* firstChild() const { return m_firstChild; }
    CXMLNode* lastChild() const { return m_lastChild; }
    CXMLNode* nextSibling() const { return m_nextSibling; }
    CXMLNode* prevSibling() const { return m_prevSibling; }
    bool hasChildren() const { return m_firstChild != nullptr; }

    // Queries: null when nothing matches. "name" compares the node's value exactly.
    CXMLNode* firstChild(const std::wstring& name) const;
    CXMLNode* firstChild(const std::wstring& name, ENodeType type) const;
    CXMLNode* firstChild(ENodeType type) const;
    CXMLNode* lastChild(const std::wstring& name) const;
    CXMLNode* nextSibling(const std::wstring& name) const;
    CXMLNode* nextSibling(const std::wstring& name, ENodeType type) const;
    CXMLNode* nextSibling(ENodeType type) const;
    CXMLNode* prevSibling(const std::wstring& name) const;
    CXMLNode* prevSibling(const std::wstring& name, ENodeType type) const;

    // Next node of the given type (and name, unless empty) in document order, never entering say-as
    // elements and never leaving root's subtree (root null: the whole tree). skipSelf starts after
    // this node; skipChildren also skips this node's children.
    CXMLNode* nextNode(ENodeType type, const std::wstring& name = std::wstring(), CXMLNode* root = nullptr,
                       bool skipSelf = true, bool skipChildren = false) const;
    // The last match of nextNode's enumeration of root's subtree that comes before this node.
    CXMLNode* prevNode(ENodeType type, const std::wstring& name, CXMLNode* root) const;

    // Edits. Nodes passed in must be unlinked; nothing is checked.
    CXMLNode* linkLastChild(CXMLNode* child);
    CXMLNode* linkFirstChild(CXMLNode* child);
    CXMLNode* insertBefore(CXMLNode* node);
    CXMLNode* insertAfter(CXMLNode* node);
    // node takes this node's place among its siblings; this node becomes node's only child.
    CXMLNode* insertAsParent(CXMLNode* node);
    // Cuts the sibling chain after this node and returns its first follower (the caller takes the
    // chain over; it still names the old parent), or null when there is none or no parent.
    CXMLNode* setAsLastChild();
    void unlink();
    static void remove(CXMLNode* node);
    void clearChildren();

protected:
    CXMLNode(ENodeType type, const std::wstring& value) : m_value(value), m_type(type) {}

    std::wstring m_value;
    ENodeType m_type;

private:
    CXMLNode* m_parent = nullptr;
    CXMLNode* m_firstChild = nullptr;
    CXMLNode* m_lastChild = nullptr;
    CXMLNode* m_nextSibling = nullptr;
    CXMLNode* m_prevSibling = nullptr;
};

class CXMLAttribute : public CXMLBase {
public:
    CXMLAttribute(const std::wstring& name, const std::wstring& value) : m_name(name), m_value(value) {}
    CXMLAttribute(const CXMLAttribute&) = delete;
    CXMLAttribute& operator=(const CXMLAttribute&) = delete;

    // name="value", or name='value' when the value holds a double quote; the value as stored.
    bool print(std::wostream& out, int level) const override;
    virtual void setValue(const std::wstring& value);

    const std::wstring& name() const { return m_name; }
    const std::wstring& value() const { return m_value; }

private:
    friend class CXMLAttribList;
    std::wstring m_name;
    std::wstring m_value;
    CXMLAttribute* m_next = nullptr;
    CXMLAttribute* m_prev = nullptr;
};

// Circular list of attributes around an embedded sentinel, in insertion order, names unique.
// The list does not delete its attributes; the element that holds it does.
class CXMLAttribList : public CXMLBase {
public:
    CXMLAttribList();
    CXMLAttribList(const CXMLAttribList&) = delete;
    CXMLAttribList& operator=(const CXMLAttribList&) = delete;

    // A space and the attribute, for each attribute in order.
    bool print(std::wostream& out, int level) const override;

    CXMLAttribute* find(const std::wstring& name) const;
    // False (nothing changes) when an attribute of that name exists; else appends attr.
    bool add(CXMLAttribute* attr);
    // False when attr is not in the list; else unlinks it without deleting it.
    bool remove(CXMLAttribute* attr);

    bool empty() const { return m_sentinel.m_next == &m_sentinel; }
    CXMLAttribute* first() const { return next(&m_sentinel); }
    // The attribute after attr, null after the last.
    CXMLAttribute* next(const CXMLAttribute* attr) const;

private:
    friend class CXMLElement;
    // Appends attr whose name the caller knows to be new.
    void append(CXMLAttribute* attr);

    CXMLAttribute m_sentinel;
};

class CXMLElement : public CXMLNode {
public:
    explicit CXMLElement(const std::wstring& name) : CXMLNode(XML_ELEMENT, name) {}
    ~CXMLElement() override;

    bool print(std::wostream& out, int level) const override;

    // Value of the named attribute, or a shared empty string when there is none.
    const std::wstring& getAttribute(const std::wstring& name) const;
    // Replaces an existing value in place, else appends; true.
    bool setAttribute(const std::wstring& name, const std::wstring& value);
    void removeAttribute(const std::wstring& name);

    const CXMLAttribList& attributes() const { return m_attributes; }

private:
    friend class CXMLDOMHandler;
    // Appends an attribute whose name the caller knows to be new.
    void appendNewAttribute(const std::wstring& name, const std::wstring& value);

    CXMLAttribList m_attributes;
};

class CXMLText : public CXMLNode {
public:
    explicit CXMLText(const std::wstring& text) : CXMLNode(XML_TEXT, text) {}

    bool print(std::wostream& out, int level) const override;
    void setValue(const std::wstring& value) override;

    // Empty or only white space (U+0020, U+0009 to U+000D).
    bool isBlank() const;
    // & -> &amp;, > -> &gt;, < -> &lt;, in place.
    static void encodeEscapes(std::wstring& text);
    // &lt; -> <, &gt; -> >, &amp; -> &, in this order, in place; nothing else is decoded.
    static void decodeEscapes(std::wstring& text);
};

class CXMLComment : public CXMLNode {
public:
    explicit CXMLComment(const std::wstring& text) : CXMLNode(XML_COMMENT, text) {}
    bool print(std::wostream& out, int level) const override;
};

// Any other construct in angle brackets (document type, processing instruction); the value is the
// content without the brackets.
class CXMLUnknown : public CXMLNode {
public:
    explicit CXMLUnknown(const std::wstring& text) : CXMLNode(XML_UNKNOWN, text) {}
    bool print(std::wostream& out, int level) const override;
};

class CXMLDeclaration : public CXMLNode {
public:
    CXMLDeclaration(const std::wstring& version, const std::wstring& encoding, const std::wstring& standalone)
        : CXMLNode(XML_DECLARATION, std::wstring()), m_version(version), m_encoding(encoding),
          m_standalone(standalone) {}

    bool print(std::wostream& out, int level) const override;

    const std::wstring& version() const { return m_version; }
    const std::wstring& encoding() const { return m_encoding; }
    const std::wstring& standalone() const { return m_standalone; }

private:
    std::wstring m_version;
    std::wstring m_encoding;
    std::wstring m_standalone;
};

// Four spaces per level.
void writeIndent(std::wostream& out, int level);

}  // namespace vyn::xml
