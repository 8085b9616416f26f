// The reading engine: format choice, section matching, group collection and template expansion.
#include "front/tn/do_normalization.h"

#include <algorithm>
#include <climits>

#include "front/tn/engine/cmn/regexp.h"

namespace vyn::tts::Putonghua {

using NNormalization::TNormalizationRule;
using NNormalization::TNormalizationRuleWithName;

namespace {

// A format reference reads a group with the pieces around the current one as context. Conditions
// look only a few pieces away, so the context handed on is the current piece's neighbourhood rather
// than a copy of a sentence of any length.
constexpr int kContextPieces = 128;

// The first decisive rule of a list: a true condition gives its result, a false one its alternative
// when it has one; empty when no rule decides.
std::wstring firstDecisive(const std::vector<TNormalizationRule>& rules, const std::vector<CTextPiece>& pieces,
                           int index) {
    for (const TNormalizationRule& rule : rules) {
        // A true condition decides even when its result is empty. A rule with neither a true
        // condition nor an alternative passes the choice on to the next rule.
        if (rule.condition && rule.condition->evaluate(pieces, index, 0)) return rule.result;
        if (!rule.alternative.empty()) return rule.alternative;
    }
    return std::wstring();
}

const vyn::RegExp::regexp& referencePattern() {
    // Compiled once, on first use. It has three groups, so a full match reports four substrings;
    // "{1,readOneByOne,0}" gives group 1, function readOneByOne and parameter 0.
    static const vyn::RegExp::regexp pattern(L"{([0-9]+),([^,}]+),([0-9]+)}");
    return pattern;
}

// A reference's group number, or -1 when it does not fit an int.
int groupNumber(const std::wstring& digits) {
    long long value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') continue;
        value = value * 10 + (c - L'0');
        // Checking after each digit stops the loop long before the long long could overflow.
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(value);
}

bool isFullWidthDigit(wchar_t c) { return c >= 0xFF10 && c <= 0xFF19; }

}  // namespace

void CDoNormalization::transform(const Rules& rules, std::vector<CTextPiece>& pieces, int index, bool toFullWidth) {
    if (index < 0 || index >= static_cast<int>(pieces.size())) return;
    CTextPiece& piece = pieces[index];
    if (piece.type == L"punctuation" && piece.mode != L"readout") return;
    // A format that is already set wins; the rules are asked only when there is none.
    if (piece.format.empty()) piece.format = judgeFormat(rules, pieces, index);
    const std::wstring text = piece.text;
    // Starting from the text itself means a piece whose format has no rules is read as written.
    std::wstring reading = text;
    transformFormatAt(rules, pieces, index, pieces[index].format, text, reading, 0);
    pieces[index].reading = std::move(reading);
    // Widening comes last, so the format's patterns saw the text in its original form.
    if (toFullWidth) pieces[index].text = transformToFullWidth(pieces[index].text);
}

std::wstring CDoNormalization::judgeFormat(const Rules& rules, const std::vector<CTextPiece>& pieces, int index) {
    if (index < 0 || index >= static_cast<int>(pieces.size())) return std::wstring();
    const auto it = rules.interpretRules.find(pieces[index].type);
    if (it == rules.interpretRules.end()) return std::wstring();
    return firstDecisive(it->second, pieces, index);
}

bool CDoNormalization::transformFormat(const Rules& rules, std::vector<CTextPiece>& pieces, int index,
                                       const std::wstring& name, const std::wstring& text, std::wstring& out) {
    return transformFormatAt(rules, pieces, index, name, text, out, 0);
}

bool CDoNormalization::transformFormatAt(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                                         const std::wstring& name, const std::wstring& text, std::wstring& out,
                                         int depth) {
    const auto it = rules.formatRules.find(name);
    // An unknown format leaves out untouched; callers rely on this for their own default.
    if (it == rules.formatRules.end()) return false;
    // Formats may refer to each other or to themselves. At the limit the reference contributes
    // nothing but still counts as handled, which ends any cycle.
    if (depth >= kMaxFormatDepth) {
        out.clear();
        return true;
    }

    std::vector<std::wstring> groupTexts;
    std::vector<CTextPiece> groupPieces;
    std::wstring templateText;
    const CTextPiece* current =
        index >= 0 && index < static_cast<int>(pieces.size()) ? &pieces[index] : nullptr;
    // The first section whose pattern matches is final: if its rules choose no template, later
    // sections are not tried.
    for (const TNormalizationRuleWithName& section : it->second) {
        if (!section.wholeMatch || !section.wholeMatch->compiled()) continue;
        vyn::RegExp::match_result m;
        if (!section.wholeMatch->match(text.c_str(), &m)) continue;
        const int n = m.substrings();
        auto keep = [&](int start, int length) {
            groupTexts.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
            // A group inherits everything but the text from the current piece, so conditions on
            // the other fields give the same answer for it.
            CTextPiece piece = current != nullptr ? *current : CTextPiece();
            piece.text = groupTexts.back();
            groupPieces.push_back(std::move(piece));
        };
        if (n >= 1) {
            keep(m.substart(0), m.sublength(0));
            int spanStart = 0;
            int spanLength = 0;
            for (int i = 1; i < n; ++i) {
                const int s = m.substart(i);
                const int l = m.sublength(i);
                if (s < 0) continue;
                // A group lying inside the last kept one is dropped, as is one that took no part
                // in the match, and the following groups move up. With spans 0-5, 0-2 and 6-8, the
                // second is dropped and the third becomes group 2. Template numbers refer to this
                // shortened list.
                if (s < spanStart || s + l > spanStart + spanLength) {
                    keep(s, l);
                    spanStart = s;
                    spanLength = l;
                }
            }
        }
        templateText = firstDecisive(section.rules, pieces, index);
        break;
    }
    // Without a matching section the template is empty, so out becomes empty and the result is
    // still true.
    return expandTemplate(rules, pieces, index, groupPieces, templateText, groupTexts, out, depth);
}

bool CDoNormalization::transformFormatRef(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                                          const std::vector<CTextPiece>& groupPieces,
                                          const std::wstring& templateText,
                                          const std::vector<std::wstring>& groupTexts, std::wstring& out) {
    return expandTemplate(rules, pieces, index, groupPieces, templateText, groupTexts, out, 0);
}

// Copies the template's literal text and replaces each reference by the reading of its group. The
// result is built aside and moved into out at the end.
bool CDoNormalization::expandTemplate(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                                      const std::vector<CTextPiece>& groupPieces, const std::wstring& templateText,
                                      const std::vector<std::wstring>& groupTexts, std::wstring& out, int depth) {
    const vyn::RegExp::regexp& reference = referencePattern();
    if (!reference.compiled()) return false;
    std::wstring result;
    size_t pos = 0;
    bool stopped = false;
    const size_t end = templateText.size();
    while (pos < end) {
        vyn::RegExp::match_result m;
        if (!reference.match(templateText.c_str() + pos, &m)) break;
        // Match offsets count from pos, where this search began, and not from the start of the
        // template.
        const size_t matchStart = pos + static_cast<size_t>(m.substart(0));
        result.append(templateText, pos, matchStart - pos);
        if (m.substrings() != 4) {
            stopped = true;
            break;
        }
        auto groupText = [&](int slot) {
            return templateText.substr(pos + static_cast<size_t>(m.substart(slot)),
                                       static_cast<size_t>(m.sublength(slot)));
        };
        const int g = groupNumber(groupText(1));
        // A reference to a group that does not exist ends the expansion: what was built so far is
        // kept, the rest of the template is dropped, and the call still returns true.
        if (g < 0 || g >= static_cast<int>(groupTexts.size())) {
            stopped = true;
            break;
        }
        const std::wstring function = groupText(2);
        const int parameter = wstr2int(groupText(3));
        const std::wstring& text = groupTexts[static_cast<size_t>(g)];
        // A group that matched empty text adds nothing, but its reference is still stepped over.
        if (!text.empty()) {
            if (function == L"readAlgorism") {
                result += readAlgorism(rules, text, parameter);
            } else if (function == L"readOneByOne") {
                result += readOneByOne(rules, text, parameter);
            } else if (g == 0) {
                std::wstring tmp;
                // Group 0 is the whole match, so it is read at the same place among the same
                // pieces. tmp stays empty when the format is unknown.
                transformFormatAt(rules, pieces, index, function, text, tmp, depth + 1);
                result += tmp;
            } else {
                // The current piece replaced by its kept groups, within its neighbourhood.
                const int count = static_cast<int>(pieces.size());
                // For index 300 in a long sentence the window covers pieces 172 to 428.
                const int from = std::max(0, index - kContextPieces);
                const int to = std::min(count, index + 1 + kContextPieces);
                std::vector<CTextPiece> context;
                context.reserve(static_cast<size_t>(to - from) + groupPieces.size());
                for (int i = from; i < index && i < count; ++i) context.push_back(pieces[static_cast<size_t>(i)]);
                // Group 0 is not put into the context, hence the - 1: with two pieces on the left,
                // group 2 lands at index 3.
                const int newIndex = static_cast<int>(context.size()) + g - 1;
                for (size_t i = 1; i < groupPieces.size(); ++i) context.push_back(groupPieces[i]);
                for (int i = std::max(index + 1, 0); i < to; ++i) context.push_back(pieces[static_cast<size_t>(i)]);
                std::wstring tmp;
                transformFormatAt(rules, context, newIndex, function, text, tmp, depth + 1);
                result += tmp;
            }
        }
        // A reference is at least seven characters long, so pos moves on in every round.
        pos += static_cast<size_t>(m.substart(0) + m.sublength(0));
    }
    if (!stopped && pos < end) result.append(templateText, pos, std::wstring::npos);
    out = std::move(result);
    return true;
}

// Reads the text character by character through the "readOne" rules. Flag values add up: 1 and 2
// replace the readings of the full-width digits one and two, 8 hands round numbers to
// readAlgorism().
std::wstring CDoNormalization::readOneByOne(const Rules& rules, const std::wstring& text, int flags) {
    bool slashMode = false;
    if (flags == 100) {
        // 100 is not a sum of flags but a mode of its own: it acts as 8 + 1 and also turns slashes
        // into enumeration commas.
        flags = 9;
        slashMode = true;
    }
    std::vector<const TNormalizationRule*> perCharacter;
    const auto it = rules.formatRules.find(L"readOne");
    if (it != rules.formatRules.end())
        for (const TNormalizationRuleWithName& section : it->second)
            if (section.pattern == L".")
                for (const TNormalizationRule& rule : section.rules) perCharacter.push_back(&rule);

    // Applies to one full-width digit followed by nothing but zeros: 300 is read as a number, 301
    // digit by digit. A single digit qualifies too, as all_of is true for an empty range.
    if ((flags & 8) && !text.empty() && isFullWidthDigit(text[0]) &&
        std::all_of(text.begin() + 1, text.end(), [](wchar_t c) { return c == 0xFF10; }))
        return readAlgorism(rules, text, 2);
    if (perCharacter.empty() || text.empty()) return std::wstring();

    std::wstring out;
    // Each character is judged as the only piece, so conditions cannot see its neighbours.
    std::vector<CTextPiece> one(1);
    for (wchar_t c : text) {
        one[0].text.assign(1, c);
        std::wstring reading;
        // Same decision order as firstDecisive(). A character that no rule decides adds nothing to
        // the reading.
        for (const TNormalizationRule* rule : perCharacter) {
            if (rule->condition && rule->condition->evaluate(one, 0, 0)) {
                reading = rule->result;
                break;
            }
            if (!rule->alternative.empty()) {
                reading = rule->alternative;
                break;
            }
        }
        // These come after the rules and replace whatever reading those chose.
        if (c == 0xFF11 && (flags & 1)) reading = DIGIT_NUMS[11];
        if (c == 0xFF12 && (flags & 2)) reading = DIGIT_NUMS[12];
        if (slashMode && c == 0xFF0F) out += L'\u3001';
        else out += reading;
    }
    return out;
}

int CDoNormalization::wstr2int(const std::wstring& s) {
    if (s.empty()) return 0;
    size_t i = 0;
    const bool negative = s[0] == L'-';
    if (negative) i = 1;
    // Unsigned arithmetic wraps on overflow where int would be undefined. Characters other than
    // digits are skipped, so "-1a2" gives -12.
    unsigned int value = 0;
    for (; i < s.size(); ++i)
        if (s[i] >= L'0' && s[i] <= L'9') value = value * 10u + static_cast<unsigned int>(s[i] - L'0');
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

std::wstring CDoNormalization::transformToFullWidth(const std::wstring& s) {
    std::wstring out = s;
    // Full-width forms lie 0xFEE0 above ASCII: 'A', 0x41, becomes 0xFF21. The range leaves the
    // space, '!' and '~' unchanged.
    for (wchar_t& c : out)
        if (c >= 0x22 && c <= 0x7D) c = static_cast<wchar_t>(c + 0xFEE0);
    return out;
}

}  // namespace vyn::tts::Putonghua
