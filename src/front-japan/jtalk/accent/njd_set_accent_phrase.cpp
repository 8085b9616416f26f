// Part-of-speech rules for accent-phrase boundaries, applied in order, each later rule overriding.
#include "front-japan/jtalk/accent/njd_set_accent_phrase.h"

#include <string_view>

namespace {

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Returns 1 when w continues p's accent phrase and 0 when it starts a new one. The rules are not
// exclusive, so moving one can change results: a 動詞 of group 接尾 after a 名詞 gets 0 from the noun
// rule, then 1 from the last.
int phraseFlag(const NJDNode* p, const NJDNode* w) {
    const std::string_view pPos = NJDNode_get_pos(p), wPos = NJDNode_get_pos(w);
    const std::string_view pGroup1 = NJDNode_get_pos_group1(p), wGroup1 = NJDNode_get_pos_group1(w);
    auto either = [&](std::string_view pos) { return pPos == pos || wPos == pos; };
    auto particleOrAux = [](std::string_view pos) { return pos == "助動詞" || pos == "助詞"; };

    // Pairs that match no rule stay joined.
    int flag = 1;
    if (pPos == "名詞" && wPos == "名詞") flag = 1;
    if (pPos == "形容詞" && wPos == "名詞") flag = 0;
    if (pPos == "名詞" && pGroup1 == "形容動詞語幹" && wPos == "名詞") flag = 0;
    if (pPos == "動詞" && (wPos == "形容詞" || wPos == "名詞")) flag = 0;
    if (either("副詞") || either("接続詞") || either("連体詞")) flag = 0;
    if (pPos == "名詞" && pGroup1 == "副詞可能") flag = 0;
    if (wPos == "名詞" && wGroup1 == "副詞可能") flag = 0;
    if (wPos == "助動詞") flag = 1;
    // Undoes earlier splits: 副詞 before 助詞 got 0 above and returns to 1 here.
    if (wPos == "助詞") flag = 1;
    if (pPos == "助動詞" && !particleOrAux(wPos)) flag = 0;
    // A particle closes its phrase unless another particle or auxiliary follows, so 助詞 before 助詞
    // keeps its 1.
    if (pPos == "助詞" && !particleOrAux(wPos)) flag = 0;
    if (pGroup1 == "接尾" && wPos == "名詞") flag = 0;
    // For て before such an adjective, the particle rule above gave 0 and this block restores 1.
    // The prefix test accepts every conjugation form beginning with 連用.
    if (wPos == "形容詞" && wGroup1 == "非自立") {
        const std::string_view pForm = NJDNode_get_cform(p), pSurface = NJDNode_get_string(p);
        if (pPos == "動詞" && startsWith(pForm, "連用"))
            flag = 1;
        else if (pPos == "形容詞" && startsWith(pForm, "連用"))
            flag = 1;
        else if (pPos == "助詞" && pGroup1 == "接続助詞" && (pSurface == "て" || pSurface == "で"))
            flag = 1;
    }
    if (wPos == "動詞" && wGroup1 == "非自立") {
        if (pPos == "動詞" && startsWith(NJDNode_get_cform(p), "連用"))
            flag = 1;
        else if (pPos == "名詞" && pGroup1 == "サ変接続")
            flag = 1;
    }
    if (pPos == "名詞" && (wPos == "動詞" || wPos == "形容詞" || wGroup1 == "形容動詞語幹")) flag = 0;
    if (either("記号") || wPos == "接頭詞") flag = 0;
    if (NJDNode_get_pos_group3(p) == "姓" && wPos == "名詞") flag = 0;
    if (pPos == "名詞" && NJDNode_get_pos_group3(w) == "名") flag = 0;
    // Stands last so that a suffix joins whatever precedes it, even a 記号.
    if (wGroup1 == "接尾") flag = 1;
    return flag;
}

}  // namespace

void njd_set_accent_phrase(NJD* njd) {
    if (!njd || !njd->head) return;
    // Starting at the second node gives w->prev a word to compare with.
    for (NJDNode* w = njd->head->next; w; w = w->next)
        if (NJDNode_get_chain_flag(w) < 0) NJDNode_set_chain_flag(w, phraseFlag(w->prev, w));
}
