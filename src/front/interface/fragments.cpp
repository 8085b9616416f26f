// Fragment cutting by script, with opening marks and quotes kept with the text they open.
#include "front/interface/fragments.h"

#include <algorithm>

#include "front/tn/engine/cmn/ssml_document.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/text_segment.h"

namespace front {
namespace {

// An index past the table falls back to the last entry's position, and an empty table gives 0, so
// a text longer than its table still gets an offset.
int positionAt(const Alignment& alignment, size_t index) {
    if (index < alignment.size()) return alignment[index].second;
    return alignment.empty() ? 0 : alignment.back().second;
}

// Counts with char_len_at, the step that init_alignment_info uses to build the table, so the
// result can serve as an index into the alignment and the records.
size_t charCount(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); i += char_len_at(text, i)) ++n;
    return n;
}

// Only full-width forms count here. An ASCII letter or digit fails the test, and run() then
// appends it to the current buffer without changing the script.
bool isLetterOrDigit(unsigned c) { return is_fullwidth_letter(c) || is_fullwidth_digit(c); }

// Shared by both cutters; `records` is null for plain text, whose alignment stays untouched.
class Cutter {
public:
    // Plain text: the table is only read.
    Cutter(const std::string& text, std::vector<core_type::fragment>& fragments, const Alignment& alignment)
        : text_(text), fragments_(fragments), alignment_(alignment) {}
    // SSML text: discarded characters are marked in the table.
    Cutter(const std::string& text, std::vector<core_type::fragment>& fragments, const std::vector<SSMLInfo>& records,
           Alignment& alignment)
        : text_(text), fragments_(fragments), records_(&records), alignment_(alignment), writable_(&alignment) {}

    // Walks the text once, gathering characters in buffer_ and cutting when the script changes or
    // a sentence ends. mode_ is the script of the buffer being filled, so a cut has to pass the
    // old script to emit() before mode_ changes. For "你好，ＯＫ" the comma joins the Mandarin buffer,
    // "Ｏ" then emits "你好，" as Mandarin, and the last emit sends "ＯＫ" as English.
    void run() {
        const size_t size = text_.size();
        size_t i = 0;
        while (i < size) {
            const size_t len = char_len_at(text_, i);
            const unsigned c = code_point_at(text_, i);
            const std::string_view ch(text_.data() + i, len);
            if (is_cjk(c)) {
                // The buffer still holds only the English text before this character, so it goes
                // out first and the ideograph starts the next one.
                if (mode_ == 1) emit(true);
                buffer_ += ch;
                mode_ = 0;
            } else if (isLetterOrDigit(c)) {
                // When the text starts with a letter the buffer is still empty; emitting it adds
                // no fragment and moves no count.
                if (mode_ == 0) emit(false);
                buffer_ += ch;
                mode_ = 1;
            } else if (punc_type(c) == 1) {
                // A run of sentence ends is taken whole. In "好！？" both marks go out with "好"; cut
                // one by one, "？" would sit alone in a buffer, fail is_valid_sentence and be lost.
                buffer_ += ch;
                size_t j = i + len;
                while (j < size && punc_type(code_point_at(text_, j)) == 1) {
                    const size_t l = char_len_at(text_, j);
                    buffer_.append(text_, j, l);
                    j += l;
                }
                emit(mode_ == 1);
                // j already stands after the run, so the common step at the bottom of the loop
                // must be skipped.
                i = j;
                continue;
            } else if (c == 0xFF02) {
                // The same character opens and closes a quotation, so double_open_ alternates: a
                // closing mark stays with the text before it, an opening one may start a fragment.
                // This test and the one for 0xFF07 must come before the punc_type test, which
                // classes both characters as opening marks.
                if (double_open_) {
                    buffer_ += ch;
                    double_open_ = false;
                } else {
                    double_open_ = true;
                    openingMark(i + len, ch);
                }
            } else if (c == 0xFF07) {
                // Tested before the quote state, so the mark in "Ｉ＇ｍ" is kept in the word and does
                // not turn single_open_ over.
                if (apostrophe(i)) {
                    buffer_ += ch;
                } else if (single_open_) {
                    buffer_ += ch;
                    single_open_ = false;
                } else {
                    single_open_ = true;
                    openingMark(i + len, ch);
                }
            } else if (punc_type(c) == 2) {
                // These marks have closing forms of their own, so no open state is needed; the
                // closing forms have type 3 and fall through to the plain append below.
                openingMark(i + len, ch);
            } else {
                buffer_ += ch;
            }
            i += len;
        }
        // Sends out what follows the last cut. After a text that ends with a sentence mark the
        // buffer is empty and nothing is added.
        emit(mode_ == 1);
    }

    // Ends the current buffer. With records the work goes to add_fragment, which also copies the
    // records and marks discarded characters; without them the same cut is made here and the table
    // is only read.
    void emit(bool english) {
        if (records_ != nullptr) {
            add_fragment(buffer_, english, emitted_, *records_, fragments_, *writable_);
            return;
        }
        // A buffer with nothing to say makes no fragment, yet its characters are counted below. In
        // "，。好" the buffer "，。" is dropped and moves emitted_ to 2, so "好" takes its offset from
        // entry 2.
        if (!buffer_.empty() && is_valid_sentence(buffer_)) {
            core_type::fragment f;
            f.text = buffer_;
            f.is_english = english ? 1 : 0;
            f.offset = positionAt(alignment_, static_cast<size_t>(emitted_));
            fragments_.push_back(std::move(f));
        }
        emitted_ += static_cast<int>(charCount(buffer_));
        buffer_.clear();
    }

private:
    // A full-width apostrophe between two full-width letters belongs to the word.
    bool apostrophe(size_t i) const {
        // Full-width letters and this apostrophe take three bytes each in UTF-8, so the neighbours
        // start at i - 3 and i + 3. At either end of the text one neighbour is absent and the mark
        // counts as a quote.
        if (i < 3 || i + 3 >= text_.size()) return false;
        return is_fullwidth_letter(code_point_at(text_, i - 3)) && is_fullwidth_letter(code_point_at(text_, i + 3));
    }

    // An opening mark goes with the text it opens: it starts a new fragment when the next readable
    // character belongs to the other script.
    void openingMark(size_t after, std::string_view mark) {
        // Looks past blanks, punctuation and further marks to the first character of either
        // script. In "你好（ＯＫ）" that is "Ｏ", so "你好" is emitted as Mandarin and "（" starts the
        // English buffer.
        for (size_t j = after; j < text_.size(); j += char_len_at(text_, j)) {
            const unsigned c = code_point_at(text_, j);
            if (!is_cjk(c) && !isLetterOrDigit(c)) continue;
            const bool same = is_cjk(c) ? mode_ == 0 : mode_ == 1;
            // Text of the same script needs no cut; the mark is then appended to the current
            // buffer, as it also is when no script character follows at all.
            if (same) break;
            emit(mode_ == 1);
            // The script is switched here and not left to run(); otherwise the next script
            // character would see a change, emit again and cut the mark off from the text it
            // opens.
            mode_ = 1 - mode_;
            // The mark is a view into text_, not into buffer_, so it is still valid after emit()
            // has emptied the buffer.
            buffer_ = std::string(mark);
            return;
        }
        buffer_ += mark;
    }

    // The text, the fragment list, the table and the records are held by reference and must
    // outlive the cutter, which both callers use as a temporary.
    const std::string& text_;
    std::vector<core_type::fragment>& fragments_;
    const std::vector<SSMLInfo>* records_ = nullptr;
    const Alignment& alignment_;
    // Set together with records_ and null without it, so emit() may follow it whenever records_ is
    // not null.
    Alignment* writable_ = nullptr;
    std::string buffer_;
    // 0 while the buffer is Mandarin, 1 while it is English. The text starts as Mandarin, so
    // leading punctuation before a letter is a buffer of its own unless it is an opening mark.
    int mode_ = 0;
    // Characters, not bytes, in the buffers ended so far, discarded ones included: the index of
    // the buffer's first character in the alignment and the records.
    int emitted_ = 0;
    bool double_open_ = false;
    bool single_open_ = false;
};

// The parser accepts text outside any element; a document is one root element with nothing but
// blanks, comments and declarations beside it.
bool wellFormed(const vyn::xml::CSSMLDocument& document) {
    // Looks only at the top-level nodes. Two roots such as "<a/><b/>" give a count of 2 and fail,
    // as does a text with no element at all.
    int elements = 0;
    for (const vyn::xml::CXMLNode* n = document.firstChild(); n != nullptr; n = n->nextSibling()) {
        switch (n->type()) {
            case vyn::xml::CXMLNode::XML_ELEMENT:
                ++elements;
                break;
            case vyn::xml::CXMLNode::XML_TEXT:
                for (wchar_t c : n->value()) {
                    // Line breaks and indentation around the root are accepted; any other
                    // character makes this plain text with tags in it.
                    if (!(c == L' ' || c == L'\t' || c == L'\n' || c == L'\r')) return false;
                }
                break;
            case vyn::xml::CXMLNode::XML_UNKNOWN:
                return false;
            default:
                break;
        }
    }
    return elements == 1;
}

// Makes the whole text one English fragment, with no cut at sentence ends or script changes. A
// text with nothing to say yields no fragment, and the table is left as it is.
void wholeTextEnglish(const std::string& text, std::vector<core_type::fragment>& fragments,
                      const std::vector<SSMLInfo>* records, const Alignment& alignment) {
    if (text.empty() || !is_valid_sentence(text)) return;
    core_type::fragment f;
    f.text = text;
    f.is_english = 1;
    f.offset = positionAt(alignment, 0);
    if (records != nullptr) {
        // Takes at most one record per character, and no more than there are, so a short record
        // list shortens f.ssml and the copy stays in range.
        const size_t n = std::min(charCount(text), records->size());
        f.ssml.assign(records->begin(), records->begin() + static_cast<long>(n));
    }
    fragments.push_back(std::move(f));
}

}  // namespace

// Closing marks have type 3, so they stay with the text before them. 0xFF02 and 0xFF07 are listed
// as opening marks although they also close; the cutter decides those two by its own state before
// asking here.
int punc_type(unsigned c) {
    switch (c) {
        case 0x3002: case 0xFF01: case 0xFF1B: case 0xFF1F: case 0x2026:
            return 1;
        case 0xFF1C: case 0xFF3B: case 0xFF5B: case 0x3010: case 0x300A:
        case 0x2018: case 0x201C: case 0xFF02: case 0xFF07: case 0xFF08:
            return 2;
        default:
            return 3;
    }
}

bool add_fragment(std::string& buffer, bool english, int& emitted, const std::vector<SSMLInfo>& records,
                  std::vector<core_type::fragment>& fragments, Alignment& alignment) {
    const size_t n = charCount(buffer);
    // A negative count is read as 0 before the conversion, which would otherwise turn it into a
    // huge index.
    const size_t e = static_cast<size_t>(std::max(emitted, 0));
    if (!buffer.empty() && is_valid_sentence(buffer)) {
        core_type::fragment f;
        f.text = buffer;
        f.is_english = english ? 1 : 0;
        f.offset = positionAt(alignment, e);
        // With e = 5, n = 4 and 7 records the range is 5 to 7, two records for four characters. If
        // e lies beyond the records, both ends equal the size and the fragment gets none.
        const size_t from = std::min(e, records.size());
        const size_t to = std::min(e + n, records.size());
        f.ssml.assign(records.begin() + static_cast<long>(from), records.begin() + static_cast<long>(to));
        fragments.push_back(std::move(f));
    } else {
        // The entries stay in the table under the discarded mark, so the indexes of later
        // characters do not shift. For an empty buffer n is 0 and nothing is written.
        for (size_t k = e; k < e + n && k < alignment.size(); ++k) alignment[k].second = kDiscardedPosition;
    }
    // Advances for discarded buffers too; otherwise every later fragment would take the offset and
    // records of earlier characters.
    emitted += static_cast<int>(n);
    buffer.clear();
    return true;
}

void get_fragments(const std::string& text, std::vector<core_type::fragment>& fragments, char lang, int flag,
                   const Alignment& alignment) {
    fragments.clear();
    if (lang == 'e' || flag == 0) {
        wholeTextEnglish(text, fragments, nullptr, alignment);
        return;
    }
    Cutter(text, fragments, alignment).run();
}

// The table is written only when the cutter discards a buffer; the whole-text English path just
// reads it.
void get_fragments_ssml(const std::string& text, std::vector<core_type::fragment>& fragments,
                        const std::vector<SSMLInfo>& records, char lang, int flag, Alignment& alignment) {
    fragments.clear();
    if (lang == 'e' || flag == 0) {
        wholeTextEnglish(text, fragments, &records, alignment);
        return;
    }
    Cutter(text, fragments, records, alignment).run();
}

// The flag is raised but never cleared here, and it can be raised although the result is false,
// since the traversal runs even when the parse or the root check failed. A caller that goes on to
// read the text another way has to decide the flag anew.
bool check_ssml_format(const std::string& text, int& flag) {
    const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
    vyn::xml::CSSMLDocument document;
    const bool parsed = document.parse(wide.c_str()) && wellFormed(document);
    vyn::tts::Putonghua::CTextSegment segment;
    // A traversal that refuses the content fails the check even for a well-formed document;
    // is_ssml_document tells that case from text that is no document.
    if (segment.process(&document) != 0) return false;
    for (const auto& r : segment.charInfos) {
        if (r.sayas.begin || r.prosody.begin || r.actionBegin) {
            flag = 1;
            break;
        }
    }
    return parsed;
}

bool is_ssml_document(const std::string& text) {
    const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
    vyn::xml::CSSMLDocument document;
    return document.parse(wide.c_str()) && wellFormed(document);
}

void delete_xml_new(const std::string& ssml, std::string& out) {
    const std::wstring wide = vyn::str::mbstowcs(ssml, vyn::str::eUTF8);
    vyn::xml::CSSMLDocument document;
    // Asks only for a parse, not for a single root element as is_ssml_document does.
    if (!document.parse(wide.c_str())) {
        out = ssml;
        return;
    }
    std::wstring text;
    vyn::xml::CSSMLTraversal().print_textelement(&document, text);
    out = vyn::str::wcstombs(text, vyn::str::eUTF8);
}

int exist_er(const std::string& text) {
    int n = 0;
    // "儿" takes three bytes in UTF-8, so the search resumes right after each match.
    for (size_t pos = text.find("儿"); pos != std::string::npos; pos = text.find("儿", pos + 3)) ++n;
    return n;
}

}  // namespace front
