// Reading the front model container and running one analysis through the stages.
#include "front/interface/interface.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "common/log.h"
#include "front/interface/analyser_count.h"
#include "front/cws/rnn_cws.h"
#include "front/g2p/g2p.h"
#include "front/interface/boundary_repairs.h"
#include "front-english/eng_entry.h"
#include "front/interface/driver_steps.h"
#include "front/interface/english_fragments.h"
#include "front/interface/fragments.h"
#include "front/interface/markup_text.h"
#include "front/interface/front_container.h"
#include "front/prosody/tiny_crf.h"
#include "front/prosody/zh_pl_deep_model.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"
#include "front/utils/util_strings.h"

namespace {

// A zero or negative length gives an empty cursor, which the loader refuses; a direct conversion
// would turn a negative length into a huge one.
tts::Cursor bytesOf(const char* buf, long len) { return tts::Cursor(buf, len > 0 ? static_cast<size_t>(len) : 0); }

}  // namespace

text_analyzer::text_analyzer(const char* buf, long len, const char* eng) {
    text_analyzer_in(bytesOf(buf, len));
    front::count_analyser(eng);
}

// Only a 'c' voice has its Mandarin tables built at load. Any other language, 0 included, passes
// the deferral on to the normaliser and the pronunciation model.
text_analyzer::text_analyzer(tts::Cursor model, const char* eng, char voice_language)
    : defer_mandarin_(voice_language != 'c') {
    text_analyzer_in(model);
    front::count_analyser(eng);
}

text_analyzer::text_analyzer(const char* path, const char* eng) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        TTS_LOG("Cannot open front model %s", path ? path : "(null)");
    } else {
        // These bytes die at the end of this block, so the cursor over them is not marked retained
        // and the models have to copy what they keep.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text_analyzer_in(bytesOf(bytes.data(), static_cast<long>(bytes.size())));
    }
    // Counted even when the file could not be opened, since the destructor uncounts every
    // analyser.
    front::count_analyser(eng);
}

text_analyzer::~text_analyzer() {
    release();
    front::uncount_analyser();
}

// Returns the analyser to its unloaded state. It serves both the destructor and update(), and
// works on a partly loaded analyser because the segmenter is tested before use.
void text_analyzer::release() {
    t2s_.reset();
    tn_.reset();
    if (cws_) cws_->clear_user_dict();
    cws_.reset();
    crf_.reset();
    deep_.reset();
    g2p_.reset();
    container_.reset();  // after every model that reads from it
    version_.clear();
    ok_ = false;
}

// Builds the models in the order their blocks lie in the container, because each one starts
// reading where the one before it stopped. Moving, skipping or adding a construction shifts the
// blocks of all models after it. ok_ becomes true only at the end, when every part has been read.
void text_analyzer::text_analyzer_in(tts::Cursor model) {
    ok_ = false;
    container_ = std::make_unique<front::FrontContainer>();
    front::FrontContainer& container = *container_;
    // Leaves with ok_ false and no models, the state in which split_sentence() and ta() give no
    // fragments.
    if (!model.ok() || model.size() == 0 || !container.open(model)) return;
    version_ = container.version();
    // The models may keep views into the container's bytes when it keeps them: container_ then outlives
    // them (release()).
    tts::Cursor cursor = container.retained_blocks();
    t2s_ = std::make_unique<t2s::t2s_model>(cursor);
    if (container.has_normalisation_block()) {
        tn_ = std::make_unique<tn::tn_model>(&cursor, version_.c_str(), defer_mandarin_);
    } else {
        // A legacy container has no normalisation block, so the normaliser gets no cursor and the
        // segmenter reads the very next block.
        tn_ = std::make_unique<tn::tn_model>(nullptr, nullptr, defer_mandarin_);
    }
    // The normaliser borrows the converter that t2s_ owns.
    tn_->converter = t2s_.get();
    cws_ = std::make_unique<rnn_cws::cws_model>(cursor);
    // Stays true when the version has no prosody block, so such a model can still load.
    bool prosody_ok = true;
    switch (container.prosody_block()) {
        case front::ProsodyBlock::kCrf:
            crf_ = std::make_unique<tiny_crf::tiny_crf_model>(cursor);
            prosody_ok = crf_->ok();
            break;
        case front::ProsodyBlock::kDeep: {
            std::string name;
            deep_ = std::make_unique<ZhPlDeepModel>();
            // The name record precedes the model data, so it must be read first; if it fails, the
            // model is not initialised at all.
            prosody_ok = front::read_model_name(cursor, name) &&
                         deep_->init_from_char_buf(cursor, name.c_str(), version_.c_str());
            break;
        }
        case front::ProsodyBlock::kNone:
            break;
    }
    g2p_ = std::make_unique<g2p::g2p_model>(cursor, version_.c_str(), defer_mandarin_);
    // The converter is read first but uses the character dictionary of the pronunciation model,
    // which is read last, so the two are joined only here.
    t2s_->set_dictionary(&g2p_->char_dict());
    // All models that this version has must have loaded, and the shared cursor must not have
    // failed.
    ok_ = cursor.ok() && t2s_->ok() && tn_->ok() && cws_->ok() && prosody_ok && g2p_->ok();
    // The models copied what they keep of bytes that were not retained: the view goes with them.
    if (!container.keeps_body()) container_.reset();
    if (!ok_) TTS_LOG("Front model damaged");
}

// The old models are gone before the new ones are read, so a failed load leaves no usable
// analyser. The result is 0 either way; ok_ carries the outcome.
int text_analyzer::update(const char* buf, long len) {
    release();
    text_analyzer_in(bytesOf(buf, len));
    return 0;
}

// This and the next dictionary calls do nothing when no segmenter was loaded.
void text_analyzer::clear_user_dict() {
    if (cws_) cws_->clear_user_dict();
}
void text_analyzer::build_user_dict() {
    if (cws_) cws_->build_user_dict();
}
void text_analyzer::open_user_dict() {
    if (cws_) cws_->open_user_dict();
}
void text_analyzer::close_user_dict() {
    if (cws_) cws_->close_user_dict();
}
bool text_analyzer::add_words(const std::string& line) { return cws_ && front::add_user_word(*cws_, line); }
// Gives -1 when there is no segmenter to take the words.
int text_analyzer::addUserDict(const std::string& text) { return cws_ ? front::add_user_dict(*cws_, text) : -1; }

// Takes one Mandarin fragment through segmentation, phrasing, pronunciation, boundary repair and
// label records. Its records are appended to those of earlier fragments, and its words to
// utterance, which ta() needs later for the erhua correction. The stages in between depend on
// which prosody model the container held.
void text_analyzer::mandarin_fragment(const core_type::fragment& fragment, size_t index, size_t count,
                                      bool english_next, std::vector<front::Xlab>& records,
                                      std::vector<std::vector<core_type::word>>& utterance) {
    std::string text = fragment.text;
    std::vector<std::vector<core_type::word>> sentences;
    std::vector<std::vector<vyn::tts::Putonghua::SSMLInfo>> infos;
    std::vector<vyn::tts::Putonghua::SSMLInfo> records_of_text = fragment.ssml;
    // SSML fragments carry one record per character; one that does not is read as plain text.
    bool ssml = false;
    {
        front::StageClock clock(time_of(&front::StageTimes::segmentation));
        ssml = !fragment.ssml.empty() && cws_->segment(text, sentences, records_of_text, infos);
        if (!ssml) {
            // Whatever the failed attempt left in infos belongs to no sentence of the plain
            // segmentation that follows.
            infos.clear();
            cws_->segment(text, sentences);
        }
    }
    // Shared by the three prosody cases, which need it at different points. It reads ssml when
    // called, so records are used only if the segmentation accepted them.
    auto pronounce = [&] {
        front::StageClock clock(time_of(&front::StageTimes::pronunciation));
        if (!ssml) {
            g2p_->get_phonemes(sentences);
        } else if (!g2p_->get_phonemes(sentences, infos)) {
            TTS_LOG("SSML records do not match the sentences");
        }
    };
    if (crf_) {
        front::StageClock clock(time_of(&front::StageTimes::phrasing));
        for (size_t i = 0; i < sentences.size(); ++i) {
            // Should there be fewer record lists than sentences, the remaining sentences are
            // phrased as plain text.
            if (ssml && i < infos.size()) {
                crf_->parse(sentences[i], infos[i]);
            } else {
                crf_->parse(sentences[i]);
            }
            // Both repairs work on the boundaries that parse() has just set, and pronunciation
            // runs only after them.
            front::crf_repair_inner_ends(sentences[i]);
            front::crf_repair_short_phrases(sentences[i]);
        }
    }
    if (crf_) {
        pronounce();
    } else if (deep_) {
        // The deep model writes its phrasing to a second list, while pronunciation works on the
        // segmented one.
        std::vector<std::vector<core_type::word>> phrased;
        {
            front::StageClock clock(time_of(&front::StageTimes::phrasing));
            if (ssml) {
                deep_->inference(sentences, infos, phrased);
            } else {
                deep_->inference(sentences, phrased);
            }
        }
        pronounce();
        // Pairs each pronounced sentence with its phrased counterpart. This has to come after
        // pronounce() and before the swap, which makes the phrased list the result.
        for (size_t i = 0; i < sentences.size() && i < phrased.size(); ++i) g2p_->merge_core_type(sentences[i], phrased[i]);
        // The phrased list is used only when it matches sentence for sentence. With 3 sentences
        // and 2 phrased ones the segmented sentences are kept, so no text is lost.
        if (phrased.size() == sentences.size()) sentences.swap(phrased);
    } else {
        // No prosody model ("v0.5.0"): the words keep the boundaries of segmentation.
        pronounce();
    }
    front::StageClock clock(time_of(&front::StageTimes::labels));
    // The passes are told whether this is the last fragment and whether English follows, which the
    // sentences alone do not show.
    front::boundary_passes(sentences, index + 1 == count, english_next);
    // Copied after the boundary passes, so the words in utterance carry the final boundaries.
    utterance.insert(utterance.end(), sentences.begin(), sentences.end());
    front::getChsXlabs(sentences, records);
    front::propagate_break_fields(records);
}

// Prepares the text and keeps the table level with it at each step: all characters are entered,
// then trimmed ones removed, then filtered ones. For "  你好 " the table starts with positions 0 to
// 4 and ends with 2 and 3, still counted in the untrimmed text. It uses the segmenter, so callers
// check ok_ first.
std::string text_analyzer::trimmed_and_filtered(const std::string& text, int& flag, front::Alignment& alignment) const {
    alignment.clear();
    front::init_alignment_info(alignment, text);
    std::string trimmed = text;
    util::tiny_trim(trimmed);
    front::trim_alignment_info(alignment, text, trimmed);
    const front::PunctTest is_punc = [this](const std::string& ch) { return cws_->is_punc(ch); };
    return front::filter_chars(trimmed, flag, alignment, is_punc);
}

// Filters and cuts without conversion or normalisation, leaving the filtered text in `text`.
void text_analyzer::split_sentence(std::string& text, std::vector<core_type::fragment>& fragments,
                                   front::Alignment& alignment) {
    if (!ok_) {
        fragments.clear();
        return;
    }
    int flag = 0;
    text = trimmed_and_filtered(text, flag, alignment);
    if (text.empty()) {
        fragments.clear();
        return;
    }
    // The language is fixed to 'c', so only a clear flag can make the whole text one English
    // fragment.
    front::get_fragments(text, fragments, 'c', flag, alignment);
}

void text_analyzer::ta(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
                       std::vector<std::string>& labels, char lang, front::Alignment& alignment,
                       std::vector<front::Xlab>* records_out) {
    std::vector<core_type::norm_piece> pieces;
    ta(text, mode, fragments, pieces, labels, lang, alignment, records_out);
}

// Runs a whole request: filter it, find out whether it is markup, convert and normalise it, cut it
// into fragments, then turn each fragment into records and the records into labels. flag carries
// the Mandarin decision through the first half; lang 'e' overrides it and keeps the text in one
// English fragment. The fragments, pieces and alignment are ready at the point where mode 1 stops.
void text_analyzer::ta(std::string& text, int mode, std::vector<core_type::fragment>& fragments,
                       std::vector<core_type::norm_piece>& pieces, std::vector<std::string>& labels, char lang,
                       front::Alignment& alignment, std::vector<front::Xlab>* records_out) {
    // An empty text returns before anything is cleared, so the output arguments keep what the
    // caller had in them.
    if (text.empty()) return;
    if (!ok_) {
        fragments.clear();
        labels.clear();
        return;
    }
    // Held in an optional so that the timing can end in the middle of the function, before the
    // first return that follows normalisation.
    std::optional<front::StageClock> normalising;
    normalising.emplace(time_of(&front::StageTimes::normalisation));
    // Markup is removed from the request as it came, not from its filtered form, so that positions
    // count characters the caller's text really has.
    const std::string request = text;
    int flag = 0;
    std::string filtered = trimmed_and_filtered(text, flag, alignment);
    if (filtered.empty()) {
        fragments.clear();
        labels.clear();
        pieces.clear();
        return;
    }
    pieces.clear();
    std::vector<front::Xlab> records;
    // Opens the list with silence before the first fragment adds to it; an English voice starts
    // with an empty list.
    if (lang != 'e') records.emplace_back("sil");

    std::string spoken = request;
    // read_content() overwrites filtered with the bare content, but the SSML normaliser still
    // needs the markup.
    const std::string marked = filtered;
    bool ssml = false;
    // The request's text content replaces it, aligned, trimmed and filtered; `content_flag` receives
    // the filter's Mandarin decision. A document that parses gives its text elements, one that does not
    // its text with the markup left out. False when nothing is left to say.
    auto read_content = [&](int& content_flag, bool parsed = true) {
        if (parsed) {
            front::delete_xml_new(request, spoken);
        } else {
            spoken = front::strip_markup(request);
        }
        filtered = trimmed_and_filtered(spoken, content_flag, alignment);
        if (!filtered.empty()) return true;
        fragments.clear();
        labels.clear();
        pieces.clear();
        return false;
    };
    // The tests go from strict to loose: a document whose traversal completes, one that only
    // parses, then text that merely opens like one. Only the first keeps its settings; the other
    // two are reduced to plain text.
    if (front::check_ssml_format(filtered, flag)) {
        // For a full SSML document the decision made on the marked text and its settings stands,
        // so the content's own decision is dropped. The call is still needed for the spoken text
        // and its alignment.
        int ignored = 0;
        if (!read_content(ignored)) return;
        ssml = true;
    } else if (front::is_ssml_document(filtered)) {
        // A document whose traversal refuses its content (a phoneme element around text that the
        // Mandarin rule does not take) is read as the plain text of its content: its markup is never
        // read aloud. The Mandarin decision is the content's.
        flag = 0;
        if (!read_content(flag)) return;
    } else if (front::starts_as_ssml(filtered)) {
        // A text that opens as a document but does not parse: its tag names are never read aloud.
        flag = 0;
        if (!read_content(flag, false)) return;
    } else {
        TTS_VLOG("THE FORMAT OF SSML IS NOT FORMAL! SO TREAT TEXT AS NORMAL TEXT TO SYHTNESIS!");
    }

    vyn::tts::Putonghua::SSMLInfo document;
    if (ssml) {
        // The normaliser gets the marked text, while the alignment already describes the bare
        // content without tags.
        std::string input = marked;
        // A pattern that needs Mandarin reading can still raise the flag for text the filter took
        // as English.
        if (lang != 'e' && flag == 0 && front::matches_forced_normalisation(vyn::str::mbstowcs(input, vyn::str::eUTF8)))
            flag = 1;
        const bool normalise = lang != 'e' && flag == 1;
        std::string out;
        std::vector<vyn::tts::Putonghua::SSMLInfo> infos;
        // Called even when nothing is to be normalised, because the per-character records and the
        // document settings come from here as well.
        tn_->tn_ssml(input, out, pieces, normalise, infos, document, alignment);
        front::get_fragments_ssml(out, fragments, infos, lang, flag, alignment);
    } else {
        // Conversion comes first, so that the forced patterns and the normaliser both see
        // converted characters.
        std::string converted = t2s_->t2s(filtered);
        if (lang != 'e' && flag == 0 &&
            front::matches_forced_normalisation(vyn::str::mbstowcs(converted, vyn::str::eUTF8)))
            flag = 1;
        if (lang != 'e' && flag == 1) {
            std::string normalised;
            tn_->tn(converted, normalised, pieces, alignment);
            converted.swap(normalised);
        }
        front::get_fragments(converted, fragments, lang, flag, alignment);
    }
    // The caller gets the text that the alignment positions count in: the request itself, or its
    // content when markup was removed.
    text = spoken;
    // Must follow the cutting, which can still mark entries as discarded.
    front::finish_alignment(alignment);
    normalising.reset();
    // In this mode labels and records_out are not touched.
    if (mode == 1) return;

    for (auto& piece : pieces) piece.num_syllables = g2p_->get_num_syllables(piece.norm_text);
    labels.clear();
    std::vector<std::vector<core_type::word>> utterance;
    // An English voice gathers its text here and makes the labels in one go at the end. Other
    // voices append the records of each fragment at once, so Mandarin and English stay in the
    // order of the text.
    front::EnglishVoiceText english_text;
    for (size_t f = 0; f < fragments.size(); ++f) {
        if (fragments[f].is_english) {
            front::StageClock clock(time_of(&front::StageTimes::english));
            if (lang == 'e') {
                english_text.add(fragments[f]);
            } else {
                front::english_fragment_records(fragments[f], lang, records);
                front::propagate_break_fields(records);
            }
            continue;
        }
        // The index is tested first, since the last fragment has no successor.
        const bool english_next = f + 1 < fragments.size() && fragments[f + 1].is_english;
        mandarin_fragment(fragments[f], f, fragments.size(), english_next, records, utterance);
    }
    // The correction takes texts and counts as parallel lists, so the pieces are split up here and
    // the counts written back by index afterwards.
    std::vector<std::string> piece_texts;
    std::vector<int> counts;
    for (const auto& piece : pieces) {
        piece_texts.push_back(piece.norm_text);
        counts.push_back(piece.num_syllables);
    }
    // Waits until all fragments are done, because utterance must hold the words of the whole
    // request to be compared with its pieces.
    front::erhua_correction(piece_texts, counts, utterance);
    for (size_t i = 0; i < pieces.size(); ++i) pieces[i].num_syllables = counts[i];
    // For plain text `document` was never handed to the normaliser, so these come from a newly
    // constructed record.
    const std::string document_strength = vyn::str::wcstombs(document.brk.strength, vyn::str::eUTF8);
    const std::string document_time = vyn::str::wcstombs(document.brk.time, vyn::str::eUTF8);
    if (lang == 'e') {
        front::StageClock clock(time_of(&front::StageTimes::english));
        if (english_text.empty()) {
            // With no English text collected, the voice still gets one label and not an empty
            // list.
            labels.emplace_back(front::kDefaultEnglishLabel);
        } else {
            english_text.labels(document_strength, document_time, labels, records);
        }
    } else {
        front::StageClock clock(time_of(&front::StageTimes::labels));
        front::finish_records(records, document_strength, document_time, labels);
    }
    // Copied only after the labels are finished, so the caller sees the records in their final
    // state; the earlier returns leave the argument alone.
    if (records_out != nullptr) *records_out = records;
}
