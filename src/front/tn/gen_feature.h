// Context predicates for the number classifiers: the tokens within four positions of the piece being
// classified, singly and in runs of two to four, and (in the subclasses) features of the piece's own
// text: part lengths, leading zeros, decimal points, ranges and telling words around it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "front/tn/text_piece.h"

// Template names in the order the classifier blobs index them (0-26 window features, 27-60 shape
// features).
extern const std::vector<std::string> feature_str2;

namespace vyn::tts::Putonghua {

class GenFeature {
public:
    // Sets cur_piece to pieces[index] and appends the tokens of all pieces; the classified piece
    // stands as one space. pieces must stay unchanged while this object is used.
    void init_word_lst(std::vector<CTextPiece>& pieces, int index);
    // The 27 window features.
    void init_feat_dict();
    // name "=" value for every feature, in name order.
    std::vector<std::string> get_contexts() const;
    std::string get_left_str() const;
    std::string get_right_str() const;
    // Full-width digits and the separators of times, fractions and ranges to ASCII, in place.
    static void full2half(std::wstring& text);
    static std::map<std::wstring, std::wstring> create_trans_martrix();
    static const std::map<std::wstring, std::wstring> trans_martrix;

    std::map<std::string, std::string> feat_dict;
    std::vector<std::string> word_lst;
    int word_idx = 0;
    CTextPiece* cur_piece = nullptr;

protected:
    // The classified piece's text, half-width, as UTF-8.
    std::string normalized_text() const;
    void set_flag(const std::string& name, bool value) { feat_dict[name] = value ? "T" : "F"; }
    void set_count(const std::string& name, size_t value) { feat_dict[name] = std::to_string(value); }
};

// Hours, minutes and seconds (parts between ":").
class TimeTN : public GenFeature {
public:
    void init_feat_dict();
};

// Fractions and dates written with "/".
class FractionTN : public GenFeature {
public:
    void init_feat_dict();
};

// Plain numbers: signs, leading zeros, decimal points and commas, telephone words around them.
class Number1TN : public GenFeature {
public:
    void init_feat_dict();
};

// Two numbers joined by a dash or a tilde: a range or a score.
class Number2TN : public GenFeature {
public:
    void init_feat_dict();
};

}  // namespace vyn::tts::Putonghua
