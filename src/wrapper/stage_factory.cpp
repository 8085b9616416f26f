/*
 * Keeps the current factory behind a mutex as a shared immutable object; registering swaps the
 * pointer instead of editing the object, so a snapshot handed out earlier stays unchanged and
 * alive while its holder keeps it.
 */
#include "wrapper/stage_factory.h"

#include <mutex>

namespace tts {

namespace {

struct Registry {
    std::mutex mutex;
    std::shared_ptr<const StageFactory> factory = std::make_shared<const StageFactory>();
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void registerStages(StageFactory factory) {
    auto next = std::make_shared<const StageFactory>(std::move(factory));
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.factory = std::move(next);
}

std::shared_ptr<const StageFactory> registeredStages() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.factory;
}

}  // namespace tts
