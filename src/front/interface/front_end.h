// The text analyser behind the voice's front-end seam.
#pragma once

#include <memory>

#include "common/cursor.h"
#include "wrapper/stages.h"

namespace front {

// Reads the front model the cursor spans for a voice of the given language (0 when the voice does not
// say); null when it cannot be read. Only a Mandarin voice builds its Mandarin-only tables at load; a
// model on a retained cursor is read where it lies.
std::unique_ptr<tts::FrontEnd> makeMandarinFrontEnd(tts::Cursor model, char language = 0);

}  // namespace front
