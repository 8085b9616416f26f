// The Japanese and Korean front end behind the voice's front-end seam.
#pragma once

#include <memory>

#include "common/cursor.h"
#include "wrapper/stages.h"

namespace frontjk {

// A facade over the dictionary container the cursor spans, for a voice of `language` ('j' or 'k'); null
// when the container cannot be loaded or the English front end cannot be started.
std::unique_ptr<tts::FrontEnd> makeJapaneseKoreanFrontEnd(tts::Cursor model, char language);

}  // namespace frontjk
