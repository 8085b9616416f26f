// Wildcard matching of decision-tree questions against full-context labels, and the tree walk.
#include <cstring>
#include <string_view>

#include "htslib/hts_misc.h"
#include "htslib/hts_model.h"

namespace tts::hts {

// Returns 1 or 0. slen counts the label characters left, plen the pattern characters left that are
// not stars, and stars the stars left, so the counts passed in must agree with both strings.
int RMatch(const char* s, const char* p, int slen, int plen, int stars) {
    for (;;) {
        // Step 1 and 2: counts decide early.
        if (slen == 0 && plen == 0) return 1;
        // Without a star the lengths must agree exactly; with one, the label needs at least one
        // character per non-star. This also keeps s inside the label below.
        if (stars > 0) {
            if (slen < plen) return 0;
        } else if (slen != plen) {
            return 0;
        }
        if (*p != '*') {
            if (plen == 0) return 1;
            bool restart = false;
            while (plen > 0) {
                const char c = *p;
                if (c == '*') {
                    restart = true;
                    break;
                }
                if (*s == c || c == '?') {
                    ++s;
                    ++p;
                    --slen;
                    --plen;
                    if (plen == 0) return 1;
                } else {
                    return 0;
                }
            }
            if (restart) continue;
            return 1;
        }
        // A star.
        const char c1 = p[1];
        if (c1 == '\0') return 1;
        if (c1 == '*' || c1 == '?') {
            // The star takes one character or none before the next wildcard is tried; if both
            // fail, it swallows one character and the loop tries again.
            if (RMatch(s + 1, p + 1, slen - 1, plen, stars - 1) || RMatch(s, p + 1, slen, plen, stars - 1))
                return 1;
            ++s;
            --slen;
            continue;
        }
        // A literal follows the star, so only places holding it can match: "*b+c" on "a-b+c" skips
        // to "b+c" with slen 3 and plen 3, then recurses.
        while (*s != c1) {
            ++s;
            --slen;
            if (slen < plen) return 0;
        }
        if (slen < plen) return 0;
        if (RMatch(s, p + 1, slen, plen, stars - 1)) return 1;
        ++s;
        --slen;
    }
}

bool HTS_pattern_match(const char* label, const char* pattern) {
    if (!label || !pattern) return false;
    int stars = 0, fixed = 0;
    bool question = false;
    const size_t plen = std::strlen(pattern);
    for (size_t i = 0; i < plen; ++i) {
        if (pattern[i] == '*') {
            ++stars;
        } else {
            ++fixed;
            if (pattern[i] == '?') question = true;
        }
    }
    // With stars only at both ends, fixed is the length of the middle: "*-a+*" searches for "-a+".
    if (stars == 2 && !question && plen >= 2 && pattern[0] == '*' && pattern[plen - 1] == '*') {
        // "*text*": a plain substring search.
        const std::string_view middle(pattern + 1, static_cast<size_t>(fixed));
        return std::string_view(label).find(middle) != std::string_view::npos;
    }
    return RMatch(label, pattern, static_cast<int>(std::strlen(label)), fixed, stars) == 1;
}

namespace {

// One matching pattern is enough; an empty list answers no.
bool questionMatches(const _HTS_Question* q, const char* label) {
    for (const _HTS_Pattern* p = q->head; p; p = p->next)
        if (HTS_pattern_match(label, p->string)) return true;
    return false;
}

}  // namespace

// Returns the leaf's distribution number, or -1 after an error if the root or a needed child is
// absent.
int HTS_Tree_search_node(const _HTS_Tree* tree, const char* label) {
    const _HTS_Node* node = tree ? tree->root : nullptr;
    if (!node) {
        HTS_error(1, "HTS_Tree_search_node: Cannot find node.\n");
        return -1;
    }
    while (node->quest) {
        const _HTS_Node* child = questionMatches(node->quest, label) ? node->yes : node->no;
        if (!child) {
            HTS_error(1, "HTS_Tree_search_node: Cannot find node.\n");
            return -1;
        }
        // A positive pdf marks a leaf, so its question is not looked at.
        if (child->pdf > 0) return child->pdf;
        node = child;
    }
    return node->pdf;
}

}  // namespace tts::hts
