// The US English phone set: 50 phones with eight articulatory features each.
#include "front-english/cst_phoneset.h"

namespace {

const char* const kFeatureNames[] = {"vc", "vlng", "vheight", "vfront", "vrnd", "ctype", "cplace", "cvox", nullptr};

constexpr cst_val kV0 = cst_const_string("+");
constexpr cst_val kV1 = cst_const_string("l");
constexpr cst_val kV2 = cst_const_string("3");
constexpr cst_val kV3 = cst_const_string("-");
constexpr cst_val kV4 = cst_const_string("0");
constexpr cst_val kV5 = cst_const_string("s");
constexpr cst_val kV6 = cst_const_string("1");
constexpr cst_val kV7 = cst_const_string("2");
constexpr cst_val kV8 = cst_const_string("d");
constexpr cst_val kV9 = cst_const_string("a");
constexpr cst_val kV10 = cst_const_string("r");
constexpr cst_val kV11 = cst_const_string("p");
constexpr cst_val kV12 = cst_const_string("f");
constexpr cst_val kV13 = cst_const_string("n");
constexpr cst_val kV14 = cst_const_string("b");
constexpr cst_val kV15 = cst_const_string("v");
constexpr cst_val kV16 = cst_const_string("g");
const cst_val* const kFeatureValues[] = {&kV0, &kV1, &kV2, &kV3, &kV4, &kV5, &kV6, &kV7, &kV8, &kV9, &kV10, &kV11, &kV12, &kV13, &kV14, &kV15, &kV16, nullptr};

const char* const kPhoneNames[] = {
    "aa", "ae", "ah", "ao", "aw", "ax", "axr", "ay", "b", "ch", "d", "dh", "dx", "eh", "el", "em", "en", "er", "ey", "f", "g", "hh", "hv", "ih", "iy", "jh", "k", "l", "m", "n", "nx", "ng", "ow", "oy", "p", "r", "s", "sh", "t", "th", "uh", "uw", "v", "w", "y", "z", "zh", "pau", "h#", "brth", nullptr};

const int32_t kRow_aa[] = {0, 1, 2, 2, 3, 4, 4, 4};  // aa: + l 3 3 - 0 0 0
const int32_t kRow_ae[] = {0, 5, 2, 6, 3, 4, 4, 4};  // ae: + s 3 1 - 0 0 0
const int32_t kRow_ah[] = {0, 5, 7, 7, 3, 4, 4, 4};  // ah: + s 2 2 - 0 0 0
const int32_t kRow_ao[] = {0, 1, 2, 2, 0, 4, 4, 4};  // ao: + l 3 3 + 0 0 0
const int32_t kRow_aw[] = {0, 8, 2, 7, 3, 4, 4, 4};  // aw: + d 3 2 - 0 0 0
const int32_t kRow_ax[] = {0, 9, 7, 7, 3, 4, 4, 4};  // ax: + a 2 2 - 0 0 0
const int32_t kRow_axr[] = {0, 9, 7, 7, 3, 10, 9, 0};  // axr: + a 2 2 - r a +
const int32_t kRow_ay[] = {0, 8, 2, 7, 3, 4, 4, 4};  // ay: + d 3 2 - 0 0 0
const int32_t kRow_b[] = {3, 4, 4, 4, 4, 5, 1, 0};  // b: - 0 0 0 0 s l +
const int32_t kRow_ch[] = {3, 4, 4, 4, 4, 9, 11, 3};  // ch: - 0 0 0 0 a p -
const int32_t kRow_d[] = {3, 4, 4, 4, 4, 5, 9, 0};  // d: - 0 0 0 0 s a +
const int32_t kRow_dh[] = {3, 4, 4, 4, 4, 12, 8, 0};  // dh: - 0 0 0 0 f d +
const int32_t kRow_dx[] = {3, 9, 4, 4, 4, 5, 9, 0};  // dx: - a 0 0 0 s a +
const int32_t kRow_eh[] = {0, 5, 7, 6, 3, 4, 4, 4};  // eh: + s 2 1 - 0 0 0
const int32_t kRow_el[] = {0, 5, 4, 4, 4, 1, 9, 0};  // el: + s 0 0 0 l a +
const int32_t kRow_em[] = {0, 5, 4, 4, 4, 13, 1, 0};  // em: + s 0 0 0 n l +
const int32_t kRow_en[] = {0, 5, 4, 4, 4, 13, 9, 0};  // en: + s 0 0 0 n a +
const int32_t kRow_er[] = {0, 9, 7, 7, 3, 10, 4, 4};  // er: + a 2 2 - r 0 0
const int32_t kRow_ey[] = {0, 8, 7, 6, 3, 4, 4, 4};  // ey: + d 2 1 - 0 0 0
const int32_t kRow_f[] = {3, 4, 4, 4, 4, 12, 14, 3};  // f: - 0 0 0 0 f b -
const int32_t kRow_g[] = {3, 4, 4, 4, 4, 5, 15, 0};  // g: - 0 0 0 0 s v +
const int32_t kRow_hh[] = {3, 4, 4, 4, 4, 12, 16, 3};  // hh: - 0 0 0 0 f g -
const int32_t kRow_hv[] = {3, 4, 4, 4, 4, 12, 16, 0};  // hv: - 0 0 0 0 f g +
const int32_t kRow_ih[] = {0, 5, 6, 6, 3, 4, 4, 4};  // ih: + s 1 1 - 0 0 0
const int32_t kRow_iy[] = {0, 1, 6, 6, 3, 4, 4, 4};  // iy: + l 1 1 - 0 0 0
const int32_t kRow_jh[] = {3, 4, 4, 4, 4, 9, 11, 0};  // jh: - 0 0 0 0 a p +
const int32_t kRow_k[] = {3, 4, 4, 4, 4, 5, 15, 3};  // k: - 0 0 0 0 s v -
const int32_t kRow_l[] = {3, 4, 4, 4, 4, 1, 9, 0};  // l: - 0 0 0 0 l a +
const int32_t kRow_m[] = {3, 4, 4, 4, 4, 13, 1, 0};  // m: - 0 0 0 0 n l +
const int32_t kRow_n[] = {3, 4, 4, 4, 4, 13, 9, 0};  // n: - 0 0 0 0 n a +
const int32_t kRow_nx[] = {3, 4, 4, 4, 4, 13, 8, 0};  // nx: - 0 0 0 0 n d +
const int32_t kRow_ng[] = {3, 4, 4, 4, 4, 13, 15, 0};  // ng: - 0 0 0 0 n v +
const int32_t kRow_ow[] = {0, 8, 7, 2, 0, 4, 4, 4};  // ow: + d 2 3 + 0 0 0
const int32_t kRow_oy[] = {0, 8, 7, 2, 0, 4, 4, 4};  // oy: + d 2 3 + 0 0 0
const int32_t kRow_p[] = {3, 4, 4, 4, 4, 5, 1, 3};  // p: - 0 0 0 0 s l -
const int32_t kRow_r[] = {3, 4, 4, 4, 4, 10, 9, 0};  // r: - 0 0 0 0 r a +
const int32_t kRow_s[] = {3, 4, 4, 4, 4, 12, 9, 3};  // s: - 0 0 0 0 f a -
const int32_t kRow_sh[] = {3, 4, 4, 4, 4, 12, 11, 3};  // sh: - 0 0 0 0 f p -
const int32_t kRow_t[] = {3, 4, 4, 4, 4, 5, 9, 3};  // t: - 0 0 0 0 s a -
const int32_t kRow_th[] = {3, 4, 4, 4, 4, 12, 8, 3};  // th: - 0 0 0 0 f d -
const int32_t kRow_uh[] = {0, 5, 6, 2, 0, 4, 4, 4};  // uh: + s 1 3 + 0 0 0
const int32_t kRow_uw[] = {0, 1, 6, 2, 0, 4, 4, 4};  // uw: + l 1 3 + 0 0 0
const int32_t kRow_v[] = {3, 4, 4, 4, 4, 12, 14, 0};  // v: - 0 0 0 0 f b +
const int32_t kRow_w[] = {3, 4, 4, 4, 4, 10, 1, 0};  // w: - 0 0 0 0 r l +
const int32_t kRow_y[] = {3, 4, 4, 4, 4, 10, 11, 0};  // y: - 0 0 0 0 r p +
const int32_t kRow_z[] = {3, 4, 4, 4, 4, 12, 9, 0};  // z: - 0 0 0 0 f a +
const int32_t kRow_zh[] = {3, 4, 4, 4, 4, 12, 11, 0};  // zh: - 0 0 0 0 f p +
const int32_t kRow_pau[] = {3, 4, 4, 4, 4, 4, 4, 3};  // pau: - 0 0 0 0 0 0 -
const int32_t kRow_h_hash[] = {3, 4, 4, 4, 4, 4, 4, 3};  // h#: - 0 0 0 0 0 0 -
const int32_t kRow_brth[] = {3, 4, 4, 4, 4, 4, 4, 3};  // brth: - 0 0 0 0 0 0 -

const int32_t* const kPhoneFeatures[] = {
    kRow_aa, kRow_ae, kRow_ah, kRow_ao, kRow_aw, kRow_ax, kRow_axr, kRow_ay, kRow_b, kRow_ch, kRow_d, kRow_dh, kRow_dx, kRow_eh, kRow_el, kRow_em, kRow_en, kRow_er, kRow_ey, kRow_f, kRow_g, kRow_hh, kRow_hv, kRow_ih, kRow_iy, kRow_jh, kRow_k, kRow_l, kRow_m, kRow_n, kRow_nx, kRow_ng, kRow_ow, kRow_oy, kRow_p, kRow_r, kRow_s, kRow_sh, kRow_t, kRow_th, kRow_uh, kRow_uw, kRow_v, kRow_w, kRow_y, kRow_z, kRow_zh, kRow_pau, kRow_h_hash, kRow_brth, nullptr};

}  // namespace

const cst_phoneset us_phoneset = {"us", kFeatureNames, kFeatureValues, kPhoneNames, "pau", 50, kPhoneFeatures};
