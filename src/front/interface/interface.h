// The text analyser of every voice whose language is not Japanese or Korean: it reads the front
// model container and turns one request text into one full-context label per phone.
//
// Stages: filtering, SSML detection, character conversion and normalisation, fragments, segmentation,
// prosodic phrasing (CRF or deep model), pronunciation, boundary repairs, the English front end for
// English fragments, context records and labels.
//
// The English front end is process-wide: the first analyser of the process starts it and the last
// one to go stops it (construction and destruction may run on any thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/interface/input_filter.h"
#include "front/interface/stage_times.h"
#include "front/interface/xlab.h"
#include "front/tn/norm_piece.h"
#include "front/utils/core_types.h"

namespace t2s {
class t2s_model;
}
namespace rnn_cws {
class cws_model;
}
namespace tiny_crf {
class tiny_crf_model;
}
namespace g2p {
class g2p_model;
}
namespace tn {
class tn_model;
}
class ZhPlDeepModel;
namespace front {
class FrontContainer;
}

class text_analyzer {
public:
    // Reads the container; the buffer stays the caller's and may be released afterwards. `eng` names
    // English front-end data, read only when this is the first analyser of the process.
    text_analyzer(const char* buf, long len, const char* eng);
    // The same for the model the cursor spans, for a voice of the given language (0 when the voice
    // does not say, as HMM voices do): unless it is a Mandarin voice ('c'), the blocks used only for
    // Mandarin text (normalisation rules, reading lists) are checked now and built at their first use.
    // A model on a retained cursor is read where it lies, without a copy.
    text_analyzer(tts::Cursor model, const char* eng, char voice_language);
    // Reads a container file.
    text_analyzer(const char* path, const char* eng);
    ~text_analyzer();
    text_analyzer(const text_analyzer&) = delete;
    text_analyzer& operator=(const text_analyzer&) = delete;

    // False when the container could not be read; such an analyser yields no labels.
    bool ok() const { return ok_; }
    const std::string& version() const { return version_; }
    bool has_crf() const { return crf_ != nullptr; }
    bool has_deep_model() const { return deep_ != nullptr; }

    // Replaces every sub-model by those of another container; the user dictionary starts empty.
    // Returns 0.
    int update(const char* buf, long len);

    void clear_user_dict();
    void build_user_dict();
    void open_user_dict();
    void close_user_dict();
    bool add_words(const std::string& line);
    int addUserDict(const std::string& text);

    // mode 0: full analysis; 1: stop after fragmenting. lang 'e': English voice. `records`, when not
    // null, receives the context records.
    // `pieces` receives the normalised pieces with their syllable counts.
    void ta(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
            std::vector<core_type::norm_piece>& pieces, std::vector<std::string>& labels, char lang,
            front::Alignment& alignment, std::vector<front::Xlab>* records = nullptr);
    // The same without the pieces.
    void ta(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
            std::vector<std::string>& labels, char lang, front::Alignment& alignment,
            std::vector<front::Xlab>* records = nullptr);
    // The request text trimmed and filtered as ta reads it, stored back into `text`, and cut into
    // Mandarin and English fragments by script (no normalisation or conversion first: the text is cut
    // as it stands); the filter's Mandarin decision picks the cut, a text it does not read as Mandarin
    // becoming one English fragment. `alignment` is rebuilt: one entry per character of the stored
    // text with its position in the text given, from which each fragment's offset comes. A text that
    // filtering leaves empty (and an analyser without a model) gives no fragments.
    void split_sentence(std::string& text, std::vector<core_type::fragment>& fragments, front::Alignment& alignment);
    // ta into labels of its own, turned into FastSpeech records appended to `feats` (see
    // front/prosody/fastspeech_feat.h): Mandarin records for lang 'c', English ones for any other.
    void ta_fastspeech(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
                       std::vector<core_type::norm_piece>& pieces, std::vector<struct FastSpeechFeat>& feats,
                       char lang, std::vector<front::Xlab>* xlabs, front::Alignment& alignment);

    // Stage times of later analyses are added to *times (null stops it); the record stays the caller's.
    void set_stage_times(front::StageTimes* times) { times_ = times; }

private:
    double* time_of(double front::StageTimes::*stage) { return times_ != nullptr ? &(times_->*stage) : nullptr; }
    void text_analyzer_in(tts::Cursor model);
    // `text` trimmed and filtered; `alignment` rebuilt for it (positions in `text`). Sets `flag` when
    // the filter reads the text as Mandarin.
    std::string trimmed_and_filtered(const std::string& text, int& flag, front::Alignment& alignment) const;
    void release();
    void mandarin_fragment(const core_type::fragment& fragment, size_t index, size_t count, bool english_next,
                           std::vector<front::Xlab>& records,
                           std::vector<std::vector<core_type::word>>& utterance);

    // The front model's bytes, kept for the models' life: they read their tables in place.
    std::unique_ptr<front::FrontContainer> container_;
    std::unique_ptr<t2s::t2s_model> t2s_;
    std::unique_ptr<tn::tn_model> tn_;
    std::unique_ptr<rnn_cws::cws_model> cws_;
    std::unique_ptr<tiny_crf::tiny_crf_model> crf_;
    std::unique_ptr<ZhPlDeepModel> deep_;
    std::unique_ptr<g2p::g2p_model> g2p_;
    std::string version_;
    bool ok_ = false;
    bool defer_mandarin_ = false;
    front::StageTimes* times_ = nullptr;
};
