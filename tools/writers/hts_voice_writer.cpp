/*
 * Serialises a voice in a fixed field order, with the distributions reduced to one byte per value.
 * Several lists go out without a count, so their lengths must agree with fields such as nstate and
 * the pulse periods. The quantiser keeps a minimum and a log range per column, and decodeQuantised
 * reverses its mapping up to the rounding.
 */
#include "writers/hts_voice_writer.h"

#include <algorithm>
#include <cmath>

#include "writers/byte_writer.h"

namespace tts::tools {

std::vector<char> quantiseMatrix(const HtsMatrix& rows, size_t cols) {
    std::vector<float> lo(cols, 0.0f), L(cols, 0.0f);
    for (size_t c = 0; c < cols; ++c) {
        float mn = 0.0f, mx = 0.0f;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Missing cells of a short row count as 0 here and in the coding loop below; both must
            // agree, or a value could fall outside its column's range.
            const float v = c < rows[r].size() ? rows[r][c] : 0.0f;
            if (r == 0 || v < mn) mn = v;
            if (r == 0 || v > mx) mx = v;
        }
        lo[c] = mn;
        L[c] = static_cast<float>(std::log(static_cast<double>(mx) - mn + 1.0));
    }
    ByteWriter w;
    w.array(lo).array(L);
    for (const auto& row : rows) {
        for (size_t c = 0; c < cols; ++c) {
            const double v = c < row.size() ? row[c] : 0.0;
            double code = 0.0;
            // For a column from 0 to 15, L is log 16: 0 codes as 0, 1 as 64 (63.75 rounded) and 15
            // as 255. A constant column has L = 0 and keeps code 0, which avoids 0 / 0 and decodes
            // to lo itself.
            if (L[c] > 0.0f) code = std::round(255.0 * std::log(v - lo[c] + 1.0) / L[c]);
            w.u8(static_cast<uint8_t>(std::clamp(code, 0.0, 255.0)));
        }
    }
    return w.take();
}

// Code 64 in a column from 0 to 15 comes back as about 1.005. The casts to float round at set
// points, so moving one can change the last bits of the result.
float decodeQuantised(float lo, float L, uint8_t code) {
    const float scale = static_cast<float>(static_cast<double>(L) * (1.0 / 255));
    const float base = lo - 1.0f;
    return static_cast<float>(static_cast<double>(base) + std::exp(static_cast<double>(static_cast<float>(code) * scale)));
}

namespace {

void writeFloatBlock(ByteWriter& w, const std::vector<float>& v) {
    w.u32(static_cast<uint32_t>(v.size() * 4));
    w.array(v);
}

void writeModel(ByteWriter& w, int32_t vlen, const std::vector<HtsMatrix>& pdfs, size_t cols) {
    w.i32(vlen).i32(vlen);
    // All row counts come before the first matrix, and the number of matrices is not written.
    for (const auto& m : pdfs) w.i32(static_cast<int32_t>(m.size()));
    for (const auto& m : pdfs) {
        const std::vector<char> q = quantiseMatrix(m, cols);
        w.bytes(q.data(), q.size());
    }
}

}  // namespace

std::vector<char> writeHtsVoice(const HtsVoiceData& v) {
    ByteWriter w;
    ByteWriter exc;
    exc.i32(v.exi_lperiod).i32(v.exi_hperiod);
    // Pulses carry no lengths of their own; only the two periods precede them. The toy voice
    // supplies p samples for each period p, in rising order.
    for (const auto& p : v.pulses) exc.array(p);
    w.block32(exc.str());
    writeFloatBlock(w, v.noise);
    writeFloatBlock(w, v.aperiodicity);
    // The length is stored in one byte, so a longer name is cut to 255 bytes.
    const std::string name = v.name.substr(0, 255);
    w.u8(static_cast<uint8_t>(name.size())).bytes(name);
    w.i32(v.stage).u8(v.use_log_gain).zeros(3).i32(v.sampling_rate).i32(v.fperiod);
    w.f32(v.alpha).f32(v.beta).f32(v.speed).f32(v.base_volume).f32(v.reverb_volume).f32(v.mul_pitch);
    w.f32(v.add_pitch).f32(v.resample).f32(v.preemph).f32(v.whitenoise_factor).f32(v.aperiodicity_scale);
    w.i32(v.nstate).f32(v.msd_threshold);

    // Taken before the length field is reserved, so the patched length includes the field's own
    // four bytes.
    const size_t blockStart = w.size();
    const size_t lengthAt = w.reserve32();
    w.i32(static_cast<int32_t>(v.strings.size()));
    for (const auto& s : v.strings) w.bytes(s).u8(0);
    w.i32(static_cast<int32_t>(v.questions.size()));
    for (const auto& q : v.questions) {
        for (int16_t i : q) w.i16(i);
        // The -1 closes the list, so a string index must not be negative.
        w.i16(-1);
    }
    for (const auto& t : v.trees) {
        w.u8(t.type).put(t.state).i16(static_cast<int16_t>(t.nodes.size()));
        for (const auto& n : t.nodes) w.i16(n.question).i16(n.no).i16(n.yes);
    }
    w.patch32(lengthAt, static_cast<uint32_t>(w.size() - blockStart));

    writeModel(w, v.nstate, v.duration_pdfs, 2 * static_cast<size_t>(v.nstate));
    writeModel(w, v.spectrum_length, v.spectrum_pdfs, 2 * static_cast<size_t>(v.spectrum_length));
    // The stored vector length is 3, but a row has 7 columns because the voicing weight follows
    // the means and variances.
    writeModel(w, 3, v.lf0_pdfs, 7);
    return w.take();
}

}  // namespace tts::tools
