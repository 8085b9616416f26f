// Recurrent layers of the phrasing model: an LSTM with 8-bit gate weights (one scale per gate unit) and
// its variant that projects the output to half the cell size and feeds that back. Gate pre-activations
// are int8 x int8 products summed in int32, each input row quantised on the fly with one scale; the
// cell arithmetic runs in float.
//
// Gates come in four blocks of c units: input gate, cell candidate, forget gate, output gate. The forget
// gate gets +1 before its sigmoid at every step. There are no peepholes and no clipping.
//
// Buffer form (K = input_dim + recurrent width; sizes from the constructor):
//   LSTM, compressed:        int8 scale block of 4c rows x K codes; bias as a 1 x 4c min-range block
//   LSTM, plain:             K x 4c float32 weights (row = input position); 4c float32 biases
//   projection, compressed:  int8 scale block of 4c x K; 4c float32 biases; c x c/2 float32 projection
//   projection, plain:       K x 4c float32 weights; 4c float32 biases; c x c/2 float32 projection
// A plain load derives the 8-bit form from the float weights, so both loads compute alike.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"
#include "front/prosody/pl_data_descriptor.h"

class PLLstmLayer {
public:
    // The third argument is not kept; the fourth is kept and not used.
    PLLstmLayer(int input_dim, int cell_dim, int, int fourth_arg);
    virtual ~PLLstmLayer() = default;
    PLLstmLayer(const PLLstmLayer&) = delete;
    PLLstmLayer& operator=(const PLLstmLayer&) = delete;

    // Runs each of the B sequences of in (shape {B, T, input_dim}) from a zero state and writes
    // B * T rows of get_outdim() floats to out->data (room provided by the caller). False, writing
    // nothing, for an input of another width, a layer not loaded or memory not to be had.
    virtual bool ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out);
    // False after "ERROR: Cannot open file %s\n" when a file cannot be opened.
    virtual bool FromFile(const char* prefix);
    // False, with the cursor failed, when the layer's bytes are not all there.
    virtual bool FromBuf(tts::Cursor& cursor, char compressed);
    virtual int get_outdim() const { return cell_dim; }

    // K, the gate product's inputs per row: the input and the fed-back output.
    int gateInputs() const { return input_dim + get_outdim(); }

    int fourth_arg;
    std::vector<int8_t> weights_q;    // 4c rows of K codes: row j = gate unit j
    std::vector<float> weight_scales;  // 4c
    int input_dim;
    int cell_dim;
    PLDataDescriptor<float> weights;  // {K, 4c}
    PLDataDescriptor<float> bias;     // {4c}

protected:
    struct Recurrent {
        int width;
    };
    PLLstmLayer(int input_dim, int cell_dim, int fourth_arg, Recurrent recurrent);
    // The forward pass; projection is null for the plain layer.
    bool run(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out, const float* projection);
    bool loaded_ = false;
};

class PLLstmProjectionLayer : public PLLstmLayer {
public:
    PLLstmProjectionLayer(int input_dim, int cell_dim, int, int fourth_arg);

    bool ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out) override;
    bool FromFile(const char* prefix) override;
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    int get_outdim() const override { return cell_dim / 2; }

    PLDataDescriptor<float> projection;  // {c, c/2}: row = cell unit
};

// The 8-bit form of float weights {K, N}: codes gets N rows of K codes (row j from column j), scales
// one per column: the column's largest magnitude (at least the smallest normal float) / 127.
void pl_genWeightsC(std::vector<int8_t>& codes, std::vector<float>& scales, const PLDataDescriptor<float>& weights);

// One step's gate product for R rows, then the cell update. Row r's input is the K floats at X + r * ld,
// its gates go to G + r * ld; S + r * ld addresses [previous output | previous cell] and the new output
// and cell go to S + r * ld + off. work holds 8 * R * c floats, xq K bytes.
void pl_lstm_inference_blas(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                            const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq);
void pl_lstmp_inference_blas(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                             const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq,
                             const float* P);
// The same product one gate unit at a time (identical values), and with float weights {K, N}.
void pl_lstm_inference(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                       const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq);
void pl_lstm_inference(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                       float* weights, const float* bias, int c);
// Cell updates: plain (output width c) and projected (output width c/2, P is c x c/2).
void pl_lstm_m(int R, int c, int off, int ld, float* S, float* work);
void pl_lstmp_m(int R, int c, int off, int ld, float* S, float* work, const float* P);

// Row softmax with the fast exponential. A row whose largest score lies outside [-80, 80] has that
// maximum subtracted first, so that no exponential saturates (rows in range are computed as they are).
void plsoftmax(int rows, int cols, int, float* x);
