// The current Japanese dictionary images, part by part.
//
// Each call reads the current Japanese image set at that moment (null and 0 when none is loaded). The
// pointers stay valid only while that set is current or held: an analysis takes the set itself
// (KrMeCab::current_images) at its start and reads through that instead.
#pragma once

#include <cstdint>

const char* getcharbin_jp();
int getcharlen_jp();  // bytes
const std::uint16_t* getmatrixbin_jp();
int getmatrixlen_jp();  // 16-bit words
const char* getsysdict_jp();
int getsyslen_jp();  // bytes
const char* getunkdict_jp();
int getunklen_jp();  // bytes
