// Break levels of an utterance's syllable tokens: 1.0 syllable, 2.0 word, 3.0 phonological phrase,
// 4.0 intonational phrase boundary after the token.
#pragma once

#include <string>
#include <vector>

#include "front-japan/korea/gru_model.h"

namespace Krfront {

// Appends one level per token to `levels`. The default is 2.0 for a token ending with a blank and for
// the last token, 1.0 otherwise. Then, first rule that applies: a token starting with an ASCII letter
// gets 2.0; a token holding any of , . ? ! ; gets 4.0; the network's class 0 gives 4.0 and class 1 gives
// 3.0; otherwise the default stays. With no model (null) the network gives no class. `tags` runs
// parallel to `tokens` (a missing tag counts as empty).
void ppredict(const GruModel* model, const std::vector<std::string>& tokens, const std::vector<std::string>& tags,
              std::vector<float>& levels);

}  // namespace Krfront
