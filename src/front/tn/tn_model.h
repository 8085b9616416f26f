// The Mandarin normaliser of a voice: the symbol-detection and normalisation rules, the number
// classifiers, and the two entry points that turn plain text or an SSML document into spoken text
// with one record per text piece and the character alignment with the input.
//
// Normalisation block of the front model (little-endian, unaligned): uint32 L1, L1 bytes of
// symbol-detection rule text; uint32 L2, L2 bytes of normalisation rule text (UTF-8, each ending at
// its first NUL byte if it holds one). Containers of the classifier versions ("v2.0.0", "v3.0.0",
// "v3.1.0") go on with a uint32 that is not used, an int32 count (0 or less: none) and, per
// classifier, a uint32 length and that many bytes of classifier blob. "v0.5.0" and "v1.0.0" blocks
// end behind the normalisation text. A container without a version header has no block; the model
// then uses the built-in rule texts and has no classifiers.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cursor.h"
#include "front/tn/maxent_tn.h"
#include "front/tn/norm_piece.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/symbol_rules.h"
#include "front/utils/ssml_info.h"

namespace t2s {
class t2s_model;
}

namespace tn {

class tn_model {
public:
    // With a cursor: reads the normalisation block there by the container's version and leaves the
    // cursor behind the block (only the classifier versions have the classifier part). A block whose
    // lengths or count run past the buffer fails the cursor and leaves the model without rules or
    // classifiers (ok() false). A classifier blob that fails its own checks is left out, and reading goes on behind it.
    // A classifier's blob is checked here and its weights built at its first lookup; on a retained
    // cursor the blob is read where it lies then, else from a copy.
    // Without a cursor: the built-in rule texts, no classifiers; version is ignored.
    // deferRules: the rule texts are read (and the block checked) now but parsed into the rule sets at
    // the first tn or tn_ssml call (once, on any thread), for a voice that may never normalise
    // Mandarin; until then symbol_rules and norm_rules are empty.
    tn_model(tts::Cursor* cursor, const char* version, bool deferRules = false);
    ~tn_model();
    tn_model(const tn_model&) = delete;
    tn_model& operator=(const tn_model&) = delete;

    bool ok() const { return ok_; }

    // True for the versions whose block carries classifiers.
    static bool hasClassifiers(std::string_view version);

    // Normalises plain UTF-8 text: out is replaced by the spoken text, one record per text piece is
    // appended to pieces, and alignment (one (character, input index) entry per character of text,
    // as the driver prepares it) is rewritten to describe out. Returns 0.
    int tn(std::string& text, std::string& out, std::vector<core_type::norm_piece>& pieces,
           std::vector<std::pair<wchar_t, int>>& alignment);
    // The same for an SSML document; infos gets one SSML record per character of out. With normalise
    // false the markup is only removed: out is the text of the document (converted by the character
    // converter, if one is set), infos its per-character records, and pieces and alignment are not
    // touched. info gets the record of what precedes the first character. Returns 0.
    int tn_ssml(std::string& text, std::string& out, std::vector<core_type::norm_piece>& pieces, const bool& normalise,
                std::vector<vyn::tts::Putonghua::SSMLInfo>& infos, vyn::tts::Putonghua::SSMLInfo& info,
                std::vector<std::pair<wchar_t, int>>& alignment);

    std::unique_ptr<vyn::tts::Putonghua::NSymbol::CSymbolDetectRules> symbol_rules;
    std::unique_ptr<vyn::tts::Putonghua::NNormalization::CNormalizationRules> norm_rules;
    t2s::t2s_model* converter = nullptr;  // not owned; set by the driver; used for SSML text
    std::map<std::string, MaxentModel_TN> classifiers;

private:
    // The rule texts come back as views of the cursor's bytes.
    bool readBlock(tts::Cursor& cursor, std::string_view version, std::string_view& symbolText,
                   std::string_view& normText);
    // Parses deferred rule texts into the rule sets, once.
    void ensureRules();

    bool ok_ = true;
    // Deferred rule texts: views of bytes that stay (a retained cursor's, the built-in texts) or of
    // the copies below.
    std::string_view deferredSymbolText_;
    std::string_view deferredNormText_;
    std::string deferredSymbolCopy_;
    std::string deferredNormCopy_;
    std::unique_ptr<std::once_flag> rulesOnce_;
};

// The built-in rule texts (UTF-8), assembled once per process.
const std::string& builtin_symbol_text();
const std::string& builtin_normalization_text();

}  // namespace tn
