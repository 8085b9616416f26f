// Chinese number reading: with place units, and digit by digit.
#include <string>

#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/str.h"

namespace vyn::tts::Putonghua {

const wchar_t* const CDoNormalization::DIGIT_NUMS[13] = {L"零", L"一", L"二", L"三", L"四", L"五", L"六",
                                                          L"七", L"八", L"九", L"点", L"幺", L"两"};
// Indexed by place - 1, where place 1 is the units: index 4 is 万 and index 8 is 亿. Twelve entries
// limit reading with units to twelve digits.
const wchar_t* const CDoNormalization::DIGIT_UNITS[12] = {L"",   L"十", L"百", L"千", L"万", L"十",
                                                           L"百", L"千", L"亿", L"十", L"百", L"千"};

namespace {

constexpr wchar_t kZero = 0xFF10;
constexpr wchar_t kNine = 0xFF19;
constexpr wchar_t kPoint = 0xFF0E;

bool isDigit(wchar_t c) { return c >= kZero && c <= kNine; }
int digitOf(wchar_t c) { return static_cast<int>(c - kZero); }

// Whether a 2 at place p (1 = units) reads 两.
bool twoReadsLiang(int place, int flags, bool nothingRead) {
    // With flag 2 alone, 2002 reads 两千零二: place 4 takes the default case, while place 1 reads 两
    // only when nothing has been read before it.
    const bool bit1 = (flags & 1) != 0;
    const bool bit2 = (flags & 2) != 0;
    switch (place) {
        case 1:
        case 9: return bit2 && nothingRead;
        case 2:
        case 6: return false;
        case 5: return bit1 || (bit2 && nothingRead);
        case 10: return bit1;
        default: return bit1 || bit2;
    }
}

}  // namespace

// Flag 1 reads 1 as 幺 and flag 2 reads 2 as 两, so these bits do not mean the same here as in
// numberToDecimal. A null pointer gives an empty reading.
std::wstring CDoNormalization::numberToTelegram(const Rules&, const wchar_t* digits, int flags) {
    std::wstring out;
    if (digits == nullptr) return out;
    for (const wchar_t* p = digits; *p != 0; ++p) {
        if (isDigit(*p)) {
            const int d = digitOf(*p);
            if (d == 1 && (flags & 1)) out += DIGIT_NUMS[11];
            else if (d == 2 && (flags & 2)) out += DIGIT_NUMS[12];
            else out += DIGIT_NUMS[d];
        } else if (*p == kPoint) {
            out += DIGIT_NUMS[10];
        }
        // Anything else has no reading.
    }
    return out;
}

std::wstring CDoNormalization::numberToDecimal(const Rules& rules, const wchar_t* digits, int flags) {
    const std::wstring all = digits != nullptr ? std::wstring(digits) : std::wstring();
    const size_t point = all.find(kPoint);
    const size_t intLength = point == std::wstring::npos ? all.size() : point;

    // Built before the integer, because the choice between 二 and 两 depends on it: with flag 2, a
    // lone 2 reads 两 but 2.5 reads 二点五.
    std::wstring fractional;
    if (point != std::wstring::npos) {
        std::wstring fraction = all.substr(point + 1);
        // Flag 4 drops trailing zeros, and the point too when no digit is left: 1.50 reads 一点五 and
        // 1.00 reads 一.
        if (flags & 4) {
            while (!fraction.empty() && fraction.back() == kZero) fraction.pop_back();
            if (!fraction.empty()) fractional = DIGIT_NUMS[10] + numberToTelegram(rules, fraction.c_str(), 0);
        } else {
            fractional = DIGIT_NUMS[10] + numberToTelegram(rules, fraction.c_str(), 0);
        }
    }

    size_t first = 0;
    while (first < intLength && all[first] == kZero) ++first;
    // The integer digits after the leading zeros; characters that are no digits are not read.
    std::wstring integer;
    for (size_t i = first; i < intLength; ++i)
        if (isDigit(all[i])) integer += all[i];
    if (integer.empty()) return DIGIT_NUMS[0] + fractional;
    // A thirteenth digit would index past DIGIT_UNITS. The text from first on still contains the
    // point and the fraction, so adding fractional here would read them twice.
    if (integer.size() >= 13) return numberToTelegram(rules, all.c_str() + first, 0);

    std::wstring out;
    if (first > 0 && (flags & 8)) out += DIGIT_NUMS[0];
    // True while the current group of four has a digit read but its closing 万 or 亿 is still owed.
    bool unitPending = false;
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        const int place = n - i;
        const bool groupEnd = place == 1 || place == 5 || place == 9;
        const int d = digitOf(integer[i]);
        if (d != 0) {
            // A leading 1 before 十 is silent: 12 reads 十二, or 一十二 with flag 16. In 112 out is no
            // longer empty, so the 一 stays.
            if (d == 1 && (place == 2 || place == 6 || place == 10) && out.empty()) {
                if (flags & 16) out += DIGIT_NUMS[1];
            } else if (d == 2) {
                const bool nothingRead = out.empty() && fractional.empty();
                out += twoReadsLiang(place, flags, nothingRead) ? DIGIT_NUMS[12] : DIGIT_NUMS[2];
            } else {
                out += DIGIT_NUMS[d];
            }
            out += DIGIT_UNITS[place - 1];
            unitPending = !groupEnd;
        } else if (groupEnd) {
            // 100000 gets its 万 here and reads 十万. In 100000000 nothing is pending at place 5, so
            // 一亿 gains no 万.
            if (unitPending) out += DIGIT_UNITS[place - 1];
            unitPending = false;
        } else if (i + 1 < n && digitOf(integer[i + 1]) != 0) {
            // Reached only by the last zero before a nonzero digit, so a run of zeros gives at
            // most one 零: 10500 reads 一万零五百.
            out += DIGIT_NUMS[0];
        }
    }
    return out + fractional;
}

// Strips blanks and separators and maps the point to its full-width form, since numberToDecimal
// recognises only full-width digits and point. With flags 0, a full-width －1,234.5 becomes 负
// followed by 一千二百三十四点五.
std::wstring CDoNormalization::readAlgorism(const Rules& rules, const std::wstring& text, int flags) {
    std::wstring s = text;
    vyn::str::replace(s, L" ", L"");
    vyn::str::replace(s, L"\t", L"");
    vyn::str::replace(s, L"\u3000", L"");
    vyn::str::replace(s, L",", L"");
    vyn::str::replace(s, L"\uFF0C", L"");
    vyn::str::replace(s, L".", L"\uFF0E");
    vyn::str::replace(s, L"\u00B7", L"\uFF0E");
    vyn::str::replace(s, L"\uFF0F", L"");
    std::wstring sign;
    if (!s.empty()) {
        if (s[0] == L'\uFF0B') sign = L"正";
        else if (s[0] == L'\uFF0D') sign = L"负";
        else if (s[0] == L'\u00B1') sign = L"正负";
    }
    const wchar_t* digits = s.c_str() + (sign.empty() ? 0 : 1);
    return sign + numberToDecimal(rules, digits, flags);
}

}  // namespace vyn::tts::Putonghua
