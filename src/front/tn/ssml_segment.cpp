// SSML segmentation: the document walk, element records and per-character records, and the pieces
// of say-as and plain text.
//
// The records of open elements and the markers of text nodes live on tagStack. When the walk leaves
// an element, the stack returns to what it was when the element was entered, so an element's
// settings reach exactly the text inside it.
#include <utility>

#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/t2s_model.h"
#include "front/tn/text_segment.h"

namespace vyn::tts::Putonghua {

namespace {

using vyn::xml::CXMLElement;
using vyn::xml::CXMLNode;

// Lays r over m: a non-empty text in r replaces the one in m, an empty one leaves it. Applied from
// the bottom of tagStack upwards, this lets the innermost element that sets an attribute win.
void mergeInto(SSMLInfo& m, const SSMLInfo& r) {
    if (!r.sayas.format.empty()) m.sayas.format = r.sayas.format;
    if (!r.sayas.interpret.empty()) m.sayas.interpret = r.sayas.interpret;
    if (!r.brk.strength.empty()) m.brk.strength = r.brk.strength;
    if (!r.brk.time.empty()) m.brk.time = r.brk.time;
    // The active mark follows the values, not the record's own mark, so a prosody element without
    // attributes does not make its characters active.
    auto prosody = [&m](std::wstring& to, const std::wstring& from) {
        if (from.empty()) return;
        to = from;
        m.prosody.active = 1;
    };
    prosody(m.prosody.pitch, r.prosody.pitch);
    prosody(m.prosody.volume, r.prosody.volume);
    prosody(m.prosody.rate, r.prosody.rate);
    auto phoneme = [&m](std::wstring& to, const std::wstring& from) {
        if (from.empty()) return;
        to = from;
        m.phoneme.active = 1;
    };
    phoneme(m.phoneme.ph, r.phoneme.ph);
    phoneme(m.phoneme.py, r.phoneme.py);
    if (!r.wRole.empty()) {
        m.wRole = r.wRole;
        m.wActive = r.wActive;
    } else if (r.wActive) {
        m.wActive = 1;
    }
    if (r.sActive) m.sActive = 1;
    if (!r.actionType.empty()) {
        m.actionType = r.actionType;
        m.actionActive = 1;
    }
    // A text marker overwrites the six begin marks with its own zeros, which cancels the
    // beginnings of the elements below it on the stack. Elements pushed after the marker can still
    // set theirs.
    if (r.textRun) {
        m.sBegin = r.sBegin;
        m.wBegin = r.wBegin;
        m.prosody.begin = r.prosody.begin;
        m.phoneme.begin = r.phoneme.begin;
        m.sayas.begin = r.sayas.begin;
        m.actionBegin = r.actionBegin;
    } else if (r.sBegin) {
        // One branch is enough, because processNode gives each element record a single begin mark.
        m.sBegin = 1;
    } else if (r.wBegin) {
        m.wBegin = 1;
    } else if (r.sayas.begin) {
        m.sayas.begin = 1;
    } else if (r.prosody.begin) {
        m.prosody.begin = 1;
    } else if (r.phoneme.begin) {
        m.phoneme.begin = 1;
    } else if (r.actionBegin) {
        m.actionBegin = 1;
    }
}

void clearBegins(SSMLInfo& m) {
    m.sBegin = m.wBegin = m.prosody.begin = m.phoneme.begin = m.sayas.begin = m.actionBegin = 0;
}

bool isSayAs(const CXMLNode* node) {
    return node->type() == CXMLNode::XML_ELEMENT && node->value() == L"say-as";
}

}  // namespace

// Walks without recursion. Going down pushes a stack size on entered and climbing to a parent pops
// it, so its entries match the nodes whose children are being visited. A nonzero result from
// processNode or postProcessNode ends the walk at once and is returned.
int CTextSegment::traverse(vyn::xml::CSSMLDocument* document) {
    if (document == nullptr || document->firstChild() == nullptr) return 0;
    // Depth-first walk over the links; for every element entered, the stack size to return to.
    std::vector<size_t> entered;
    CXMLNode* node = document->firstChild();
    for (;;) {
        // Taken before processNode pushes the element's own record, so that returning to this size
        // removes that record too.
        const size_t before = tagStack.size();
        bool skip = false;
        if (const int result = processNode(node, skip)) return result;
        if (node->firstChild() != nullptr && !skip) {
            entered.push_back(before);
            node = node->firstChild();
            continue;
        }
        // A text node must not be unwound here: its marker has to stay until the enclosing element
        // is left, or the next text in that element would count as a beginning again.
        if (node->type() == CXMLNode::XML_ELEMENT) leaveElement(node, before);
        if (const int post = postProcessNode(node)) return post;
        while (node->nextSibling() == nullptr) {
            node = node->parent();
            if (node == nullptr) return 0;
            // The document was never entered and has no saved size, so the walk ends here without
            // a call to leaveElement.
            if (node == document || entered.empty()) return postProcessNode(node);
            leaveElement(node, entered.back());
            entered.pop_back();
            if (const int post = postProcessNode(node)) return post;
        }
        node = node->nextSibling();
    }
}

void CTextSegment::leaveElement(CXMLNode* node, size_t stackSize) {
    if (tagStack.size() > stackSize) tagStack.resize(stackSize);
    // A say-as that held no text of its own types nothing after it.
    if (isSayAs(node) && current.text.empty() && !current.type.empty()) current.type.clear();
}

int CTextSegment::processNode(CXMLNode* node, bool&) {
    if (node == nullptr) return 0;
    if (node->type() == CXMLNode::XML_ELEMENT) {
        const auto* element = static_cast<const CXMLElement*>(node);
        const std::wstring& name = element->value();
        SSMLInfo record;
        if (name == L"say-as") {
            const std::wstring& interpret = element->getAttribute(L"interpret-as");
            const std::wstring& format = element->getAttribute(L"format");
            if (!interpret.empty()) record.sayas.interpret = L"sayas" + interpret;
            if (!format.empty()) record.sayas.format = L"sayas" + format;
            record.sayas.begin = record.sayas.active = 1;
            tagStack.push_back(std::move(record));
            // Plain text gathered so far becomes a piece of its own before the type is set;
            // otherwise it would take the type of the say-as.
            if (!current.text.empty()) {
                pieces.push_back(current);
                current.text.clear();
            }
            // The type joins both attributes: interpret-as "date" with format "ymd" gives
            // "sayasdateymd". Without interpret-as the text inside is handled as plain text.
            if (!interpret.empty()) current.type = L"sayas" + interpret + format;
        } else if (name == L"prosody") {
            record.prosody.volume = element->getAttribute(L"volume");
            record.prosody.pitch = element->getAttribute(L"pitch");
            record.prosody.rate = element->getAttribute(L"rate");
            record.prosody.begin = record.prosody.active = 1;
            tagStack.push_back(std::move(record));
        } else if (name == L"break") {
            const std::wstring& time = element->getAttribute(L"time");
            const std::wstring& strength = element->getAttribute(L"strength");
            // A break holds no text, so nothing is pushed on the stack. It is recorded on the
            // character before it, or in leadingInfo when no character has been read yet.
            SSMLInfo& target = charInfos.empty() ? leadingInfo : charInfos.back();
            target.brk.time = time.empty() ? std::wstring(L"medium") : time;
            if (!strength.empty()) target.brk.strength = strength;
            else if (time.empty()) target.brk.strength = L"medium";
        } else if (name == L"w") {
            record.wBegin = record.wActive = 1;
            tagStack.push_back(std::move(record));
        } else if (name == L"s") {
            record.sBegin = record.sActive = 1;
            tagStack.push_back(std::move(record));
        } else if (name == L"phoneme") {
            record.phoneme.py = element->getAttribute(L"py");
            record.phoneme.ph = element->getAttribute(L"ph");
            record.phoneme.begin = record.phoneme.active = 1;
            tagStack.push_back(std::move(record));
        } else if (name == L"action") {
            record.actionType = element->getAttribute(L"type");
            record.actionBegin = record.actionActive = 1;
            tagStack.push_back(std::move(record));
        }
        return 0;
    }
    if (node->type() != CXMLNode::XML_TEXT) return 0;

    const std::wstring& text = node->value();
    std::wstring converted = text;
    if (converter != nullptr)
        converted = vyn::str::mbstowcs(converter->t2s(vyn::str::wcstombs(text, vyn::str::eUTF8)), vyn::str::eUTF8);
    // Looks at the innermost record only, so it covers text directly inside a phoneme element that
    // no earlier text marker hides. That text must be one character, and its converted form must
    // lie in U+4E00 to U+9FA5. The check comes before anything is stored, so a refused text leaves
    // no piece and no character record.
    if (!tagStack.empty() && tagStack.back().phoneme.active) {
        if (text.size() != 1 || converted.empty() || converted[0] < 0x4E00 || converted[0] > 0x9FA5) return -1;
    }
    // Untyped text from neighbouring nodes is joined, so elements such as prosody or w do not
    // split a sentence into pieces.
    if (current.type.empty()) {
        current.text += converted;
    } else {
        current.text = converted;
        pieces.push_back(std::move(current));
        // The reset also uses up the type, so later text starts out untyped.
        current = CTextPiece();
    }
    SSMLInfo merged;
    for (const SSMLInfo& record : tagStack) mergeInto(merged, record);
    charInfos.reserve(charInfos.size() + converted.size());
    // One record per converted character, in reading order, which keeps charInfos aligned with the
    // text collected in the pieces. Only the first character of the node carries the begin marks.
    for (size_t i = 0; i < converted.size(); ++i) {
        charInfos.push_back(merged);
        if (i == 0) clearBegins(merged);
    }
    // Take an s element holding ab, then a w element with c, then d. The character a gets sBegin
    // and c gets wBegin, while d gets neither, because the marker left by ab cancels sBegin.
    SSMLInfo marker;
    marker.textRun = 1;
    tagStack.push_back(std::move(marker));
    return 0;
}

int CTextSegment::process(vyn::xml::CSSMLDocument* document, std::vector<CTextPiece>& out,
                          const NNormalization::CNormalizationRules& rules,
                          const NSymbol::CSymbolDetectRules& symbolRules) {
    const int result = traverse(document);
    // Text after the last say-as is still in current. It is flushed even when the walk failed, but
    // in that case out receives nothing.
    if (!current.text.empty()) {
        pieces.push_back(current);
        current.text.clear();
    }
    if (result != 0) return result;
    std::vector<CTextPiece> cut;
    for (size_t i = 0; i < pieces.size(); ++i) {
        CTextPiece& piece = pieces[i];
        if (!piece.type.empty()) {
            // judgeFormat is given the whole list and a position, so it can run only after the
            // walk has completed the list.
            if (piece.format.empty())
                piece.format = CDoNormalization::judgeFormat(rules, pieces, static_cast<int>(i));
            // Copied, not moved, because pieces is passed to judgeFormat again for later
            // positions.
            out.push_back(piece);
        } else {
            segmentText(piece.text, cut, rules, symbolRules);
            for (CTextPiece& p : cut) out.push_back(std::move(p));
        }
    }
    return 0;
}

// Runs the walk alone: charInfos and pieces are filled, but nothing is segmented, and trailing
// plain text stays in current.
int CTextSegment::process(vyn::xml::CSSMLDocument* document) { return traverse(document); }

}  // namespace vyn::tts::Putonghua
