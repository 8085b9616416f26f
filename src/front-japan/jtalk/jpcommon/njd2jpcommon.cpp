// Dictionary names to label-level names, word by word.
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "front-japan/jtalk/jpcommon/njd2jpcommon_tables.h"

namespace {

// All four columns must match exactly; "*" in a table row is no wildcard but equals a field that
// is unset, since the getters return "*" for it.
const char* convertPos(const NJDNode* node) {
    const std::string_view keys[4] = {NJDNode_get_pos(node), NJDNode_get_pos_group1(node),
                                      NJDNode_get_pos_group2(node), NJDNode_get_pos_group3(node)};
    for (const jpcommon::PosRow& row : jpcommon::posNames())
        if (keys[0] == row.keys[0] && keys[1] == row.keys[1] && keys[2] == row.keys[2] && keys[3] == row.keys[3])
            return row.name;
    // %s needs NUL-terminated text, which a string_view does not promise by type, hence the
    // std::string copies.
    std::fprintf(stderr, "WARING: convert_pos() in njd2jpcommon: %s %s %s %s are not appropriate POS.\n",
                 std::string(keys[0]).c_str(), std::string(keys[1]).c_str(), std::string(keys[2]).c_str(),
                 std::string(keys[3]).c_str());
    // This name has its own row in the part-of-speech codes, so the word still gets a code, "xx".
    return "その他";
}

// Serves both conjugation columns; function and what only fill in the warning.
const char* convertName(jpcommon::Table<jpcommon::NameRow> table, std::string_view key, const char* function,
                        const char* what) {
    for (const jpcommon::NameRow& row : table)
        if (key == row.key) return row.name;
    std::fprintf(stderr, "WARING: %s() in njd2jpcommon: %s is not appropriate %s.\n", function,
                 std::string(key).c_str(), what);
    // Both conjugation code tables have a "*" row, so the fallback can be looked up like any other
    // name.
    return "*";
}

}  // namespace

void njd2jpcommon(JPCommon* jpcommon, const NJD* njd) {
    if (!jpcommon || !njd) return;
    for (const NJDNode* node = njd->head; node; node = node->next) {
        auto* jp = new JPCommonNode;
        // An unset pronunciation arrives as "*", not as empty text.
        JPCommonNode_set_pron(jp, std::string(NJDNode_get_pron(node)).c_str());
        JPCommonNode_set_pos(jp, convertPos(node));
        JPCommonNode_set_ctype(jp, convertName(jpcommon::ctypeNames(), NJDNode_get_ctype(node), "convert_ctype",
                                               "conjugation type"));
        JPCommonNode_set_cform(jp, convertName(jpcommon::cformNames(), NJDNode_get_cform(node), "convert_cform",
                                               "conjugation form"));
        JPCommonNode_set_acc(jp, NJDNode_get_acc(node));
        // The flag is passed on unchanged, including -1 for undecided.
        JPCommonNode_set_chain_flag(jp, NJDNode_get_chain_flag(node));
        // data() without a length is enough because the getter's view is NUL-terminated.
        jp->string = NJDNode_get_string(node).data();
        JPCommon_push(jpcommon, jp);
    }
}
