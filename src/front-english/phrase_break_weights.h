// Trained data of the phrase-break predictor (written by tools/gen/english/gen_phrase_break.py).
//
// Layout (plain row-major float arrays, read directly; no reader):
//   phrase_break_vocabulary[r]  vocabulary entry r (0..998); a token's index is the first of entries
//                               0..997 equal to it, every other token 998
//   wordemb[r][c]               embedding of vocabulary index r (row 999 is padding, all zero)
//   fc1[k][j], fc1_bias[j]      first layer: input feature k (0..62) to hidden unit j (0..19)
//   fc2[j][0], fc2_bias[0]      output layer
// An input row holds the embeddings of the previous token, the token and the next token (the token's
// own for the first previous and the last next), then b + f, b / (b + f) and f / (b + f), where b and
// f are the token distances back and forward to the nearest of "," "." "?" "!" (the first token and
// the last token count as boundaries; with no mark ahead, f is the distance to the last token; when
// both are 0 the three are 1, 0, 0). hidden = sigmoid(row x fc1 + fc1_bias);
// probability = sigmoid(hidden x fc2 + fc2_bias).
#pragma once

extern const char* const phrase_break_vocabulary[999];
extern const float wordemb[1000][20];
extern const float fc1[63][20];
extern const float fc1_bias[20];
extern const float fc2[20][1];
extern const float fc2_bias[1];
