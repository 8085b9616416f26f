// The built-in patterns, compiled once while the library loads; never changed or freed afterwards.
#include "front-english/cst_regex.h"

const cst_regex* const cst_rx_white = hs_regcomp("^[ ntr]+$");
const cst_regex* const cst_rx_alpha = hs_regcomp("^[A-Za-z]+$");
const cst_regex* const cst_rx_uppercase = hs_regcomp("^[A-Z]+$");
const cst_regex* const cst_rx_lowercase = hs_regcomp("^[a-z]+$");
const cst_regex* const cst_rx_alphanum = hs_regcomp("^[0-9A-Za-z]+$");
// Needs at least two bytes: "x1" matches, "x" alone does not.
const cst_regex* const cst_rx_identifier = hs_regcomp("^[A-Za-z_][0-9A-Za-z_]+$");
const cst_regex* const cst_rx_int = hs_regcomp("^-?[0-9]+$");
// The three alternatives are digits with a point, plain digits, and a leading point: "-3.", "2e-4"
// and ".5" match, "." does not.
const cst_regex* const cst_rx_double = hs_regcomp("^-?(([0-9]+\\.[0-9]*)|([0-9]+)|(\\.[0-9]+))([eE][-+]?[0-9]+)?$");
// Groups of three are required after the first comma: "1,234,567.5" matches, "1234" and "1,23" do
// not.
const cst_regex* const cst_rx_commaint = hs_regcomp("^[0-9][0-9]?[0-9]?,([0-9][0-9][0-9],)*[0-9][0-9][0-9](\\.[0-9]+)?$");
const cst_regex* const cst_rx_digits = hs_regcomp("^[0-9][0-9]*$");
const cst_regex* const cst_rx_dotted_abbrev = hs_regcomp("^([A-Za-z]\\.)*[A-Za-z]$");

// Copies a pointer set above. Initialization within one source file runs from top to bottom, so
// this must stay below cst_rx_dotted_abbrev.
const cst_regex* const cst_regex_table[1] = {cst_rx_dotted_abbrev};

const cst_regex* const wandm = hs_regcomp(
    "^[0-9,]*[0-9]+(lb|LB|lbs|LBS|ft|FT|kg|km|oz|hz|Hz|HZ|KHz|MHz|GHz|cm|mm|ml|KB|MB|GB|TB)$");
const cst_regex* const digits2dash = hs_regcomp("^([0-9]+-.)+[0-9]+$");
const cst_regex* const digitsslashdigits = hs_regcomp("^[0-9]+/[0-9]+$");
// Unlike cst_rx_dotted_abbrev, this rejects a lone "A" and allows a final point, as in "U.S.".
const cst_regex* const dottedabbrevs = hs_regcomp("^([A-Za-z]\\.)+[A-Za-z]\\.?$");
const cst_regex* const numbertimexm = hs_regcomp("^[0-9]?[0-9][:.][0-5][0-9][ap]m$");
const cst_regex* const numbertime = hs_regcomp("^[0-9]?[0-9]:[0-5][0-9]$");
const cst_regex* const threedigits = hs_regcomp("^[0-9][0-9][0-9]$");
const cst_regex* const fourdigits = hs_regcomp("^[0-9][0-9][0-9][0-9]$");
const cst_regex* const sevenphonenumber = hs_regcomp("^[0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]$");
const cst_regex* const numess = hs_regcomp("^[0-9]+s$");
const cst_regex* const drst = hs_regcomp("^([dD][Rr]|[Ss][tT])$");
const cst_regex* const romannums = hs_regcomp("^(II?I?|IV|VI?I?I?|IX|X[VIX]*)$");
const cst_regex* const illion = hs_regcomp("^.*illion$");
const cst_regex* const usmoney = hs_regcomp("^\\$[0-9,]+(\\.[0-9]+)?$");
const cst_regex* const hasvowel = hs_regcomp("^.*[aeiouAEIOU].*$");
// The suffix is not checked against the number: "1,000th" matches, and so does "1th".
const cst_regex* const ordinal_number = hs_regcomp("^[0-9][0-9,]*(th|TH|st|ST|nd|ND|rd|RD)$");
