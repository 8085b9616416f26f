// The accent of each accent phrase, moved word by word by the chain rules, and the numerals' accents.
#include "front-japan/jtalk/accent/njd_set_accent_type.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string_view>

namespace {

struct ChainRule {
    std::string_view name = "*";
    int add = 0;
};

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (text == s) return true;
    return false;
}

// Add types beyond this are no accent position; held here so that adding morae cannot overflow.
constexpr long long kMaxAddType = 100000;

// A signed decimal number at the start of `text` (0 when there is none), within +-kMaxAddType.
int leadingNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= kMaxAddType) value = value * 10 + (text[i] - '0');
    if (value > kMaxAddType) value = kMaxAddType;
    return static_cast<int>(negative ? -value : value);
}

// The first alternative of `rules` that applies after a word whose part of speech is `previousPos`.
ChainRule chooseRule(std::string_view rules, std::string_view previousPos) {
    ChainRule rule;
    while (!rules.empty()) {
        const std::size_t slash = rules.find('/');
        std::string_view alternative = rules.substr(0, slash);
        rules = slash == std::string_view::npos ? std::string_view() : rules.substr(slash + 1);
        const std::size_t percent = alternative.find('%');
        if (percent != std::string_view::npos) {
            if (previousPos.find(alternative.substr(0, percent)) == std::string_view::npos) continue;
            alternative.remove_prefix(percent + 1);
        }
        const std::size_t at = alternative.find('@');
        rule.name = alternative.substr(0, at);
        if (at != std::string_view::npos) {
            std::string_view add = alternative.substr(at + 1);
            add = add.substr(0, add.find_first_of("%/@"));
            rule.add = leadingNumber(add);
        }
        return rule;
    }
    return rule;
}

// Accents from sums that dictionary values could push past int: held at INT_MAX (negative ones are
// warned about and stored as 0 by the setter).
void setAcc(NJDNode* node, long long value) {
    NJDNode_set_acc(node, static_cast<int>(std::min<long long>(value, INT_MAX)));
}

void applyRule(const ChainRule& rule, NJDNode* top, const NJDNode* word, long long morae) {
    const long long topAcc = NJDNode_get_acc(top), wordAcc = NJDNode_get_acc(word);
    const std::string_view name = rule.name;
    if (name == "F2") {
        if (topAcc == 0) setAcc(top, morae + rule.add);
    } else if (name == "F3") {
        if (topAcc != 0) setAcc(top, morae + rule.add);
    } else if (name == "F4") {
        setAcc(top, morae + rule.add);
    } else if (name == "F5" || name == "C4" || name == "P6") {
        setAcc(top, 0);
    } else if (name == "C1") {
        setAcc(top, morae + wordAcc);
    } else if (name == "C2") {
        setAcc(top, morae + 1);
    } else if (name == "C3") {
        setAcc(top, morae);
    } else if (name == "P1") {
        setAcc(top, wordAcc == 0 ? 0 : morae + wordAcc);
    } else if (name == "P2") {
        setAcc(top, wordAcc == 0 ? morae + 1 : morae + wordAcc);
    } else if (name == "P14") {
        if (wordAcc != 0) setAcc(top, morae + wordAcc);
    }
}

constexpr std::string_view kNumeral = "数";

// The accent of a numeral V before a unit word W in the same phrase.
void applyNumeralRule(NJDNode* v, const NJDNode* w) {
    const std::string_view unit = NJDNode_get_string(w), digit = NJDNode_get_string(v);
    if (unit == "十") {
        NJDNode_set_acc(v, 1);
        if (isOneOf(digit, {"五", "六", "八"}) && w->next &&
            isOneOf(NJDNode_get_string(w->next), {"一", "二", "三", "四", "五", "六", "七", "八", "九"}))
            NJDNode_set_acc(v, 0);
    } else if (unit == "百") {
        if (digit == "七")
            NJDNode_set_acc(v, 2);
        else if (isOneOf(digit, {"三", "四", "九", "何"}))
            NJDNode_set_acc(v, 1);
        else
            setAcc(v, static_cast<long long>(NJDNode_get_mora_size(v)) + NJDNode_get_mora_size(w));
    } else if (unit == "千" || unit == "万") {
        setAcc(v, static_cast<long long>(NJDNode_get_mora_size(v)) + 1);
    } else if (unit == "億") {
        NJDNode_set_acc(v, isOneOf(digit, {"一", "六", "七", "八", "幾"}) ? 2 : 1);
    } else if (unit == "兆") {
        NJDNode_set_acc(v, isOneOf(digit, {"六", "七"}) ? 2 : 1);
    }
}

}  // namespace

void njd_set_accent_type(NJD* njd) {
    if (!njd || !njd->head) return;
    NJDNode* top = nullptr;
    long long morae = 0;  // from the top word up to the word before the current one
    for (NJDNode* w = njd->head; w; w = w->next) {
        if (w == njd->head || NJDNode_get_chain_flag(w) != 1 || !top) {
            top = w;
            morae = 0;
        } else {
            applyRule(chooseRule(NJDNode_get_chain_rule(w), NJDNode_get_pos(w->prev)), top, w, morae);
        }
        if (w->prev && NJDNode_get_chain_flag(w) == 1 && NJDNode_get_pos_group1(w->prev) == kNumeral &&
            NJDNode_get_pos_group1(w) == kNumeral)
            applyNumeralRule(w->prev, w);
        if (NJDNode_get_string(w) == "十" && NJDNode_get_chain_flag(w) != 1 && w->next &&
            NJDNode_get_pos_group1(w->next) == kNumeral)
            NJDNode_set_acc(w, 0);
        morae += NJDNode_get_mora_size(w);
    }
}
