// The segment driver: labels -> state sequence -> parameter tracks -> samples.
#include <sys/time.h>

#include <cstring>

#include "common/log.h"
#include "htslib/hts_engine.h"
#include "htslib/hts_misc.h"

namespace tts::hts {

// global and ms are left as they are. They must be set separately before labels are loaded, since
// the later steps read the voice's settings through them.
void HTS_Engine_initialize(_HTS_Engine* engine, int) {
    HTS_Label_initialize(&engine->label);
    HTS_SStreamSet_initialize(&engine->sss);
    HTS_PStreamSet_initialize(&engine->pss);
    HTS_GStreamSet_initialize(&engine->gss);
}

bool HTS_Engine_load_label_from_string_list(_HTS_Engine* engine, const char* const* lines, int count) {
    return HTS_Label_load_from_string_list(&engine->label, engine->global->sampling_rate, engine->global->fperiod,
                                           lines, count);
}

bool HTS_Engine_create_sstream(_HTS_Engine* engine) {
    HTS_Global& g = *engine->global;
    return HTS_SStreamSet_create(&engine->sss, engine->ms, &engine->label, g.duration_interpolation_weights,
                                 g.parameter_interpolation_weights, g.gv_interpolation_weights, g);
}

// The int result counts as success when it is exactly 1, as it does for HTS_GStreamSet_create.
bool HTS_Engine_create_pstream(_HTS_Engine* engine) {
    HTS_Global& g = *engine->global;
    return HTS_PStreamSet_create(&engine->pss, &engine->sss, g.msd_threshold, g.gv_weight) == 1;
}

bool HTS_Engine_create_gstream(_HTS_Engine* engine, _HTS_Vocoder& vocoder) {
    return HTS_GStreamSet_create(&engine->gss, &engine->pss, &engine->sss, &engine->label,
                                 HTS_ModelSet_get_nstate(engine->ms), *engine->global, 2000, vocoder) == 1;
}

// Clears in the reverse of the building order, samples first and labels last. A null engine is
// ignored.
void HTS_Engine_refresh(_HTS_Engine* engine) {
    if (!engine) return;
    HTS_GStreamSet_clear(&engine->gss);
    HTS_PStreamSet_clear(&engine->pss);
    HTS_SStreamSet_clear(&engine->sss);
    HTS_Label_clear(&engine->label);
}

namespace {

// The microsecond difference may be negative: from 1.9 s to 3.1 s the sum is 2 - 0.8 = 1.2.
float seconds(const timeval& a, const timeval& b) {
    return static_cast<float>(static_cast<double>(b.tv_sec - a.tv_sec) +
                              static_cast<double>(b.tv_usec - a.tv_usec) * 1e-6);
}

// Pause labels keep half of every state's frames.
void halvePauses(_HTS_Engine* engine, const std::vector<std::string>& labels, int first, int last) {
    const int S = HTS_ModelSet_get_nstate(engine->ms);
    _HTS_SStreamSet& sss = engine->sss;
    for (int i = first; i <= last; ++i) {
        const std::string& l = labels[i];
        // A label's own phone stands between '-' and '+', so a pause that is merely a neighbour
        // does not match.
        if (l.find("-pau+") == std::string::npos && l.find("-sil+") == std::string::npos) continue;
        // Durations lie label after label, S states to each, counted from the start of the
        // segment: labels[first] owns states 0 to S - 1.
        const int k = i - first;
        for (int s = k * S; s < k * S + S && s < sss.total_state; ++s) {
            const int d = sss.duration[s];
            // Rounds down, so 5 frames become 2 and a single frame becomes 0. total_frame drops by
            // the same 3 or 1 to stay in step with the durations.
            const int half = static_cast<int>(static_cast<double>(d) * 0.5);
            sss.duration[s] = half;
            sss.total_frame -= d - half;
        }
    }
}

}  // namespace

// Each step works on the set filled by the one before, and the first failure skips the rest. On
// success the sets stay filled, so that the caller can read the samples from the engine.
bool hts_synthesis(std::vector<std::string> labels, int first, int last, float speed, _HTS_Engine*& engine,
                   _HTS_Vocoder& vocoder) {
    if (!engine || !engine->global || !engine->ms) {
        HTS_error(1, "hts_synthesis: the voice has no engine.\n");
        return false;
    }
    if (first < 0 || last < first || last >= static_cast<int>(labels.size())) {
        HTS_error(1, "hts_synthesis: labels %d..%d of %zu.\n", first, last, labels.size());
        HTS_Engine_refresh(engine);
        return false;
    }
    timeval start, gstart, gend;
    gettimeofday(&start, nullptr);
    const int n = last - first + 1;
    // The pointers look into labels, the by-value copy, which must not change while the label set
    // is loaded from them.
    std::vector<const char*> lines(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) lines[i] = labels[first + i].c_str();

    // Any failed step leaves every per-segment set empty: the caller then finds no samples, never
    // those of an earlier segment.
    bool ok = HTS_Engine_load_label_from_string_list(engine, lines.data(), n) &&
              HTS_Label_get_size(&engine->label) == n;
    if (ok) {
        // The speed has to be in the label set before the state set is built from it.
        HTS_Label_set_speech_speed(&engine->label, speed);
        TTS_VLOG("gen sstream");
        ok = HTS_Engine_create_sstream(engine);
    }
    if (ok) {
        // Belongs between these two steps: the durations come from the state set, and the
        // parameter tracks are then built from the shortened ones.
        halvePauses(engine, labels, first, last);
        TTS_VLOG("gen pstream");
        ok = HTS_Engine_create_pstream(engine);
    }
    // The first time logged covers everything up to here, the second the sample generation alone.
    gettimeofday(&gstart, nullptr);
    if (ok) ok = HTS_Engine_create_gstream(engine, vocoder);
    gettimeofday(&gend, nullptr);
    if (!ok) {
        HTS_error(1, "hts_synthesis: segment %d..%d could not be synthesised.\n", first, last);
        HTS_Engine_refresh(engine);
        return false;
    }
    TTS_LOG("aco %f, vocoder %f", seconds(start, gstart), seconds(gstart, gend));
    TTS_VLOG("aco %f, vocoder %f", seconds(start, gstart), seconds(gstart, gend));
    return true;
}

void write_log(_HTS_Engine*& /*engine*/, std::string /*prefix*/, int, float) {}

}  // namespace tts::hts
