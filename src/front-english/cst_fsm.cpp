/*
 * Steps an acceptor by scanning one state's zero-ended entries; with vocab_size 128, entry 389
 * takes symbol 5 to state 3.
 */
#include "front-english/cst_fsm.h"

int fsm_transition(const cst_fsm* fsm, int state, int symbol) {
    if (!fsm || state < 0 || fsm->vocab_size <= 0) return -1;
    for (int i = state; i < fsm->num_transitions && fsm->transitions[i] != 0; ++i)
        if (fsm->transitions[i] % fsm->vocab_size == symbol) return fsm->transitions[i] / fsm->vocab_size;
    return -1;
}
