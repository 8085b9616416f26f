/*
 * Turns typed text pieces into their spoken form and joins them into one UTF-8 string. The four
 * doNormalize forms all lead to run, which for each typed piece optionally lets classify settle an
 * open format, has the rules produce a reading, and then appends the text, its alignment entries
 * and its SSML records. These outputs advance together, piece by piece, so a change to the length
 * of one has to be matched in the others.
 */
#include "front/tn/text_normalize.h"

#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/gen_feature.h"
#include "front/utils/util_edit_distance.h"

namespace vyn::tts::Putonghua {

namespace {

std::string utf8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

// The winning label of classifier `name` over the features that Features builds for the piece.
template <class Features>
std::string label(std::vector<CTextPiece>& pieces, int index, CTextNormalize::Classifiers& classifiers,
                  const char* name) {
    std::vector<std::string> contexts;
    {
        // The features are needed only to produce the contexts, so this scope releases them before
        // the classifier runs.
        Features features;
        features.init_word_lst(pieces, index);
        // The qualified name selects GenFeature's own step even where Features declares one of the
        // same name; the next call then adds the specific part.
        features.GenFeature::init_feat_dict();
        features.init_feat_dict();
        contexts = features.get_contexts();
    }
    return classifiers[name].eval(contexts);
}

}  // namespace

void CTextNormalize::classify(std::vector<CTextPiece>& pieces, int index, Classifiers& classifiers) {
    CTextPiece& piece = pieces[static_cast<size_t>(index)];
    if (piece.format != L"none") return;
    if (piece.type == L"dateyma" || piece.type == L"dateymb" || piece.type == L"dateymc") {
        // The features read the text from the piece itself, so the dashes and full stops are
        // turned into full-width slashes in place. After "Y" the slashes stay; otherwise the saved
        // text returns. Each replacement is one character for one, so the piece keeps its length,
        // on which run relies.
        const std::wstring saved = piece.text;
        vyn::str::replace(piece.text, L"\u2014", L"\uFF0F");
        vyn::str::replace(piece.text, L"\uFF0D", L"\uFF0F");
        vyn::str::replace(piece.text, L"\uFF0E", L"\uFF0F");
        if (label<FractionTN>(pieces, index, classifiers, "fraction") == "Y") {
            piece.format = L"ym";
            return;
        }
        piece.text = saved;
        // No return here: the piece goes on to the tests below under its new type. A dateyma piece
        // is thus put to the "fraction" classifier a second time, now with its original
        // characters.
        piece.type = piece.type == L"dateyma" ? L"fraction" : piece.type == L"dateymb" ? L"numberY" : L"numberX";
    }
    if (piece.type == L"timeME") {
        const std::string l = label<TimeTN>(pieces, index, classifiers, "time");
        // The last choice also takes any unexpected label, so a timeME piece never keeps "none";
        // fractions below work the same way.
        piece.format = l == "T" ? L"time" : l == "P" ? L"proportion" : L"duration";
    } else if (piece.type == L"fraction") {
        const std::string l = label<FractionTN>(pieces, index, classifiers, "fraction");
        piece.format = l == "F"   ? L"fraction"
                       : l == "D" ? L"expression"
                       : l == "P" ? L"proportion"
                       : l == "Y" ? L"year"
                                  : L"algorismAlgorism";
    } else if (piece.type == L"numberX") {
        // Number types have no such fallback: a label not listed leaves the format at "none".
        const std::string l = label<Number1TN>(pieces, index, classifiers, "number1");
        if (l == "N") piece.format = L"algorism";
        else if (l == "C") piece.format = L"telegramAsYi";
        else if (l == "T") piece.format = L"telegram";
    } else if (piece.type == L"numberY") {
        const std::string l = label<Number2TN>(pieces, index, classifiers, "number2");
        if (l == "N") piece.format = L"algorism";
        else if (l == "C") piece.format = L"telegramAsYi";
        else if (l == "T") piece.format = L"telegram";
        else if (l == "P") piece.format = L"proportion";
        else if (l == "M") piece.format = L"expression";
    }
}

int CTextNormalize::run(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces,
                        std::string& out, const Rules& rules, const std::vector<SSMLInfo>* ssml,
                        Classifiers* classifiers, Alignment& alignment) {
    size_t total = 0;
    for (const CTextPiece& p : pieces) total += p.text.size();
    if (ssml != nullptr && (pieces.empty() || total != ssml->size())) {
        out.clear();
        return 0;
    }
    out.clear();
    if (pieces.empty()) return 0;

    // The caller builds one entry per source character; complete a shorter table the same way so
    // that every piece finds its run of entries.
    if (alignment.size() < total) {
        // k counts characters over all pieces, and only positions beyond the table are added. With
        // 3 entries and 5 characters, positions 0 to 2 are passed over and entries with indices 3
        // and 4 are appended.
        size_t k = 0;
        for (const CTextPiece& p : pieces) {
            for (const wchar_t c : p.text) {
                if (k >= alignment.size()) alignment.emplace_back(c, static_cast<int>(k));
                ++k;
            }
        }
    }

    // The rewritten table is built aside: the entries of pieces already done, then (at the end) the
    // entries not yet reached, so that a change in one piece never moves the rest of the table.
    Alignment aligned;
    aligned.reserve(alignment.size());
    size_t from = 0;  // the current piece's first entry in the caller's table
    size_t q = 0;     // the current piece's first SSML record
    const size_t records = ssml != nullptr ? ssml->size() : 0;

    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t n = pieces[i].text.size();
        // Taken before classify, which may change the piece's characters, so that the record shows
        // the source as it came in.
        const std::string src = utf8(pieces[i].text);
        core_type::norm_piece record;
        record.text = src;

        const std::wstring* spoken = nullptr;  // the reading that replaces the source characters
        if (!pieces[i].type.empty()) {
            if (classifiers != nullptr) classify(pieces, static_cast<int>(i), *classifiers);
            CDoNormalization::transform(rules, pieces, static_cast<int>(i), false);
            record.norm_text = utf8(pieces[i].reading);
            // An empty reading, or one equal to the source, counts as unchanged: the source
            // characters go out with their own alignment entries.
            if (!record.norm_text.empty() && record.norm_text != src) spoken = &pieces[i].reading;
        } else {
            record.norm_text = src;
        }

        if (ssml != nullptr) {
            // First one record per source character is copied; the count is corrected below once
            // the length of the reading is known. ssmlInfos is not emptied here, so records of an
            // earlier call stay in front.
            for (size_t k = q; k < q + n && k < records; ++k) ssmlInfos.push_back((*ssml)[k]);
        }
        if (spoken == nullptr) {
            out += record.norm_text.empty() ? src : record.norm_text;
            aligned.insert(aligned.end(), alignment.begin() + static_cast<long>(from),
                           alignment.begin() + static_cast<long>(from + n));
        } else {
            out += record.norm_text;
            const std::wstring& text = *spoken;
            const size_t m = text.size();
            const std::vector<int> e = util::edit_distance(pieces[i].text, text);
            // An empty piece has no entry of its own, and when it is last, alignment[from] may lie
            // past the end of the table.
            const int base = n > 0 ? alignment[from].second : -1;
            for (size_t j = 0; j < m; ++j) {
                // A result of 0 or more is a position within the piece and is shifted to the
                // input; a negative one is passed on as a mark. With base 7, the results 0, -2, 1
                // become 7, -2, 8. The shift assumes that the piece's characters have consecutive
                // input indices.
                const int k = j < e.size() ? e[j] : -2;
                aligned.emplace_back(text[j], k >= 0 ? base + k : k);
            }
            if (ssml != nullptr) {
                if (m > n) {
                    // Added characters repeat the piece's first record (or, for a piece without
                    // characters of its own, the record before it).
                    const SSMLInfo repeat = q < records ? (*ssml)[q] : q > 0 ? (*ssml)[q - 1] : SSMLInfo{};
                    // A piece of 1 character read as 3 has 1 record copied above and gets 2 more
                    // here.
                    ssmlInfos.insert(ssmlInfos.end(), m - n, repeat);
                } else {
                    // A shorter reading drops records from the piece's end: 3 characters read as 2
                    // lose the third record. At least n records were just added, so the size
                    // cannot fall below zero.
                    ssmlInfos.resize(ssmlInfos.size() - (n - m));
                }
            }
        }
        // Both positions advance by the source length, not by that of the reading, because they
        // index the caller's tables, which are still unchanged.
        from += n;
        q += n;
        normPieces.push_back(std::move(record));
    }
    // Entries beyond the last piece are kept, so the table may end up longer than out.
    aligned.insert(aligned.end(), alignment.begin() + static_cast<long>(from), alignment.end());
    alignment.swap(aligned);
    return 0;
}

int CTextNormalize::doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces,
                                std::string& out, const Rules& rules, Alignment& alignment) {
    // Null arguments switch steps off: without ssml there is no count check and no record is
    // written, and without classifiers a format of "none" goes to the rules as it is.
    return run(pieces, normPieces, out, rules, nullptr, nullptr, alignment);
}

int CTextNormalize::doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces,
                                std::string& out, const Rules& rules, Classifiers& classifiers,
                                Alignment& alignment) {
    return run(pieces, normPieces, out, rules, nullptr, &classifiers, alignment);
}

int CTextNormalize::doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces,
                                std::string& out, const Rules& rules, const std::vector<SSMLInfo>& ssml,
                                Alignment& alignment) {
    return run(pieces, normPieces, out, rules, &ssml, nullptr, alignment);
}

int CTextNormalize::doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces,
                                std::string& out, const Rules& rules, const std::vector<SSMLInfo>& ssml,
                                Classifiers& classifiers, Alignment& alignment) {
    return run(pieces, normPieces, out, rules, &ssml, &classifiers, alignment);
}

}  // namespace vyn::tts::Putonghua
