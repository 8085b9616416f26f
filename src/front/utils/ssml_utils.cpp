/*
 * Turns per-character records back into inline markup, checks that text and records have equal
 * length, and joins the records of fragments. The narrow-string forms convert from UTF-8 and hand
 * over to the wide ones, because records are counted per wide character, not per byte. The
 * printing forms run the same rebuild from record 0 and log its result.
 */
#include "front/utils/ssml_utils.h"

#include "common/log.h"
#include "front/tn/engine/cmn/str_encoding.h"

using vyn::tts::Putonghua::SSMLInfo;

namespace {

void attribute(std::wstring& out, const wchar_t* name, const std::wstring& value) {
    if (value.empty()) return;
    out += L' ';
    out += name;
    out += L"=\"";
    out += value;
    out += L'"';
}

// An element runs on into the next record unless that record is not active in it or begins a new one.
bool closes(bool last, uint8_t nextActive, uint8_t nextBegin) { return last || !nextActive || nextBegin; }

}  // namespace

bool check_length(const std::vector<SSMLInfo>& records, const std::wstring& text) {
    if (text.size() == records.size()) return true;
    TTS_LOG("length of syls_string:%d is not equal to length of syls_ssml_info.\n", static_cast<int>(text.size()));
    return false;
}

bool check_length(const std::vector<SSMLInfo>& records, const std::string& text) {
    return check_length(records, vyn::str::mbstowcs(text, vyn::str::eUTF8));
}

bool concat_ssml_info(const std::vector<SSMLInfo>& records, int& pos, const std::wstring& text, std::wstring& out) {
    // The two tests on pos come first so that the subtraction cannot wrap. With 5 records and pos
    // 3, a text of 2 characters passes and one of 3 is refused; pos 5 passes only with an empty
    // text.
    if (pos < 0 || static_cast<size_t>(pos) > records.size() || text.size() > records.size() - static_cast<size_t>(pos))
        return false;
    const size_t start = static_cast<size_t>(pos);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const SSMLInfo& r = records[start + i];
        const bool first = i == 0;
        const bool last = i + 1 == n;
        // A text that starts inside an element has no begin flag on its first character, so there
        // the active flag opens the element. Tags open from outermost to innermost.
        if (r.sBegin || (first && r.sActive)) out += L"<s>";
        if (r.prosody.begin || (first && r.prosody.active)) {
            out += L"<prosody";
            attribute(out, L"rate", r.prosody.rate);
            attribute(out, L"volume", r.prosody.volume);
            attribute(out, L"pitch", r.prosody.pitch);
            out += L'>';
        }
        if (r.wBegin || (first && r.wActive)) {
            out += L"<w";
            if (!r.wRole.empty()) out += L" role =\"" + r.wRole + L"\"";
            out += L'>';
        }
        if (r.phoneme.begin || (first && r.phoneme.active)) {
            out += L"<phoneme";
            attribute(out, L"py", r.phoneme.py);
            attribute(out, L"ph", r.phoneme.ph);
            out += L'>';
        }

        out += text[i];

        // The break goes out before the closing tags, so it stays inside the elements that end on
        // this character.
        if (!r.brk.strength.empty() && !r.brk.time.empty())
            out += L"<break strength =\"" + r.brk.strength + L"\" time =\"" + r.brk.time + L"\"/>";
        else if (!r.brk.strength.empty())
            out += L"<break strength =\"" + r.brk.strength + L"\"/>";
        else if (!r.brk.time.empty())
            out += L"<break time =\"" + r.brk.time + L"\"/>";

        static const SSMLInfo kNone;
        const SSMLInfo& next = last ? kNone : records[start + i + 1];
        // Closing in reverse of the opening order keeps elements that end together nested. With w
        // active on both characters of a text, begin flags on both give two w elements, a flag on
        // the first alone gives one.
        if (r.phoneme.active && closes(last, next.phoneme.active, next.phoneme.begin)) out += L"</phoneme>";
        if (r.wActive && closes(last, next.wActive, next.wBegin)) out += L"</w>";
        if (r.prosody.active && closes(last, next.prosody.active, next.prosody.begin)) out += L"</prosody>";
        if (r.sActive && closes(last, next.sActive, next.sBegin)) out += L"</s>";
    }
    pos += static_cast<int>(n);
    return true;
}

bool concat_ssml_info(const std::vector<SSMLInfo>& records, int& pos, const std::string& text, std::string& out) {
    std::wstring wide;
    const bool ok = concat_ssml_info(records, pos, vyn::str::mbstowcs(text, vyn::str::eUTF8), wide);
    if (ok) out = vyn::str::wcstombs(wide, vyn::str::eUTF8);
    return ok;
}

bool print_concat_ssml_info(const std::vector<SSMLInfo>& records, const std::wstring& text) {
    int pos = 0;
    std::wstring markup;
    const bool ok = concat_ssml_info(records, pos, text, markup);
    // A refused rebuild leaves markup empty, and the line is logged all the same.
    TTS_LOG("concat_ssml_info:%s\n", vyn::str::wcstombs(markup, vyn::str::eUTF8).c_str());
    return ok;
}

bool print_concat_ssml_info(const std::vector<SSMLInfo>& records, const std::string& text) {
    return print_concat_ssml_info(records, vyn::str::mbstowcs(text, vyn::str::eUTF8));
}

bool integrate_ssml(const std::vector<core_type::fragment>& fragments, std::vector<SSMLInfo>& records) {
    for (const core_type::fragment& f : fragments) records.insert(records.end(), f.ssml.begin(), f.ssml.end());
    return true;
}
