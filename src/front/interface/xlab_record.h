// The context record of one phone or pause, as the driver's ta hands it out: its SSML settings, its
// phone with its neighbours, and the counts and positions the label is written from (front/interface/
// xlab.h holds the operations that fill and write it). A header of its own, so that the whole-utterance
// inference below the driver reads the records without depending on it.
#pragma once

#include <string>
#include <utility>

namespace front {

struct Xlab {
    std::string ssml_pitch;
    std::string ssml_volume;
    std::string ssml_rate;
    std::string ssml_break_strength;
    std::string ssml_break_time;
    std::string ssml_action_type;
    std::string prev_phone;
    std::string phone;
    std::string next_phone;
    int voiced = -1;
    int zero_initial = -1;
    int tone = -1;
    int prev2_tone = -1;
    int prev_tone = -1;
    int next_tone = -1;
    int next2_tone = -1;
    int break_level = -1;
    // [a][c]: the phone's level-a unit within its level-c unit; only c > a is ever written.
    int fwd_index[5][6];       // 0-based index
    int bwd_index[5][6];       // units after it
    int position_class[5][6];  // 0 first, 1 middle, 2 last, 3 only
    int unit_count[5][6];      // units in the level-c unit
    std::string label;

    Xlab() {
        for (int a = 0; a < 5; ++a) {
            for (int c = 0; c < 6; ++c) {
                fwd_index[a][c] = -1;
                bwd_index[a][c] = -1;
                position_class[a][c] = -1;
                unit_count[a][c] = -1;
            }
        }
    }
    explicit Xlab(std::string phone_name) : Xlab() { phone = std::move(phone_name); }

    // Writes this record's full-context label into `label`. The fill passes must have run.
    void genLabel();
    // "x" for -1, else the decimal value.
    static std::string int2str(int value);
};

}  // namespace front
