// The feature paths that the compiled-in trees ask about, in each tree's own order.
#include "front-english/cst_cart.h"

// Here "p." steps to the previous item and "n." to the next, so "p.p.gpos" is the gpos of the item
// two back. The null pointer ends the list.
const char* const us_pos_cart_feature_names[] = {
    "gpos", "name", "p.name", "n.gpos", "p.gpos", "n.n.name", "p.p.gpos", "n.n.gpos", "p.p.name", "n.name", nullptr};

// These paths start at a syllable. "R:SylStructure.parent.R:Word.n.gpos" climbs to the syllable's
// word, switches to the Word relation and reads the gpos of the following word.
const char* const us_int_accent_cart_feature_names[] = {
    "R:SylStructure.parent.R:Token.parent.EMPH",
    "n.R:SylStructure.parent.R:Token.parent.EMPH",
    "p.R:SylStructure.parent.R:Token.parent.EMPH",
    "ssyl_in",
    "R:SylStructure.parent.gpos",
    "ssyl_out",
    "stress",
    "R:SylStructure.parent.R:Word.p.gpos",
    "p.syl_break",
    "syl_break",
    "p.p.syl_break",
    "R:SylStructure.parent.R:Word.p.p.gpos",
    "syl_out",
    "R:SylStructure.parent.R:Word.n.gpos",
    "n.stress",
    "syl_in",
    "n.syl_break",
    "n.n.syl_break",
    nullptr};

// Break questions here read old_syl_break, where the accent tree reads syl_break.
const char* const us_int_tone_cart_feature_names[] = {
    "lisp_syl_yn_question",
    "R:SylStructure.parent.gpos",
    "ssyl_in",
    "p.old_syl_break",
    "n.old_syl_break",
    "old_syl_break",
    "R:SylStructure.parent.R:Word.n.gpos",
    "R:SylStructure.parent.R:Word.p.gpos",
    "syl_in",
    "sub_phrases",
    "n.stress",
    "R:SylStructure.parent.R:Word.n.n.gpos",
    "p.p.old_syl_break",
    "n.n.old_syl_break",
    "R:SylStructure.parent.R:Word.p.p.gpos",
    nullptr};
