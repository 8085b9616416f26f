/*
 * Keeps one current image set per language in a process-wide pair of shared pointers behind a
 * single mutex. Readers copy a pointer under the lock and then work without it, while an install
 * swaps the new set in and lets go of the old one after unlocking.
 */
#include "front-japan/korea/src/image_set.h"

#include <mutex>

namespace KrMeCab {

namespace {

struct CurrentSets {
  std::mutex mutex;
  std::shared_ptr<const ImageSet> japanese;
  std::shared_ptr<const ImageSet> korean;

  std::shared_ptr<const ImageSet>& of(Language language) {
    return language == Language::Japanese ? japanese : korean;
  }
};

CurrentSets& current_sets() {
  // Built on first use, which C++ makes thread-safe, so callers do not depend on the order of
  // static initialisation.
  static CurrentSets sets;
  return sets;
}

}  // namespace

std::shared_ptr<const ImageSet> ImageSet::create(const DictionaryImages& images,
                                                 std::shared_ptr<const void> owner,
                                                 std::shared_ptr<const void> extra,
                                                 std::string* error) {
  if (!validate_images(images, error)) return nullptr;
  return std::make_shared<const ImageSet>(images, std::move(owner), std::move(extra));
}

std::shared_ptr<const ImageSet> current_images(Language language) {
  CurrentSets& sets = current_sets();
  std::lock_guard<std::mutex> lock(sets.mutex);
  // The returned copy is made before `lock` is destroyed, so the reference is taken while no
  // install can replace the slot.
  return sets.of(language);
}

void install_images(Language language, std::shared_ptr<const ImageSet> set) {
  CurrentSets& sets = current_sets();
  std::shared_ptr<const ImageSet> previous;
  {
    std::lock_guard<std::mutex> lock(sets.mutex);
    previous = std::move(sets.of(language));
    sets.of(language) = std::move(set);
  }
  // `previous` goes here, outside the lock, unless an analysis still holds it.
}

}  // namespace KrMeCab
