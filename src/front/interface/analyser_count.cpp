/*
 * Keeps one count behind a mutex and starts or frees the English front end under that same lock,
 * so no other caller can act between a count change and its start or free.
 */
#include "front/interface/analyser_count.h"

#include <mutex>

#include "front-english/eng_entry.h"

namespace front {

namespace {

std::mutex ta_mutex;
int ta_num = 0;

}  // namespace

void count_analyser(const char* eng) {
    std::lock_guard<std::mutex> lock(ta_mutex);
    if (ta_num == 0) {
        if (eng != nullptr) {
            initeng_new(eng);
        } else {
            InitEng();
        }
    }
    ++ta_num;
}

void uncount_analyser() noexcept {
    std::lock_guard<std::mutex> lock(ta_mutex);
    if (--ta_num < 1) {
        FreeEng();
        // Without this reset, an uncount at zero would leave -1 and the next count_analyser would
        // skip the start.
        ta_num = 0;
    }
}

int analyser_count() {
    std::lock_guard<std::mutex> lock(ta_mutex);
    return ta_num;
}

}  // namespace front
