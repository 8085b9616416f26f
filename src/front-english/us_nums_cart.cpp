// The classification tree that says how an all-digit token is read: "year", "ordinal", "cardinal" or
// "digits".
#include "front-english/us_expand.h"

namespace {

// The first number in each kNodes row indexes this array, so inserting or reordering names changes
// what every test reads. The prefixes p. and n. step to the previous and next token, and doubled
// ones go two tokens away.
const char* const kFeatureNames[] = {"num_digits",          "p.token_pos_guess",   "month_range", "n.token_pos_guess",
                                     "p.p.token_pos_guess", "n.n.token_pos_guess", "name",        nullptr};

// Lengths are whole numbers, so this limit separates tokens of up to three digits from longer
// ones. In the same way 2 separates single digits from the rest, and 4.4, 4.6 and 4.8 all separate
// four digits from five or more.
constexpr cst_val kLt_3_8 = cst_const_float(3.8f);
constexpr cst_val kIs_month = cst_const_string("month");
// A string, not a number, to match what f_month_range returns. "0" means that the token cannot be
// a day of a month.
constexpr cst_val kIs_0 = cst_const_string("0");
constexpr cst_val kClass_year = cst_const_string("year");
constexpr cst_val kClass_ordinal = cst_const_string("ordinal");
constexpr cst_val kClass_cardinal = cst_const_string("cardinal");
constexpr cst_val kIs_numeric = cst_const_string("numeric");
constexpr cst_val kLt_2 = cst_const_float(2.0f);
constexpr cst_val kIs_sym = cst_const_string("sym");
constexpr cst_val kClass_digits = cst_const_string("digits");
constexpr cst_val kLt_302_3 = cst_const_float(302.3f);
constexpr cst_val kIs_flight = cst_const_string("flight");
constexpr cst_val kIs_a = cst_const_string("a");
constexpr cst_val kLt_669_2 = cst_const_float(669.2f);
// Together with 392.6 and 436.2 this cuts out a narrow band: on the path that reaches these tests,
// 380 is read as digits, while 350 and 400 are cardinals.
constexpr cst_val kLt_373_2 = cst_const_float(373.2f);
constexpr cst_val kLt_436_2 = cst_const_float(436.2f);
constexpr cst_val kLt_392_6 = cst_const_float(392.6f);
constexpr cst_val kLt_716_5 = cst_const_float(716.5f);
constexpr cst_val kLt_773_6 = cst_const_float(773.6f);
constexpr cst_val kIs__other_ = cst_const_string("_other_");
constexpr cst_val kLt_4_4 = cst_const_float(4.4f);
// With 1773.4 this bounds the years after an ordinary word. In "in 1995" the number lies between
// the limits and is a year, while 1500 and 3000 in the same place are cardinals.
constexpr cst_val kLt_2959_6 = cst_const_float(2959.6f);
constexpr cst_val kLt_1773_4 = cst_const_float(1773.4f);
constexpr cst_val kIs_to = cst_const_string("to");
constexpr cst_val kLt_4_6 = cst_const_float(4.6f);
constexpr cst_val kLt_4_8 = cst_const_float(4.8f);
constexpr cst_val kLt_2880 = cst_const_float(2880.0f);
// This test and the 1306.4 one below it apply after a word that is neither numeric nor "_other_",
// such as a month. Both branches from 1306.4 up to 2880 end in year, so "July 1400" is a year but
// "July 1200" is a cardinal.
constexpr cst_val kLt_1633_2 = cst_const_float(1633.2f);
constexpr cst_val kLt_1306_4 = cst_const_float(1306.4f);
// Each row holds a feature index, an operator, the row to go to when the test fails, and the value
// compared. A test that holds moves on to the next row, so the order of rows is part of the tree,
// and inserting one means renumbering the later targets. For "May 5", row 0 holds (one digit), row
// 1 holds (month before), row 2 fails (5 can be a day) and jumps to row 4, ordinal. "May 99"
// passes row 2 and lands on row 3, year.
const cst_cart_node kNodes[] = {
    {0, CST_CART_OP_LESS, 56, &kLt_3_8},
    {1, CST_CART_OP_IS, 5, &kIs_month},
    {2, CST_CART_OP_IS, 4, &kIs_0},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {0, CST_CART_OP_LEAF, 0, &kClass_ordinal},
    {3, CST_CART_OP_IS, 9, &kIs_month},
    {2, CST_CART_OP_IS, 8, &kIs_0},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_ordinal},
    {3, CST_CART_OP_IS, 19, &kIs_numeric},
    {0, CST_CART_OP_LESS, 16, &kLt_2},
    {1, CST_CART_OP_IS, 15, &kIs_numeric},
    {4, CST_CART_OP_IS, 14, &kIs_sym},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {5, CST_CART_OP_IS, 18, &kIs_sym},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LESS, 27, &kLt_2},
    {5, CST_CART_OP_IS, 26, &kIs_numeric},
    {3, CST_CART_OP_IS, 25, &kIs_sym},
    {2, CST_CART_OP_IS, 24, &kIs_0},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {6, CST_CART_OP_LESS, 35, &kLt_302_3},
    {1, CST_CART_OP_IS, 30, &kIs_flight},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {3, CST_CART_OP_IS, 34, &kIs_sym},
    {1, CST_CART_OP_IS, 33, &kIs_sym},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {1, CST_CART_OP_IS, 37, &kIs_a},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {3, CST_CART_OP_IS, 43, &kIs_sym},
    {5, CST_CART_OP_IS, 42, &kIs_sym},
    {6, CST_CART_OP_LESS, 41, &kLt_669_2},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {6, CST_CART_OP_LESS, 45, &kLt_373_2},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {6, CST_CART_OP_LESS, 49, &kLt_436_2},
    {6, CST_CART_OP_LESS, 48, &kLt_392_6},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {6, CST_CART_OP_LESS, 51, &kLt_716_5},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {6, CST_CART_OP_LESS, 55, &kLt_773_6},
    {1, CST_CART_OP_IS, 54, &kIs__other_},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {1, CST_CART_OP_IS, 62, &kIs_numeric},
    {4, CST_CART_OP_IS, 59, &kIs_month},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {5, CST_CART_OP_IS, 61, &kIs_numeric},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {5, CST_CART_OP_IS, 70, &kIs_numeric},
    {3, CST_CART_OP_IS, 65, &kIs_month},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {3, CST_CART_OP_IS, 67, &kIs_numeric},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {1, CST_CART_OP_IS, 69, &kIs__other_},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {1, CST_CART_OP_IS, 80, &kIs__other_},
    {0, CST_CART_OP_LESS, 77, &kLt_4_4},
    {6, CST_CART_OP_LESS, 76, &kLt_2959_6},
    {6, CST_CART_OP_LESS, 75, &kLt_1773_4},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {4, CST_CART_OP_IS, 79, &kIs__other_},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {3, CST_CART_OP_IS, 82, &kIs_to},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {1, CST_CART_OP_IS, 88, &kIs_sym},
    {4, CST_CART_OP_IS, 85, &kIs_sym},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LESS, 87, &kLt_4_6},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {0, CST_CART_OP_LEAF, 0, &kClass_digits},
    {0, CST_CART_OP_LESS, 96, &kLt_4_8},
    {6, CST_CART_OP_LESS, 95, &kLt_2880},
    {6, CST_CART_OP_LESS, 94, &kLt_1633_2},
    {6, CST_CART_OP_LESS, 93, &kLt_1306_4},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {0, CST_CART_OP_LEAF, 0, &kClass_year},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
    {0, CST_CART_OP_LEAF, 0, &kClass_cardinal},
};

}  // namespace

// A const object at namespace scope is local to its source file by default. The extern declaration
// in the included header gives this one external linkage, so that include must stay. The row count
// is taken from the array and follows any change to it.
const cst_cart us_nums_cart = {kNodes, kFeatureNames, static_cast<int32_t>(sizeof kNodes / sizeof kNodes[0])};
