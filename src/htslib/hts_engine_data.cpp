/*
 * Reads the head of a voice into one settings record: the excitation block first, then the noise
 * and aperiodicity tables, then the scalar settings in a fixed order. init starts from the
 * defaults of reset, checks sizes and ranges before it uses the values, and marks the cursor as
 * failed when it rejects the data, so that a caller reading on from the same cursor can notice.
 * The scale factors are applied to the tables last, once all checks have passed.
 */
#include "htslib/hts_engine_data.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/log.h"
#include "htslib/hts_misc.h"

namespace tts::hts {

HTS_Global::HTS_Global() { reset(); }

HTS_Global::~HTS_Global() = default;

// Also serves as the constructor's initialiser, as the scalar fields have no defaults of their
// own. The pulse pointers must be nulled whenever excitation_data is cleared, because they point
// into it.
void HTS_Global::reset() {
    excitation_data.clear();
    std::memset(model_name, 0, sizeof model_name);
    stage = 0;
    use_log_gain = false;
    sampling_rate = 16000;
    fperiod = 80;
    alpha = beta = 0.0f;
    msd_threshold.clear();
    duration_interpolation_weights.clear();
    parameter_interpolation_weights.clear();
    gv_interpolation_weights.clear();
    gv_weight.clear();
    volume = 1.0f;
    baseVolume = reverbVolume = mulPitch = addPitch = resample = preemph = 0.0f;
    whitenoise_factor = 1.0f;
    speed = 1.0f;
    for (auto& p : excitation_pulses) p = nullptr;
    noise_table.clear();
    exi_lperiod = exi_hperiod = 0;
    ap_number = -1;
    aperiodicity_table.clear();
    aperiodicity_scale = 1.0f;
    templates.clear();
    template_lf0.clear();
    template_spectrum.clear();
    template_text.clear();
}

namespace {

// A 32-bit byte count and that many bytes, viewed as whole floats (trailing bytes are skipped).
bool readFloatBlock(Cursor& c, std::vector<float>& out) {
    // A block of 10 bytes gives 2 floats. The inner cursor reads from the block alone, so the 2
    // bytes left over do not shift what is read next from c.
    const std::string_view bytes = c.block32();
    if (!c.ok()) return false;
    out.assign(bytes.size() / 4, 0.0f);
    Cursor inner(bytes);
    inner.readArray(out.data(), out.size());
    return inner.ok();
}

}  // namespace

bool HTS_Global::init(Cursor& cursor) {
    reset();
    // Excitation block: periods, then one pulse of p samples for each p from exi_lperiod to exi_hperiod.
    const std::string_view exc = cursor.block32();
    if (!cursor.ok() || exc.size() < 8) {
        HTS_error(1, "HTS_Global::init: excitation block is missing or too short.\n");
        cursor.fail();
        return false;
    }
    Cursor ec(exc);
    exi_lperiod = ec.i32();
    exi_hperiod = ec.i32();
    // Checked before the periods are used, since they index excitation_pulses, which has
    // kMaxPulsePeriod + 1 entries.
    if (exi_lperiod < 0 || exi_lperiod > kMaxPulsePeriod || exi_hperiod < 0 || exi_hperiod > kMaxPulsePeriod) {
        HTS_error(1, "HTS_Global::init: pulse periods %d..%d outside 0..%d.\n", exi_lperiod, exi_hperiod,
                  kMaxPulsePeriod);
        cursor.fail();
        return false;
    }
    size_t pulseValues = 0;
    // Periods 80 to 82 need 80 + 81 + 82 = 243 values, hence a block of at least 8 + 4 * 243 = 980
    // bytes. When the low period exceeds the high one, the sum is 0 and all the pulse pointers
    // stay null.
    for (int p = exi_lperiod; p <= exi_hperiod; ++p) pulseValues += static_cast<size_t>(p);
    if (exc.size() < 8 + 4 * pulseValues) {
        HTS_error(1, "HTS_Global::init: excitation block of %zu bytes holds no pulses for periods %d..%d.\n",
                  exc.size(), exi_lperiod, exi_hperiod);
        cursor.fail();
        return false;
    }
    // The size is rounded up to whole floats so that the copy of all bytes fits: 981 bytes take
    // 246 floats. The copy keeps the bytes as stored, so the pulses must be in the host's float
    // format.
    excitation_data.assign((exc.size() + 3) / 4, 0.0f);
    std::memcpy(excitation_data.data(), exc.data(), exc.size());
    // The two periods fill the first two slots. With periods from 80, pulse 80 starts at index 2,
    // pulse 81 at 82 and pulse 82 at 163. The vector must not be resized afterwards, or these
    // pointers dangle.
    size_t at = 2;
    for (int p = exi_lperiod; p <= exi_hperiod; ++p) {
        excitation_pulses[p] = excitation_data.data() + at;
        at += static_cast<size_t>(p);
    }
    TTS_LOG("exi_lperiod %d, exi_hperiod %d", exi_lperiod, exi_hperiod);

    if (!readFloatBlock(cursor, noise_table) || !readFloatBlock(cursor, aperiodicity_table)) {
        HTS_error(1, "HTS_Global::init: noise or aperiodicity table is cut short.\n");
        reset();
        cursor.fail();
        return false;
    }
    // These minimum sizes are what allows the scaling loops below to run to fixed bounds.
    if (noise_table.size() < static_cast<size_t>(kNoiseTableUse) ||
        aperiodicity_table.size() < static_cast<size_t>(kAperiodicityUse)) {
        HTS_error(1, "HTS_Global::init: %zu noise and %zu aperiodicity values; at least %d and %d are needed.\n",
                  noise_table.size(), aperiodicity_table.size(), kNoiseTableUse, kAperiodicityUse);
        reset();
        cursor.fail();
        return false;
    }
    // The index of the last value, so at least kAperiodicityUse - 1.
    ap_number = static_cast<int>(aperiodicity_table.size()) - 1;
    TTS_LOG("exi_lperiod %d, exi_hperiod %d, ap number %d", exi_lperiod, exi_hperiod, ap_number);

    msd_threshold = {0.5f, 0.5f};
    // Leaves two empty weight lists in each, to be filled elsewhere.
    parameter_interpolation_weights.resize(2);
    gv_interpolation_weights.resize(2);
    duration_interpolation_weights.clear();
    gv_weight = {1.0f, 1.0f};

    // A one-byte length is at most 255, so the 256-byte model_name, zeroed by reset, keeps its
    // terminating NUL.
    const uint8_t nameLength = cursor.u8();
    const std::string_view name = cursor.bytes(nameLength);
    if (cursor.ok()) std::memcpy(model_name, name.data(), name.size());
    stage = cursor.i32();
    const std::string_view flag = cursor.bytes(4);
    // Four bytes are stored, but the first alone decides. The cursor is tested before flag[0] is
    // touched, as the view may be empty after a failed read.
    use_log_gain = cursor.ok() && flag[0] != 0;
    sampling_rate = cursor.i32();
    fperiod = cursor.i32();
    alpha = cursor.f32();
    beta = cursor.f32();
    speed = cursor.f32();
    baseVolume = cursor.f32();
    reverbVolume = cursor.f32();
    mulPitch = cursor.f32();
    addPitch = cursor.f32();
    resample = cursor.f32();
    preemph = cursor.f32();
    whitenoise_factor = cursor.f32();
    aperiodicity_scale = cursor.f32();
    if (!cursor.ok()) {
        HTS_error(1, "HTS_Global::init: voice settings are cut short.\n");
        reset();
        return false;
    }
    // The rate and the frame period drive every time table of the generator; the same bounds as the
    // setters. A negative stage has no filter.
    if (sampling_rate < 1 || sampling_rate > 48000 || fperiod < 1 || fperiod > 48000 || stage < 0 ||
        stage > 1000) {
        HTS_error(1, "HTS_Global::init: sampling rate %d, frame period %d or stage %d out of range.\n",
                  sampling_rate, fperiod, stage);
        reset();
        cursor.fail();
        return false;
    }
    // Scaled in place; a second init does not scale twice, because the table is read afresh.
    for (int i = 0; i < kAperiodicityUse; ++i) aperiodicity_table[i] *= aperiodicity_scale;

    TTS_LOG("modelname %s", model_name);
    TTS_LOG("stage %d", stage);
    TTS_LOG("use_log_gain %d", cursor.ok() ? static_cast<int>(static_cast<unsigned char>(flag[0])) : 0);
    TTS_LOG("sampling_rate %d", sampling_rate);
    TTS_LOG("fperiod %d", fperiod);
    TTS_LOG("alpha %f", alpha);
    TTS_LOG("beta %f", beta);
    TTS_LOG("speed %f", speed);
    TTS_LOG("baseVolume %f", baseVolume);
    TTS_LOG("reverbVolume %f", reverbVolume);
    TTS_LOG("mulPitch %f", mulPitch);
    TTS_LOG("addPitch %f", addPitch);
    TTS_LOG("resample %f", resample);
    TTS_LOG("preemph %f", preemph);
    TTS_LOG("whitenoise_factor %f", whitenoise_factor);

    volume = 1.0f;
    if (whitenoise_factor != 1.0f)
        for (int i = 0; i < kNoiseTableUse; ++i) noise_table[i] *= whitenoise_factor;
    // Seeds the C library's generator for the whole process, with a resolution of one second: two
    // voices loaded within the same second start the same sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    template_lf0.clear();
    template_spectrum.clear();
    return true;
}

}  // namespace tts::hts
