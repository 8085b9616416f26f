// Loading and releasing the process-wide dictionary images of Japanese and Korean voices.
//
// A load decodes a dictionary container, checks its images once and, only when all of that succeeds,
// makes them the language's current image set; a failed load leaves the previous set in place. A
// release drops the current set; analyses still running on it keep it until they end. Each failure is
// reported as one "ERROR: " line on standard error.
#pragma once

namespace KrMeCab {
class ImageSet;
}

// Japanese container from a file or from `len` bytes at `buf` (only read during the call).
bool loaddict_jp(const char* path);
bool loadmem_jp(const char* buf, long len);
void freedict_jp();

// Korean container (four dictionary parts and the break predictor's model, whose weights live with the
// Korean image set).
bool loaddict_kr(const char* path);
bool loadmem_kr(const char* buf, long len);
void freedict_kr();

// The least length of the Korean break predictor's model part: what reading its weights takes.
constexpr long kKoreanModelMinBytes = 509460;
