// Kernels of the LSTM family: 8-bit gate weights, the quantised gate product and the cell update.
//
// Gate columns come in four blocks of h: input gate i, cell candidate j, forget gate f, output gate o.
// A time row of a sequence holds rowWidth = in + 6h floats: x_t, h_{t-1}, c_{t-1} and the 4h gate
// pre-activations of the previous step; columns 0 .. in+h-1 are the concatenated vector [x_t, h_{t-1}]
// that step t multiplies, and step t writes its gates, h_t and c_t into the next time row. Every
// pointer addresses batch row 0; batch row b lies b * batchStride floats further.
#pragma once

#include <cstdint>
#include <vector>

#include "inference/data_descriptor.h"

namespace tts::kernels {

// Quantisation scale of n values (stride apart): the largest magnitude (at least FLT_MIN) times
// 1/127, formed in double and rounded to float.
float codeScale(const float* v, int n, int stride = 1);
// q truncated toward zero into -127..127 (a NaN gives 0).
int8_t toCode(float q);
// The magnitude codeScale starts from m and raises by the n values (stride 1): m, raised to every
// |v| that is strictly greater. codeScale(v, n) = scaleOf(largestMagnitude(v, n, FLT_MIN)).
float largestMagnitude(const float* v, int n, float m);
// m times 1/127, formed in double and rounded to float.
float scaleOf(float m);

}  // namespace tts::kernels

// From float weights [K, G] (row i multiplies element i of the concatenated vector): G column scales
// and G * K codes, column j at j * K, code = W[i][j] / scale[j] truncated.
void genWeightsC(std::vector<int8_t>& codes, std::vector<float>& scales, const DataDescriptor<float>& weights);

// The quantised gate product of one step for every batch row: the inputLen floats at x are coded with
// one scale s, and gates[j] = (s * weightScales[j]) * sum_i code[i] * weightsC[j * inputLen + i] + bias[j].
void lstm_gate_product(const float* x, float* gates, int batch, int gateCols, int inputLen, int batchStride,
                       const int8_t* weightsC, const float* weightScales, const float* bias, int8_t* inputC);

// The cell update of one step. hc addresses h_{t-1} (c_{t-1} follows); the gate pre-activations are
// at hc + rowWidth + 2h; h_t and c_t are written to hc + rowWidth and hc + rowWidth + h.
// scratch holds 7 * batch * h floats. Its tangents are tanhRange's (kernels_elementwise.h), its
// logistic functions the fast logistic.
void lstm_m(int batch, int h, int rowWidth, int batchStride, float* hc, float* scratch);

// The cell update of lstm_m (zoneout: of zoneout_lstm_m with h_{t-1} at hc) in one pass over each
// batch row, on the calling thread: the same operation on every element, in the same order, so the
// same bits; nothing is gathered. Batch rows are taken last to first, so that a row whose next time
// row is the following batch row's current one (calls of one step) writes it after that row has
// read it, as lstm_m's gathering does.
void lstm_cell_rows(int batch, int h, int rowWidth, int batchStride, float* hc, bool zoneout, float z,
                    float oneMinusZ);

// One step: lstm_gate_product, then lstm_m.
void lstm_inference_blas(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                         int batchStride, int rowWidth, const int8_t* weightsC, const float* weightScales,
                         const float* bias, int h, int8_t* inputC);
// The same step, one gate column at a time (identical results).
void lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                    int batchStride, int rowWidth, const int8_t* weightsC, const float* weightScales,
                    const float* bias, int h, int8_t* inputC);
// The same step with float weights [inputLen][gateCols]: bias, then the BLAS product.
void lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                    int batchStride, int rowWidth, float* weights, const float* bias, int h);

// The cell update with the zoneout mix: c_t = z c_{t-1} + (1-z) c~_t, h_t = z h_{t-1} + (1-z) h~_t,
// h~_t taken from the mixed cell; hPrev addresses h_{t-1} of batch row 0.
void zoneout_lstm_m(int batch, int h, int rowWidth, int batchStride, float* hc, float* scratch, float z,
                    float oneMinusZ, const float* hPrev);
void zoneout_lstm_inference_blas(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                                 int inputLen, int batchStride, int rowWidth, const int8_t* weightsC,
                                 const float* weightScales, const float* bias, int h, int8_t* inputC, float z,
                                 float oneMinusZ);
void zoneout_lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                            int inputLen, int batchStride, int rowWidth, const int8_t* weightsC,
                            const float* weightScales, const float* bias, int h, int8_t* inputC, float z,
                            float oneMinusZ);
void zoneout_lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                            int inputLen, int batchStride, int rowWidth, float* weights, const float* bias, int h,
                            float z, float oneMinusZ);
