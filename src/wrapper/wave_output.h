// Float samples to 16-bit PCM with volume and echo, and the small signal helpers beside it.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <vector>

namespace tts {

// Writes n PCM samples into `out` (2 x n bytes, machine byte order) for the source samples wav[start]
// to wav[start + n - 1]. Without a delayed tap (maxDelay 0) a sample is volume x wav[i]; otherwise it is
// volume x the sum over every tap k with delays[k] <= i of gains[k] x wav[i - delays[k]], so echoes
// reach back into samples converted by earlier calls (the caller keeps the whole utterance in wav).
// Values are clipped to [-32768, 32767] and truncated toward zero.
void copyWav(const float* wav, int start, char* out, int n, float volume, int maxDelay,
             const std::vector<int>& delays, const std::vector<float>& gains);
// The same over a window of the utterance's samples: window[0] is sample `windowStart`, and the window
// holds every sample from start - maxDelay (or the utterance's first) to start + n - 1, so a caller
// keeps only the echo's reach behind what it has still to convert.
void copyWav(const float* window, int64_t windowStart, int64_t start, char* out, int n, float volume, int maxDelay,
             const std::vector<int>& delays, const std::vector<float>& gains);

// Seconds from begin to end.
float getTimeLen(const timeval& begin, const timeval& end);

// Overlap-adds `period` into out[0, outLength), its sample L/2 - 1 (L = period length) at `center`.
// Returns the period index one past the last sample added; when nothing falls inside `out`, the number
// of period samples lying before its start.
int copyPeriodWav(float* out, int center, const std::vector<float>& period, int outLength);

// Averages the spectral part (elements 7 to 47) of the voiced 48-float frame a with those of its
// voiced neighbours b and c (a frame is voiced when element 0 is above 0.5). b and c stay as they are.
void smoothframe48(float* a, const float* b, const float* c);

// Causal three-frame moving average of the spectral part over n >= 2 frames of 48 floats, continued
// from the previous block through `history` (96 floats: that block's last two frames) when `continued`
// is non-zero. Leaves the block's last two frames, as they were on entry, in `history`.
void smooth3(float* history, int continued, float* frames, int n);

}  // namespace tts
