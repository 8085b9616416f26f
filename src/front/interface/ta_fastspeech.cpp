// FastSpeech records of one request: the analysis that ta runs, its labels turned into records.
#include <exception>

#include "common/log.h"
#include "front/interface/interface.h"
#include "front/prosody/fastspeech_feat.h"

void text_analyzer::ta_fastspeech(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
                                  std::vector<core_type::norm_piece>& pieces, std::vector<FastSpeechFeat>& feats,
                                  char lang, std::vector<front::Xlab>* xlabs, front::Alignment& alignment) {
    // An entry point of the library: nothing may escape it. The records are built aside, so a
    // failure leaves the caller's records as they were.
    try {
        std::vector<std::string> labels;
        ta(text, mode, fragments, pieces, labels, lang, alignment, xlabs);
        // The English builder's end step rewrites the last record it is given, so it starts on a copy
        // of the caller's last record, which its result then replaces.
        const bool carry = lang != 'c' && !feats.empty();
        std::vector<FastSpeechFeat> built;
        if (carry) built.push_back(feats.back());
        if (lang == 'c') {
            gen_fastspeech_feat(labels, built);
        } else {
            gen_eng_fastspeech_feat(labels, built);
        }
        feats.reserve(feats.size() + built.size());
        if (carry) feats.pop_back();
        feats.insert(feats.end(), built.begin(), built.end());
    } catch (const std::exception& e) {
        TTS_LOG("FastSpeech records not built: %s", e.what());
    } catch (...) {
        TTS_LOG("FastSpeech records not built");
    }
}
