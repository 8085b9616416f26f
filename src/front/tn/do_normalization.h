// The reading engine: applies the normalisation rules to text pieces and writes their spoken form.
//
// For one piece the interpret rules of its type choose a format name; the first section of that
// format whose pattern matches the whole text is used; its rules choose a template, literal Chinese
// text with references {group,function,parameter}; each reference reads one kept group of the match
// as a number (readAlgorism), character by character (readOneByOne) or by another format, with the
// neighbouring pieces as context. All operations are static and keep nothing between calls.
#pragma once

#include <string>
#include <vector>

#include "front/tn/normalization_rules.h"
#include "front/tn/text_piece.h"

namespace vyn::tts::Putonghua {

class CDoNormalization {
public:
    using Rules = NNormalization::CNormalizationRules;

    // Nested format references deeper than this read as nothing (rule texts may refer in circles).
    static constexpr int kMaxFormatDepth = 32;

    // Writes the reading of the piece at index (choosing its format first when it has none). A
    // punctuation piece is read only in the mode "readout".
    static void transform(const Rules& rules, std::vector<CTextPiece>& pieces, int index, bool toFullWidth);
    // The format that the interpret rules of the piece's type choose; empty when there are none.
    static std::wstring judgeFormat(const Rules& rules, const std::vector<CTextPiece>& pieces, int index);
    // Reads text by the format `name`; false (out unchanged) when there is no such format. text and
    // out may be the same string.
    static bool transformFormat(const Rules& rules, std::vector<CTextPiece>& pieces, int index,
                                const std::wstring& name, const std::wstring& text, std::wstring& out);
    // Expands a template into out; false only when the reference pattern is unusable.
    static bool transformFormatRef(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                                   const std::vector<CTextPiece>& groupPieces, const std::wstring& templateText,
                                   const std::vector<std::wstring>& groupTexts, std::wstring& out);
    // Character by character through the "readOne" format. flags: 1 reads 1 as 幺, 2 reads 2 as 两,
    // 8 reads a digit followed only by zeros as a number, 100 is 9 and reads '／' as '、'.
    static std::wstring readOneByOne(const Rules& rules, const std::wstring& text, int flags);

    // Decimal value of the ASCII digits (a leading '-' negates; other characters are ignored), in
    // wrapping 32-bit arithmetic.
    static int wstr2int(const std::wstring& s);
    // U+0022..U+007D to their full-width forms.
    static std::wstring transformToFullWidth(const std::wstring& s);

    // Chinese number reading (full-width digits and point).
    // readAlgorism: removes blanks, commas and '／', unifies the points, reads a sign, then the number.
    static std::wstring readAlgorism(const Rules& rules, const std::wstring& text, int flags);
    // With place units; flags: 1 and 2 choose where 2 reads 两, 4 drops trailing fractional zeros,
    // 8 reads leading zeros as one 零, 16 reads a leading 1 in a tens place as 一十. Integer parts of
    // 13 or more digits are read digit by digit.
    static std::wstring numberToDecimal(const Rules& rules, const wchar_t* digits, int flags);
    // One word per digit, 点 for the point; flags: 1 reads 1 as 幺, 2 reads 2 as 两.
    static std::wstring numberToTelegram(const Rules& rules, const wchar_t* digits, int flags);

    static const wchar_t* const DIGIT_NUMS[13];
    static const wchar_t* const DIGIT_UNITS[12];

private:
    static bool transformFormatAt(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                                  const std::wstring& name, const std::wstring& text, std::wstring& out, int depth);
    static bool expandTemplate(const Rules& rules, const std::vector<CTextPiece>& pieces, int index,
                               const std::vector<CTextPiece>& groupPieces, const std::wstring& templateText,
                               const std::vector<std::wstring>& groupTexts, std::wstring& out, int depth);
};

}  // namespace vyn::tts::Putonghua
