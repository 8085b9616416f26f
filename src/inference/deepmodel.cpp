/*
 * Turns the duration network's output into frame counts per state, expands those counts into
 * acoustic input rows, and loads the two networks on either side of that arithmetic. Durations
 * travel as one flat array with five entries per phone: genDurRes fills it and acoRows reads it
 * back. The row builders end in acoRows, which totals the frames first, allocates one zeroed array
 * for them and lets phoneRows fill it phone by phone. A constructor sets ok_ to true only after
 * both networks have loaded and allocateInputs has matched their widths and obtained the input
 * tensors.
 */
#include "inference/deepmodel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/log.h"

namespace inference {

namespace {

// Both bounds are tested before rounding, so an infinite or huge prediction never reaches lroundf
// or the cast to int. For example 0.3 gives 1, 2.5 gives 3 and 1e9 gives kMaxStateFrames.
int stateFrames(float x) {
    if (!(x >= 1.0f)) return 1;  // also NaN
    if (x >= static_cast<float>(kMaxStateFrames)) return kMaxStateFrames;
    return static_cast<int>(lroundf(x));
}

// Sums in 64 bits and counts negative or absent entries as 0. phoneRows skips the same entries,
// and the two must agree or the row total computed by acoRows would not match the rows written.
int64_t phoneFrames(const std::vector<int>& durs, size_t first, int states) {
    int64_t d = 0;
    for (int s = 0; s < states; ++s)
        if (first + s < durs.size() && durs[first + s] > 0) d += durs[first + s];
    return d;
}

// Writes the rows of one phone, from frame `start` of the call on; only frames with
// (index % step) == 0 and below `limit` rows are kept. Returns the rows written.
int64_t phoneRows(float* buf, int64_t written, int64_t limit, int64_t& frameIndex, int step, int q, int width,
                  const float* question, const std::vector<int>& durs, size_t first, int states, bool plainDiv) {
    const int64_t D = phoneFrames(durs, first, states);
    int64_t f = 0;
    for (int s = 0; s < states; ++s) {
        const int d = first + s < durs.size() ? durs[first + s] : 0;
        if (d <= 0) continue;
        // Multiplying by this reciprocal can differ in the last bit from dividing by d - 1, which
        // is why plainDiv selects between two forms instead of sharing one.
        const float inv = d > 1 ? 1.0f / static_cast<float>(d - 1) : 0.0f;
        for (int j = 0; j < d; ++j, ++f, ++frameIndex) {
            // The loop header advances f and frameIndex for dropped frames too, so a kept row
            // holds its position among all frames of the phone. The limit matters when F is not a
            // multiple of step: with F = 5 and step = 2, frames 0, 2 and 4 qualify but the array
            // has only 5 / 2 = 2 rows, so frame 4 is left out.
            if (frameIndex % step != 0 || written >= limit) continue;
            float* r = buf + written * width;
            std::memcpy(r, question, sizeof(float) * q);
            // Only the current state's flag is set; the other four, and the positions when d or D
            // is 1, rely on the array having been zeroed.
            r[q + s] = 1.0f;
            if (d > 1) {
                if (plainDiv) {
                    r[q + 5] = static_cast<float>(j) / static_cast<float>(d - 1);
                    r[q + 6] = static_cast<float>(d - 1 - j) / static_cast<float>(d - 1);
                } else {
                    r[q + 5] = static_cast<float>(j) * inv;
                    r[q + 6] = static_cast<float>(d - 1 - j) * inv;
                }
            }
            // With state lengths 2 and 3 and the rest 0, D is 5, and the first frame of the second
            // state has f = 2: both phone positions are 0.5 while its state positions are 0 and 1.
            if (D > 1) {
                r[q + 7] = static_cast<float>(f) / static_cast<float>(D - 1);
                r[q + 8] = static_cast<float>(D - 1 - f) / static_cast<float>(D - 1);
            }
            r[q + 9] = static_cast<float>(d);
            r[q + 10] = static_cast<float>(D);
            ++written;
        }
    }
    return written;
}

void acoRows(int states, int width, int q, float*& buf, int& frames, int n, const float* rows,
             const std::vector<int>& durs, int step, bool plainDiv = false) {
    // Cleared before the checks, so every early return leaves a null array and zero frames.
    buf = nullptr;
    frames = 0;
    // The column offsets in phoneRows are fixed for five states followed by six values, hence the
    // exact width.
    if (n < 1 || step < 1 || states != 5 || width != q + 11) return;
    int64_t F = 0;
    for (int p = 0; p < n; ++p) F += phoneFrames(durs, static_cast<size_t>(p) * states, states);
    const int64_t R = F / step;
    // Bounds R so that it fits the int row count and the array's byte size does not overflow
    // size_t. Fewer frames than step also end here, with no rows.
    if (R <= 0 || R > INT32_MAX || static_cast<uint64_t>(R) > SIZE_MAX / sizeof(float) / width) return;
    buf = new float[static_cast<size_t>(R) * width]();
    // Both counters run on across phones, so the step grid covers the whole utterance and does not
    // restart at each phone.
    int64_t written = 0, frameIndex = 0;
    for (int p = 0; p < n; ++p)
        written = phoneRows(buf, written, R, frameIndex, step, q, width, rows + static_cast<size_t>(p) * q, durs,
                            static_cast<size_t>(p) * states, states, plainDiv);
    frames = static_cast<int>(R);
}

}  // namespace

void genDurRes(float* out, std::vector<int>& durs, int n, float*, float factor) {
    if (n < 0) n = 0;
    durs.resize(static_cast<size_t>(n) * 5);
    // Overwrites the caller's weights, which makes a lone phone split evenly: a length of 20 with
    // factor 1 gives g = 20 / 25 = 0.8 and 4 frames per state.
    if (n == 1)
        for (int k = 1; k <= 5; ++k) out[k] = 5.0f;
    for (int i = 0; i < n; ++i) {
        const float* r = out + static_cast<size_t>(i) * 6;
        const float S = r[1] + r[2] + r[3] + r[4] + r[5];
        // The negated comparison also catches a NaN sum. The split then uses divisor 5 and weight
        // 1 in place of the weights.
        const bool equal = !(S > 0.0f) || !std::isfinite(S);
        const float g = (r[0] / (equal ? 5.0f : S)) * factor;
        // A length of 30 with weights 1, 2, 3, 2, 2 and factor 1 has g = 3 and gives 3, 6, 9, 6,
        // 6. Each state is rounded and clamped alone, so the total can differ from the predicted
        // length.
        for (int k = 0; k < 5; ++k) durs[static_cast<size_t>(i) * 5 + k] = stateFrames(g * (equal ? 1.0f : r[1 + k]));
    }
}

void genSingleAcoIndata(int states, int width, int q, float*& buf, int n, float* rows, std::vector<int>& durs,
                        int& frames) {
    acoRows(states, width, q, buf, frames, n, rows, durs, 1);
}

DeepModel::DeepModel(int, int b, int l, const char* buf, long len, int dIn, int aIn)
    : durIndim(dIn), acoIndim(aIn), batch(b), length(l) {
    TTS_VLOG("dat file size %ld", len);
    tts::Cursor cursor(buf, len > 0 ? static_cast<size_t>(len) : 0);
    loadFromCursor(cursor);
}

DeepModel::DeepModel(int, int b, int l, tts::Cursor& cursor, int dIn, int aIn)
    : durIndim(dIn), acoIndim(aIn), batch(b), length(l) {
    TTS_VLOG("dat file size %ld", static_cast<long>(cursor.remaining()));
    loadFromCursor(cursor);
}

DeepModel::DeepModel(int, int b, int l, const char*& durDir, const char*& acoDir, int dIn, int aIn)
    : durIndim(dIn), acoIndim(aIn), batch(b), length(l) {
    ok_ = durNet.initNet(0, batch, length, durDir) && acoNet.initNet(0, batch, length, acoDir) && allocateInputs();
    if (ok_) acoOutdim = acoNet.getOutDim();
}

// The file is read whole into fileBuf_, a member, so the bytes outlive the constructor. A failed
// open, seek or read returns with ok_ still false.
DeepModel::DeepModel(int, int b, int l, const char*& path, int dIn, int aIn)
    : durIndim(dIn), acoIndim(aIn), batch(b), length(l) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        TTS_VLOG("dat file size %ld", size);
        fileBuf_.resize(static_cast<size_t>(size));
        if (size == 0 || std::fread(fileBuf_.data(), 1, fileBuf_.size(), f) == fileBuf_.size()) {
            std::fclose(f);
            tts::Cursor cursor(fileBuf_.data(), fileBuf_.size());
            loadFromCursor(cursor);
            return;
        }
    }
    std::fclose(f);
}

void DeepModel::loadFromCursor(tts::Cursor& cursor) {
    // The order of the operands is the order of the data: the acoustic network starts where the
    // duration network left the cursor, and is not attempted if the first one fails.
    ok_ = durNet.initNetFromBuf(0, batch, length, cursor) && acoNet.initNetFromBuf(0, batch, length, cursor) &&
          allocateInputs();
    if (ok_) acoOutdim = acoNet.getOutDim();
}

bool DeepModel::allocateInputs() {
    // The networks must read the rows the model gives them and the duration network give 6 per phone.
    if (durNet.getInDim() != durIndim || acoNet.getInDim() != acoIndim || durNet.getOutDim() != 6 ||
        acoNet.getOutDim() < 1)
        return false;
    // Checked before the conversions to size_t below, where a negative value would become a huge
    // one.
    if (batch < 1 || length < 1 || durIndim < 1 || acoIndim < 1) return false;
    const size_t rowsCap = static_cast<size_t>(batch) * length;
    // The shape stays empty and the size comes from minElements alone, which reserves room for
    // batch * length rows.
    if (!durInput.allocate({}, rowsCap * durIndim) || !acoInput.allocate({}, rowsCap * acoIndim)) return false;
    return true;
}

void DeepModel::predictRows(float*& buf, int& frames, int n, const float* rows, const std::vector<int>& durs) {
    acoRows(stateNum, durIndim + 11, durIndim, buf, frames, n, rows, durs, 1, true);
}

void DeepModel::setTraceDir(const char* dir) { traceDir = std::string(dir ? dir : "") + "/"; }

void DeepModel::genDurRes(float* out, std::vector<int>& durs, int n, float* rows, float factor) {
    // The qualification is needed because the member's name hides the free function.
    inference::genDurRes(out, durs, n, rows, factor);
}

void DeepModel::genSingleAcoIndata(float*& buf, int& frames, int& n, float* rows, std::vector<int>& durs) {
    acoRows(stateNum, durIndim + 11, durIndim, buf, frames, n, rows, durs, 1);
}

void DeepModel::genSingleAcoIndataWithStep(float*& buf, int& frames, int& n, float* rows, std::vector<int>& durs,
                                           int step) {
    acoRows(stateNum, durIndim + 11, durIndim, buf, frames, n, rows, durs, step);
}

void DeepModel::genAcoIndata(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                             std::vector<std::vector<int>>& durs) {
    bufs = new float*[counts.size()];
    frames.resize(counts.size());
    for (size_t u = 0; u < counts.size(); ++u) genSingleAcoIndata(bufs[u], frames[u], counts[u], rows[u], durs[u]);
}

void DeepModel::genAcoIndata(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                             std::vector<std::vector<int>>& durs, std::vector<std::vector<float>*>& given) {
    bufs = new float*[counts.size()];
    frames.resize(counts.size());
    for (size_t u = 0; u < counts.size(); ++u) {
        // A list shorter than the batch is allowed; utterances beyond its end have their rows
        // generated.
        if (u < given.size() && given[u]) {
            const std::vector<float>& g = *given[u];
            bufs[u] = new float[g.size() ? g.size() : 1]();
            if (!g.empty()) std::memcpy(bufs[u], g.data(), sizeof(float) * g.size());
            // Integer division ignores a trailing partial row: at width 1297, 2600 floats are
            // copied but count as 2 frames.
            frames[u] = static_cast<int>(g.size() / static_cast<size_t>(durIndim + 11));
        } else {
            genSingleAcoIndata(bufs[u], frames[u], counts[u], rows[u], durs[u]);
        }
    }
}

void DeepModel::genAcoIndataWithStep(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                                     std::vector<std::vector<int>>& durs, int step) {
    bufs = new float*[counts.size()];
    frames.resize(counts.size());
    for (size_t u = 0; u < counts.size(); ++u)
        genSingleAcoIndataWithStep(bufs[u], frames[u], counts[u], rows[u], durs[u], step);
}

bool DeepModel::load_std_file(std::string path, float*& mean, float*& std, int n) {
    mean = std = nullptr;
    if (n < 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<float> rec(static_cast<size_t>(n) * 4);
    // Whole records are counted, so a file that ends inside its last record fails the comparison
    // below.
    const size_t got = rec.empty() ? 0 : std::fread(rec.data(), sizeof(float) * 4, static_cast<size_t>(n), f);
    std::fclose(f);
    if (got != static_cast<size_t>(n)) return false;
    // Allocated only once the read has succeeded, so on failure both pointers are null and there
    // is nothing to release. On success the caller owns both arrays; the element past n is not
    // initialised.
    mean = new float[static_cast<size_t>(n) + 1];
    std = new float[static_cast<size_t>(n) + 1];
    for (int i = 0; i < n; ++i) {
        mean[i] = rec[static_cast<size_t>(i) * 4];
        std[i] = rec[static_cast<size_t>(i) * 4 + 3];
    }
    return true;
}

}  // namespace inference
