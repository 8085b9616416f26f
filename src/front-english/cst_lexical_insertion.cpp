/*
 * Turns words into syllables and segments, then adjusts segments to their neighbours.
 * default_lexical_insertion needs the Word relation and a lexicon feature; it fills three new
 * relations phone by phone, asking a boundary test after each phone whether the syllable ends. The
 * two tests here share commonTests and differ in how they place consonants between vowels: one
 * looks for listed onsets, the other compares sonority. cmu_postlex works on the finished Segment
 * relation and needs the phoneset feature.
 */
#include "front-english/cst_lexical_insertion.h"

#include <cstring>
#include <string>

#include "front-english/cst_ffeature.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_phoneset.h"
#include "front-english/cst_string.h"
#include "front-english/cst_tokenstream.h"

namespace {

// Phone names are run together, so s followed by t is looked up as "st".
const char* const kOnsets2[] = {"zw", "zl", "vy", "vr", "vl", "thw", "thr", "ty", "tw", "tr", "shw", "shr", "shn",
                                "shm", "shl", "sw", "sv", "st", "sr", "sp", "sn", "sm", "sl", "sk", "sf", "py", "pw",
                                "pr", "pl", "ny", "my", "mr", "ly", "ky", "kw", "kr", "kl", "hhy", "hhw", "hhr",
                                "hhl", "gy", "gw", "gr", "gl", "fy", "fr", "fl", "dy", "dw", "dr", "by", "bw",
                                "br", "bl", nullptr};
const char* const kOnsets3[] = {"str", "spy", "spr", "spl", "sky", "skw", "skr", "skl", nullptr};

// The first letter decides, so a stress digit as in "ao1" does no harm. Without the name[0] check
// strchr would match its own terminator and call an empty name a vowel.
bool isVowelName(const char* name) { return name[0] && std::strchr("aeiou", name[0]); }

// Tests 1 to 4, shared by both boundary rules: 1 or 0 when decided, -1 otherwise.
int commonTests(const cst_item* seg, const cst_val* rest) {
    if (!rest) return 1;
    const char* first = val_string(val_car(rest));
    if (std::strcmp(first, "pau") == 0) return 1;
    bool vowelAhead = false;
    for (const cst_val* p = rest; p && !vowelAhead; p = val_cdr(p)) vowelAhead = isVowelName(val_string(val_car(p)));
    // With no vowel to come, the remaining consonants stay in this syllable.
    if (!vowelAhead) return 0;
    bool vowelBehind = false;
    // The siblings of seg are the current syllable's phones, so a syllable stays open until it has
    // a vowel of its own.
    for (const cst_item* p = seg; p && !vowelBehind; p = item_prev(p)) vowelBehind = isVowelName(item_feat_string(p, "name"));
    if (!vowelBehind) return 0;
    return -1;
}

int sonority(const char* name) {
    if (isVowelName(name) || std::strcmp(name, "pau") == 0) return 5;
    // Order matters: w, y, l, r, n and m also occur in the last list but are caught earlier at 4
    // or 3. So "d" scores 2, while "t" and "s" fall through to 1.
    if (name[0] && std::strchr("wylr", name[0])) return 4;
    if (name[0] == 'n' || name[0] == 'm') return 3;
    if (name[0] && std::strchr("bdgjlmnnnrvwyz", name[0])) return 2;
    return 1;
}

void insertSchwa(cst_item* s) {
    cst_item* schwa = item_prepend(s, nullptr);
    item_set_string(schwa, "name", "ax");
    // Passing schwa shares its contents, so both relations see the name. If s began its syllable,
    // item_prepend also moves the parent link to the schwa.
    if (cst_item* ss = item_as(s, "SylStructure")) item_prepend(ss, schwa);
}

}  // namespace

int cmu_syl_boundary_mo(const cst_item* seg, const cst_val* rest) {
    const int common = commonTests(seg, rest);
    if (common >= 0) return common;
    const char* first = val_string(val_car(rest));
    if (isVowelName(first)) {
        // Adjacent vowels are split except iy before ow. strstr is needed because phones in rest
        // can still carry a stress digit, as in "ow1".
        const bool keep = std::strstr(item_feat_string(seg, "name"), "iy") && std::strstr(first, "ow");
        return keep ? 0 : 1;
    }
    if (std::strcmp(first, "ng") == 0) return 0;
    std::string joined;
    int consonants = 0;
    // For eh k s t r ah, the test after eh sees four consonants and answers 0; after k it finds
    // "str" listed and answers 1, giving eh k, then s t r ah. An unlisted cluster thus leaves its
    // first consonant in the current syllable, and the test is repeated after it.
    for (const cst_val* p = rest; p && !isVowelName(val_string(val_car(p))); p = val_cdr(p)) {
        if (++consonants > 3) return 0;
        joined += val_string(val_car(p));
    }
    if (consonants == 1) return 1;
    if (consonants == 2) return cst_member_string(joined.c_str(), kOnsets2);
    if (consonants == 3) return cst_member_string(joined.c_str(), kOnsets3);
    return 0;
}

int cmu_syl_boundary(const cst_item* seg, const cst_val* rest) {
    const int common = commonTests(seg, rest);
    if (common >= 0) return common;
    const char* first = val_string(val_car(rest));
    if (isVowelName(first)) return 1;
    if (!val_cdr(rest)) return 0;
    const char* second = val_string(val_car(val_cdr(rest)));
    const int s0 = sonority(item_feat_string(seg, "name"));
    const int s1 = sonority(first);
    const int s2 = sonority(second);
    // For eh k s t r ah, the values after eh are 5, 1, 1, which gives 0; after k they are 1, 1, 1,
    // which gives 1. A vowel's 5 exceeds any consonant's score, so no break falls between a vowel
    // and a consonant after it.
    return s0 <= s1 && s1 <= s2 ? 1 : 0;
}

cst_utterance* default_lexical_insertion(cst_utterance* u) {
    const cst_lexicon* lex = val_lexicon(feat_val(u->features, "lexicon"));
    cst_relation* syllables = utt_relation_create(u, "Syllable");
    cst_relation* sylstructure = utt_relation_create(u, "SylStructure");
    cst_relation* segments = utt_relation_create(u, "Segment");
    int (*boundary)(const cst_item*, const cst_val*) = lex->syl_boundary ? lex->syl_boundary : cmu_syl_boundary_mo;

    for (cst_item* word = relation_head(utt_relation(u, "Word")); word; word = item_next(word)) {
        cst_item* ssword = relation_append(sylstructure, word);
        const char* pos = ffeature_string(word, "pos");
        const char* name = item_feat_string(word, "name");

        const cst_val* phones = nullptr;
        cst_val_holder made(nullptr);  // a list this stage made and releases
        const cst_item* token = path_to_item(word, "R:Token.parent");
        const cst_val* tokenPhones = token ? item_feat(token, "phones") : nullptr;
        if (tokenPhones) {
            if (cst_val_consp(tokenPhones)) {
                phones = tokenPhones;
            } else if (std::strcmp(val_string(tokenPhones), ffeature_string(word, "p.R:Token.parent.phones")) != 0) {
                // The string covers the whole token, so a word whose predecessor's token gives the
                // same string is skipped and gets no syllables.
                made.reset(val_readlist_string(val_string(tokenPhones)));
                phones = made.get();
            }
        } else if (const cst_val* entry = lex->extra_pronunciations ? val_assoc_string(name, lex->extra_pronunciations) : nullptr) {
            // The phones start at the entry's third element, after the word and one more.
            phones = val_cdr(entry) ? val_cdr(val_cdr(entry)) : nullptr;
        } else {
            made.reset(lex_lookup(lex, name, pos, u->features));
            phones = made.get();
        }

        cst_item* ssyl = nullptr;
        const char* stress = "0";
        for (const cst_val* p = phones; p; p = val_cdr(p)) {
            if (!ssyl) {
                cst_item* syl = relation_append(syllables, nullptr);
                ssyl = item_add_daughter(ssword, syl);
                stress = "0";
            }
            cst_item* seg = relation_append(segments, nullptr);
            std::string phone = val_string(val_car(p));
            // "ao1" gives the segment ao and stress 1. A later digit in the same syllable replaces
            // an earlier one.
            if (!phone.empty() && phone.back() == '1') {
                phone.pop_back();
                stress = "1";
            } else if (!phone.empty() && phone.back() == '0') {
                phone.pop_back();
                stress = "0";
            }
            item_set_string(seg, "name", phone.c_str());
            cst_item* ssseg = item_add_daughter(ssyl, seg);
            // The segment must be named and attached by now, since the test reads it and its
            // earlier siblings. Stress is stored when the syllable closes, so a lexicon's own test
            // must return nonzero after the last phone, as commonTests does for an empty rest.
            if (boundary(ssseg, val_cdr(p))) {
                item_set_string(ssyl, "stress", stress);
                ssyl = nullptr;
            }
        }
    }
    return u;
}

cst_utterance* cmu_postlex(cst_utterance* u) {
    const cst_phoneset* ps = val_phoneset(feat_val(u->features, "phoneset"));
    cst_relation* segments = utt_relation(u, "Segment");
    // Starts at the second segment because the rules read the one before.
    for (cst_item* s = item_next(relation_head(segments)); s; s = item_next(s)) {
        const char* word = ffeature_string(s, "R:SylStructure.parent.parent.name");
        if (std::strcmp(word, "'s") == 0) {
            const char* prev = item_feat_string(item_prev(s), "name");
            const char* ctype = phone_feature_string(ps, prev, "ctype");
            const char* cplace = phone_feature_string(ps, prev, "cplace");
            // strchr also matches the terminator, so an empty cplace rules out the schwa just as
            // d, b and g do.
            if ((ctype[0] == 'f' || ctype[0] == 'a') && !std::strchr("dbg", cplace[0])) insertSchwa(s);
            else if (std::strcmp(phone_feature_string(ps, prev, "cvox"), "-") == 0) item_set_string(s, "name", "s");
        } else if (std::strcmp(word, "'ve") == 0 || std::strcmp(word, "'ll") == 0 || std::strcmp(word, "'d") == 0) {
            // The schwa goes in before s, so this loop does not visit it.
            if (std::strcmp(ffeature_string(s, "p.ph_vc"), "-") == 0) insertSchwa(s);
        }
    }
    // Runs second so that the neighbours it sees include the inserted schwas. At the last segment
    // n leads nowhere, and the resulting "0" leaves the name alone.
    for (cst_item* s = relation_head(segments); s; s = item_next(s)) {
        if (std::strcmp(item_feat_string(s, "name"), "ax") == 0 &&
            std::strcmp(ffeature_string(s, "R:SylStructure.parent.parent.name"), "the") == 0 &&
            std::strcmp(ffeature_string(s, "n.ph_vc"), "+") == 0)
            item_set_string(s, "name", "iy");
    }
    return u;
}
