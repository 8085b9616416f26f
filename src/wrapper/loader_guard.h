// The exception barrier at the entry of every loader thread.
#pragma once

#include "common/log.h"

#include <exception>

namespace tts {

template <class F>
bool runLoader(const char* what, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        TTS_LOG("%s failed: %s", what, e.what());
    } catch (...) {
        TTS_LOG("%s failed", what);
    }
    return false;
}

}  // namespace tts
