// The full-context label of one context record.
#include "front/interface/xlab.h"

namespace front {

// The -1 test keeps a minus sign out of the label for unset fields, since std::to_string(-1) would
// add a '-' and that character is itself a separator.
std::string Xlab::int2str(int value) { return value == -1 ? std::string("x") : std::to_string(value); }

// With phone "a", previous "b", next "c", voiced 1 and zero_initial 0, the label opens
// "-a+b#c+1$0".
void Xlab::genLabel() {
    // Trained models match these separators literally: current phone after "-", previous after "+".
    std::string s;
    s.reserve(160);
    auto num = [&s](char sep, int v) {
        s += sep;
        s += int2str(v);
    };
    s += '-';
    s += phone;
    s += '+';
    s += prev_phone;
    s += '#';
    s += next_phone;
    num('+', voiced);
    num('$', zero_initial);
    num('+', prev2_tone);
    num('&', prev_tone);
    num('+', tone);
    num('!', next_tone);
    num('+', next2_tone);
    // gen_fastspeech_feat finds four position classes by the first '|', ';' and '=' and the '+'
    // beside each, so this field order and these separators must change together with that parser.
    num('|', position_class[0][1]);
    num('+', position_class[1][2]);
    num(';', position_class[2][4]);
    num('+', position_class[2][5]);
    num('=', position_class[4][5]);
    num('+', fwd_index[1][4]);
    num('@', fwd_index[1][5]);
    num('+', fwd_index[2][5]);
    num('^', fwd_index[4][5]);
    num('+', bwd_index[1][4]);
    num('_', bwd_index[1][5]);
    num('+', bwd_index[2][5]);
    num('-', bwd_index[4][5]);
    num('#', unit_count[1][4]);
    num('$', unit_count[1][5]);
    num('#', unit_count[2][5]);
    num('&', unit_count[4][5]);
    num('#', fwd_index[2][4]);
    num('!', bwd_index[2][4]);
    num('#', unit_count[2][4]);
    s += '|';
    label = std::move(s);
}

bool is_pause_phone(std::string_view phone) {
    return phone == "sil" || phone == "pau" || phone == "eng_sil" || phone == "eng_sp";
}

}  // namespace front
