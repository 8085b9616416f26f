/*
 * Reads a voice's symbol-detection and normalisation rule texts, with any classifiers, and runs
 * them over plain or SSML text. The constructor takes the texts from the cursor or the built-in
 * strings, then parses them at once or keeps them for later. Both entry points start with
 * ensureRules, so the rule sets are filled before the segmenter uses them. From there the text is
 * widened, cut into pieces by a local segmenter and handed to a local normaliser, so calls share
 * the rules, classifiers and converter but no per-text state.
 */
#include "front/tn/tn_model.h"

#include "common/log.h"
#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/ssml_document.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/engine/cmn/str_utf8.h"
#include "front/tn/text_normalize.h"
#include "front/tn/text_segment.h"

namespace tn {

namespace {

using vyn::tts::Putonghua::CTextNormalize;
using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::CTextSegment;

// A stored rule text ends at its first NUL byte.
std::string_view textUpToNul(std::string_view bytes) {
    // The result is a view into the same bytes, so it is valid only as long as they are.
    const size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

template <class Rules>
void parse(Rules& rules, std::string_view utf8) {
    const std::wstring text = vyn::str::widenUtf8(utf8);
    vyn::cmn::inputcharstream<wchar_t> in(text);
    rules.initialize(in);
}

}  // namespace

// The static string lives until the process ends, so a model may keep views of it without copying.
const std::string& builtin_symbol_text() {
    static const std::string text(vyn::tts::Putonghua::builtinSymbolRules());
    return text;
}

const std::string& builtin_normalization_text() {
    static const std::string text(vyn::tts::Putonghua::builtinNormalizationRules());
    return text;
}

bool tn_model::hasClassifiers(std::string_view version) {
    return version == "v2.0.0" || version == "v3.0.0" || version == "v3.1.0";
}

tn_model::tn_model(tts::Cursor* cursor, const char* version, bool deferRules)
    : symbol_rules(std::make_unique<vyn::tts::Putonghua::NSymbol::CSymbolDetectRules>()),
      norm_rules(std::make_unique<vyn::tts::Putonghua::NNormalization::CNormalizationRules>()) {
    // Views of the texts: in the front model's bytes, or in the built-in texts.
    std::string_view symbolText;
    std::string_view normText;
    bool textsStay = true;
    if (cursor == nullptr) {
        symbolText = builtin_symbol_text();
        // A null version becomes the empty string, which names no classifier version, so just the
        // two texts are read.
        normText = builtin_normalization_text();
    } else if (!readBlock(*cursor, version != nullptr ? version : "", symbolText, normText)) {
        // readBlock may have stored some classifiers before it met the bad length; they are
        // dropped so that a failed model holds none.
        classifiers.clear();
        cursor->fail();
        ok_ = false;
        TTS_LOG("normalisation block is cut short or inconsistent; the front model is not usable");
        return;
    } else {
        textsStay = cursor->retained();
    }
    if (deferRules) {
        if (textsStay) {
            deferredSymbolText_ = symbolText;
            deferredNormText_ = normText;
        } else {
            // The bytes of a cursor that is not retained may be gone by the first call, so the
            // texts are copied. The views are then set on the members, whose addresses hold
            // because the model cannot be copied or moved.
            deferredSymbolCopy_.assign(symbolText);
            deferredNormCopy_.assign(normText);
            deferredSymbolText_ = deferredSymbolCopy_;
            deferredNormText_ = deferredNormCopy_;
        }
        // The flag exists only for a deferred model; ensureRules takes a null pointer to mean
        // there is nothing left to parse.
        rulesOnce_ = std::make_unique<std::once_flag>();
        return;
    }
    parse(*symbol_rules, symbolText);
    parse(*norm_rules, normText);
}

void tn_model::ensureRules() {
    if (!rulesOnce_) return;
    // Threads that arrive during the first parse wait here until it is finished, so none goes on
    // with half-filled rules.
    std::call_once(*rulesOnce_, [this] {
        parse(*symbol_rules, deferredSymbolText_);
        parse(*norm_rules, deferredNormText_);
        // The views are emptied before the copies they may point into; swapping with a temporary
        // string gives the memory back, which clear() need not do.
        deferredSymbolText_ = {};
        deferredNormText_ = {};
        std::string().swap(deferredSymbolCopy_);
        std::string().swap(deferredNormCopy_);
    });
}

bool tn_model::readBlock(tts::Cursor& cursor, std::string_view version, std::string_view& symbolText,
                         std::string_view& normText) {
    // The cut at the NUL shortens just the view: the cursor has already passed the whole block. A
    // 5-byte block "ab", NUL, "cd" yields "ab", and the next read starts behind "cd".
    symbolText = textUpToNul(cursor.block32());
    normText = textUpToNul(cursor.block32());
    if (!cursor.ok()) return false;
    if (!hasClassifiers(version)) return true;
    cursor.skip(4);
    const int32_t count = cursor.i32();
    if (!cursor.ok()) return false;
    // A negative count runs no turn, so it reads as no classifiers.
    for (int32_t i = 0; i < count; ++i) {
        const std::string_view blob = cursor.block32();
        if (!cursor.ok()) return false;
        // Checked now, its weights built at the first lookup. A blob that fails its checks, or holds
        // nothing, is left out.
        MaxentModel_TN model;
        // The cursor is already behind this blob, so skipping it leaves the next length in the
        // right place.
        if (!model.load_bin_deferred(blob, cursor.retained())) continue;
        if (model.name.empty() && model.outcomes.empty()) continue;
        // The name is copied out first because it serves as the key while the model itself is
        // moved into the map. With two blobs of the same name the later one replaces the earlier.
        std::string name = model.name;
        classifiers[std::move(name)] = std::move(model);
    }
    return true;
}

tn_model::~tn_model() {
    if (symbol_rules) symbol_rules->clear();
    if (norm_rules) norm_rules->clear();
}

int tn_model::tn(std::string& text, std::string& out, std::vector<core_type::norm_piece>& pieces,
                 std::vector<std::pair<wchar_t, int>>& alignment) {
    ensureRules();
    const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
    std::vector<CTextPiece> textPieces;
    CTextSegment segmenter;
    segmenter.segmentText(wide, textPieces, *norm_rules, *symbol_rules);
    CTextNormalize normaliser;
    if (!classifiers.empty())
        normaliser.doNormalize(textPieces, pieces, out, *norm_rules, classifiers, alignment);
    else
        normaliser.doNormalize(textPieces, pieces, out, *norm_rules, alignment);
    return 0;
}

int tn_model::tn_ssml(std::string& text, std::string& out, std::vector<core_type::norm_piece>& pieces,
                      const bool& normalise, std::vector<vyn::tts::Putonghua::SSMLInfo>& infos,
                      vyn::tts::Putonghua::SSMLInfo& info, std::vector<std::pair<wchar_t, int>>& alignment) {
    ensureRules();
    const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
    vyn::xml::CSSMLDocument document;
    document.parse(wide.c_str());
    std::vector<CTextPiece> textPieces;
    CTextSegment segmenter;
    segmenter.clear();
    // Must be set before process, whose traversal uses it on the text nodes.
    segmenter.converter = converter;
    segmenter.process(&document, textPieces, *norm_rules, *symbol_rules);

    CTextNormalize normaliser;
    normaliser.ssmlInfos.clear();
    if (normalise) {
        if (!classifiers.empty())
            normaliser.doNormalize(textPieces, pieces, out, *norm_rules, segmenter.charInfos, classifiers, alignment);
        else
            normaliser.doNormalize(textPieces, pieces, out, *norm_rules, segmenter.charInfos, alignment);
        infos = normaliser.ssmlInfos;
    } else {
        std::wstring joined;
        for (const CTextPiece& p : textPieces) joined += p.text;
        out = vyn::str::wcstombs(joined, vyn::str::eUTF8);
        // Without normalisation the text keeps its characters, so the segmenter's records serve
        // for the output as they are.
        normaliser.ssmlInfos = segmenter.charInfos;
        infos = normaliser.ssmlInfos;
    }
    info = segmenter.leadingInfo;
    return 0;
}

}  // namespace tn
