// Text analysis with phrase-break prediction, phrasing and pause insertion: where prosodic phrases end,
// the pauses put there, and the SSML attributes carried from tokens down to segments.
#pragma once
#include "front-english/cst_utterance.h"

// Room the callers give for the per-token word counts.
constexpr int ENG_MAX_TOKEN_WORDS = 1000;

// Builds the Word relation like default_textanalysis, writes token_words[*token_count++] for every token
// (never more than ENG_MAX_TOKEN_WORDS entries in all) and stores the predicted break flags.
cst_utterance* default_textanalysis_ttsinfo(cst_utterance* u, int* token_words, int* token_count);
cst_utterance* default_phrasing(cst_utterance* u);
cst_utterance* default_pause_insertion(cst_utterance* u);
