// Makes the library's own stages the stages of every voice that libttsengine.so opens: registered once,
// when the library is loaded.
#include "wrapper/real_stages.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    try {
        tts::registerStages(tts::realStages());
        return true;
    } catch (...) {
        // Out of memory while the library loads: voices then fail to open with their clear message.
        return false;
    }
}();

}  // namespace
