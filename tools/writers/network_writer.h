// Writer of the network buffer: the duration and acoustic networks inside the neural model data.
//
// Layout: int8 compressed flag, int32 record count, then per record int32 type, int32 dim and the
// layer's data. With the flag set, fully connected weights and every bias are 16-bit blocks (mode 0)
// and LSTM gate weights 8-bit column blocks (mode 1); ADDVECTOR/MULVECTOR, FCSIGMOID and LSTMSVD
// data stay float32. Two networks written back to back form the networks of a voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

// 16-bit codes, one min and one step per row: value = min[r] + step[r] * code[r][c].
struct Mode0Block {
    int rows = 0, cols = 0;
    std::vector<float> mins, steps;
    std::vector<uint16_t> codes;  // rows * cols, row-major
};
// 8-bit codes, one scale per row (for gate weights: one row per gate column, K codes each).
struct Mode1Block {
    int rows = 0, cols = 0;
    std::vector<float> scales;
    std::vector<int8_t> codes;  // rows * cols
};

// Each row's min and step = (max - min) / 65535; codes rounded to nearest.
Mode0Block quantise16(const std::vector<float>& values, int rows, int cols);
// Gate columns of float weights [K][G] (row-major): scale = max |w| (at least FLT_MIN) * 1/127 in
// double, rounded to float; code = w / scale truncated (-127..127).
Mode1Block quantise8Columns(const std::vector<float>& weights, int K, int G);

void putMode0(ByteWriter& w, const Mode0Block& b);
void putMode1(ByteWriter& w, const Mode1Block& b);

// The gate weights [K][G] and bias [G] of one LSTM; or, for the compressed form, blocks given as is.
struct LstmWeights {
    int hidden = 0;
    std::vector<float> weights, bias;
    bool hasBlocks = false;
    Mode1Block weightBlock;
    Mode0Block biasBlock;
};

class NetworkWriter {
public:
    explicit NetworkWriter(int8_t compressed = 0) : compressed_(compressed) {}

    NetworkWriter& input(int dim);
    // type 0 (FC), 3 (FCRELU) or 16 (ZEROONERELU); weights [in][dim], bias [dim].
    NetworkWriter& fc(int type, int dim, const std::vector<float>& weights, const std::vector<float>& bias);
    // The compressed form with blocks given as is (flag must be set).
    NetworkWriter& fcBlocks(int type, int dim, const Mode0Block& weights, const Mode0Block& bias);
    NetworkWriter& fcSigmoid(int dim, const std::vector<float>& weights, const std::vector<float>& bias);
    NetworkWriter& relu();
    NetworkWriter& addNoise(int dim);
    // type 4 (ADDVECTOR) or 5 (MULVECTOR): in values, then 3 * in zeros. The record's dim is `dim`.
    NetworkWriter& vector(int type, const std::vector<float>& values, int dim = -1);
    NetworkWriter& lstm(const LstmWeights& l);
    NetworkWriter& zoneoutLstm(float rate, const LstmWeights& l);
    // One unused float32, then the bias [4 * hidden].
    NetworkWriter& lstmSvd(int hidden, const std::vector<float>& bias);
    // N sub-LSTMs; the last one's hidden size is the record's dim.
    NetworkWriter& multiLstm(const std::vector<LstmWeights>& subs);
    NetworkWriter& zoneoutMultiLstm(float rate, const std::vector<LstmWeights>& subs);
    // A bare record header (type, dim) followed by raw bytes, for damaged buffers.
    NetworkWriter& raw(int32_t type, int32_t dim, const std::string& data = {});

    int currentInput() const { return in_; }
    int records() const { return count_; }
    // Flag, record count and records.
    std::vector<char> bytes() const;
    void appendTo(ByteWriter& w) const;

private:
    void header(int32_t type, int32_t dim);
    void lstmData(const LstmWeights& l, int in);

    int8_t compressed_;
    int in_ = 0;
    int count_ = 0;
    ByteWriter body_;
};

}  // namespace tts::tools
