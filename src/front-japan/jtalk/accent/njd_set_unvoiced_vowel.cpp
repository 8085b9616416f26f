// Devoicing over a window of three morae (current, next, after-next) that runs across word boundaries.
#include "front-japan/jtalk/accent/njd_set_unvoiced_vowel.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "front-japan/jtalk/jpcommon/label_tables.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation_table.h"

namespace {

constexpr std::string_view kUnvoice = "’";
constexpr std::string_view kLongVowel = "ー";

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (text == s) return true;
    return false;
}

// The mora list: the pronunciation table's katakana keys in order, then the long-vowel mark; the first
// entry that begins `text`, or an empty view.
std::string_view findMora(std::string_view text) {
    // The entries that begin with each first character, in list order.
    static const auto byFirstCharacter = [] {
        std::unordered_map<std::string_view, std::vector<std::string_view>> index;
        for (std::size_t i = 0; i < njd::kKatakanaRowCount; ++i)
            index[jpcommon::firstCharacter(njd::kKanaTable[i].key)].push_back(njd::kKanaTable[i].key);
        index[kLongVowel].push_back(kLongVowel);
        return index;
    }();
    const auto found = byFirstCharacter.find(jpcommon::firstCharacter(text));
    if (found == byFirstCharacter.end()) return {};
    for (const std::string_view key : found->second)
        if (text.substr(0, key.size()) == key) return key;
    return {};
}

struct Mora {
    bool found = false;
    std::string_view text;
    NJDNode* node = nullptr;
    int flag = -1;  // -1 undecided, 0 voiced, 1 devoiced
    std::size_t size = 0;
    int index = 0;   // in its accent phrase, from 0
    int accent = 0;  // of its accent phrase

    bool nucleus() const { return index + 1 == accent; }
};

// The mora at byte `position` counted from the start of `node`'s pron, moving on through the following
// words; `previous` gives the phrase position of a mora that continues an accent phrase.
Mora lookup(NJDNode* node, std::size_t position, const Mora* previous) {
    Mora m;
    while (node && position >= NJDNode_get_pron(node).size()) {
        position -= NJDNode_get_pron(node).size();
        node = node->next;
    }
    if (!node) return m;
    m.node = node;
    if ((position == 0 && NJDNode_get_chain_flag(node) != 1) || !previous) {
        m.index = 0;
        m.accent = NJDNode_get_acc(node);
    } else {
        m.index = previous->index + 1;
        m.accent = previous->accent;
    }
    const std::string_view pron = NJDNode_get_pron(node);
    if (pron == "、" || pron == "？") {
        m.found = true;
        m.text = pron;
        m.flag = 0;
        m.size = pron.size();
        return m;
    }
    const std::string_view rest = pron.substr(position);
    m.text = findMora(rest);
    if (m.text.empty()) return m;
    m.found = true;
    m.size = m.text.size();
    if (rest.substr(m.size, kUnvoice.size()) == kUnvoice) {
        m.flag = 1;
        m.size += kUnvoice.size();
    }
    return m;
}

// 1 when `m` is devoiced before `next`, 0 when it is a candidate that stays voiced, -1 when it is none.
int groupTest(const Mora& m, const Mora& next) {
    struct Group {
        std::initializer_list<std::string_view> candidates;
        std::initializer_list<std::string_view> before;
    };
    static const Group groups[] = {
        {{"スィ", "ス"},
         {"カ", "キ", "ク", "ケ", "コ", "タ", "チ", "ツ", "テ", "ト", "ハ", "ヒ", "フ", "ヘ", "ホ", "パ", "ピ", "プ",
          "ペ", "ポ"}},
        {{"フィ", "ヒ", "フ"},
         {"カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "パ", "ピ", "プ",
          "ペ", "ポ"}},
        {{"キュ", "シュ", "チュ", "ツィ", "ヒュ", "ピュ", "テュ", "トゥ", "ティ", "キ", "ク", "シ", "チ", "ツ", "ピ",
          "プ"},
         {"カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ハ", "ヒ", "フ",
          "ヘ", "ホ", "パ", "ピ", "プ", "ペ", "ポ"}},
    };
    for (const Group& g : groups) {
        if (!isOneOf(m.text, g.candidates)) continue;
        if (!next.found) return 0;
        for (std::string_view kana : g.before)
            if (next.text.substr(0, kana.size()) == kana) return 1;
        return 0;
    }
    return -1;
}

bool verbLike(const NJDNode* node, std::initializer_list<std::string_view> set) {
    return node && isOneOf(NJDNode_get_pos(node), set);
}

}  // namespace

void njd_set_unvoiced_vowel(NJD* njd) {
    if (!njd) return;
    Mora current, next, afterNext;
    current.index = 0;
    next.index = 1;
    afterNext.index = 2;
    const Mora* last = nullptr;  // the mora before the current one, once there is one
    Mora written;
    for (NJDNode* node = njd->head; node; node = node->next) {
        std::string out;
        std::size_t position = 0;
        while (position < NJDNode_get_pron(node).size()) {
            if (!current.found) {
                current = lookup(node, position, last);
                if (!current.found) {
                    std::fprintf(stderr, "WARNING: set_unvoiced_vowel() in njd_set_unvoiced_vowel: Wrong pron.\n");
                    return;
                }
            }
            if (!next.found) next = lookup(node, position + current.size, &current);
            if (next.found && !afterNext.found)
                afterNext = lookup(node, position + current.size + next.size, &next);

            // Polite endings: ス of です and ます before another word.
            if (next.found && afterNext.found && current.node == next.node && afterNext.node != current.node &&
                (current.text == "マ" || current.text == "デ") && next.text == "ス" &&
                verbLike(current.node, {"動詞", "助動詞", "感動詞"})) {
                const std::string_view following = NJDNode_get_pron(afterNext.node);
                next.flag = following == "？" || following == "ー" ? 0 : 1;
            }

            if (current.flag == 1) {
                if (next.flag == -1) next.flag = 0;
            } else {
                // Look-ahead for a シ word of its own.
                if (next.found && next.flag == -1 && afterNext.flag != 1 && NJDNode_get_pron(next.node) == "シ" &&
                    verbLike(next.node, {"動詞", "助動詞", "助詞"})) {
                    if (next.nucleus()) {
                        next.flag = 0;
                    } else {
                        next.flag = groupTest(next, afterNext);
                        if (next.flag == 1) {
                            if (current.flag == -1) current.flag = 0;
                            if (afterNext.flag == -1) afterNext.flag = 0;
                        }
                    }
                }
                if (current.flag == -1) {
                    if (NJDNode_get_pos(current.node) == "フィラー" || next.flag == 1 || current.nucleus())
                        current.flag = 0;
                    else
                        current.flag = groupTest(current, next);
                }
                if (current.flag == 1 && next.flag == -1) next.flag = 0;
            }
            out += current.text;
            if (current.flag == 1) out += kUnvoice;

            position += current.size;
            written = current;
            last = &written;
            current = next;
            next = afterNext;
            afterNext = Mora{};
        }
        NJDNode_set_pron(node, out);
    }
}
