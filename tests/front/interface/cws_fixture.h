// A segmenter block small enough for the driver's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "small_front_model.h"

namespace front_test {

// The smallest segmenter the reader accepts, knowing only the comma.
inline std::string cwsBlock() { return small_model::lexiconCwsBlock({{"，", 0, 60}}); }  // tag 60: "w"

}  // namespace front_test
