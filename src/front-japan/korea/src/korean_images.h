// Read access to the current Korean dictionary images. Each accessor reads the process-wide current
// Korean set (null / 0 when none is installed); a pointer stays valid while that set stays installed
// or while an analysis holds it. An analysis should take current_images(Language::Korean) once at its
// start and read its images() instead, so that all its parts see one set.
#pragma once

#include <cstdint>

const char* getcharbin_kr();
int getcharlen_kr();                  // bytes
const std::uint16_t* getmatrixbin_kr();
int getmatrixlen_kr();                // 16-bit words
const char* getsysdict_kr();
int getsyslen_kr();                   // bytes
const char* getunkdict_kr();
int getunklen_kr();                   // bytes
