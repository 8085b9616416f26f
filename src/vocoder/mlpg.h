// Log-F0 trajectory generation: maximum-likelihood parameter generation with delta and delta-delta
// windows and fixed precisions over the voiced runs of a frame buffer.
#pragma once

// Rewrites field 1 of each of the count frames (stride dim >= 4): the generated log F0 for voiced frames
// (field 0 >= 0.5), -1.0e10 for unvoiced ones. No state survives a call: the buffer's first and last
// frames are edges of their runs.
void do_mlpg(float* frames, int count, int dim);

namespace voc {
// Small allocation helpers (zero-filled C blocks and row matrices).
void* HTS_calloc(unsigned long count, unsigned long size);
void HTS_free(void* p);
float** HTS_alloc_matrix(int rows, int cols);
void HTS_free_matrix(float** m, int rows);

constexpr float kLogZero = -1.0e10f;
}  // namespace voc
