// Acyclic finite-state acceptors over 7-bit symbols, as compact transition arrays: the transitions of
// state s are the entries from index s up to the next 0; entry e goes on symbol e % vocab_size to state
// e / vocab_size.
#pragma once
#include <cstdint>

struct cst_fsm {
    int32_t vocab_size;
    int32_t num_transitions;
    const uint16_t* transitions;
};

// The next state, or -1 when the state has no transition on the symbol.
int fsm_transition(const cst_fsm* fsm, int state, int symbol);

// Letters before the first vowel and after the last vowel (read right to left) of a sayable word.
extern const cst_fsm us_aswd_onset_fsm;
extern const cst_fsm us_aswd_coda_fsm;
