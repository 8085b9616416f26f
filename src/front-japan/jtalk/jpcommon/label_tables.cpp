// The constant tables of the label writer: the word codes that the question set asks about, the
// mora table that splits a pronunciation into phones, and the devoiced form of each vowel.
#include "front-japan/jtalk/jpcommon/label_tables.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace jpcommon {

namespace {

// Several names share a code (all five 接頭辞 names give "16", all four 接尾辞 names "15"), so a code
// cannot be turned back into a name. Names are complete keys with their "-" subdivision. Keep the
// "その他" row: njd2jpcommon falls back to that name for an unknown part of speech, and it yields
// "xx" here.
constexpr WordCode kPosCodes[] = {
    {"その他", "xx"},
    {"感動詞", "09"},
    {"記号", "xx"},
    {"形状詞", "19"},
    {"形容詞", "01"},
    {"助詞-その他", "23"},
    {"助詞-格助詞", "13"},
    {"助詞-係助詞", "24"},
    {"助詞-終助詞", "14"},
    {"助詞-接続助詞", "12"},
    {"助詞-副助詞", "11"},
    {"助動詞", "10"},
    {"接続詞", "08"},
    {"接頭辞", "16"},
    {"接頭辞-形状詞的", "16"},
    {"接頭辞-形容詞的", "16"},
    {"接頭辞-動詞的", "16"},
    {"接頭辞-名詞的", "16"},
    {"接尾辞-形状詞的", "15"},
    {"接尾辞-形容詞的", "15"},
    {"接尾辞-動詞的", "15"},
    {"接尾辞-名詞的", "15"},
    {"代名詞", "04"},
    {"動詞", "20"},
    {"動詞-非自立", "17"},
    {"副詞", "06"},
    {"名詞-サ変接続", "03"},
    {"名詞-固有名詞", "18"},
    {"名詞-数詞", "05"},
    {"名詞-非自立", "22"},
    {"名詞-普通名詞", "02"},
    {"連体詞", "07"},
    {"フィラー", "25"},
};

// The "*" row gives "xx" to words without a conjugation type and to those whose type njd2jpcommon
// did not recognise. Codes repeat here too: five names map to "6" and two to "7".
constexpr WordCode kCtypeCodes[] = {
    {"*", "xx"},
    {"カ行変格", "5"},
    {"サ行変格", "4"},
    {"ラ行変格", "6"},
    {"一段", "3"},
    {"形容詞", "7"},
    {"五段", "1"},
    {"四段", "6"},
    {"助動詞", "7"},
    {"二段", "6"},
    {"不変化", "6"},
    {"文語助動詞", "6"},
};

// Unlike the two tables above, each name has a code of its own. The "*" row again takes absent and
// unrecognised forms.
constexpr WordCode kCformCodes[] = {
    {"*", "xx"},
    {"その他", "6"},
    {"仮定形", "4"},
    {"基本形", "2"},
    {"未然形", "0"},
    {"命令形", "5"},
    {"連体形", "3"},
    {"連用形", "1"},
};

// Searched in order: every two-character key stands before the row of its first character alone.
constexpr MoraRow kMoraRows[] = {
    {"ヴョ", "by", "o"},
    {"ヴュ", "by", "u"},
    {"ヴャ", "by", "a"},
    {"ヴォ", "v", "o"},
    {"ヴェ", "v", "e"},
    {"ヴィ", "v", "i"},
    {"ヴァ", "v", "a"},
    {"ヴ", "v", "u"},
    {"ン", "N", nullptr},
    {"ヲ", "o", nullptr},
    {"ヱ", "e", nullptr},
    {"ヰ", "i", nullptr},
    {"ワ", "w", "a"},
    {"ヮ", "w", "a"},
    {"ロ", "r", "o"},
    {"レ", "r", "e"},
    {"ル", "r", "u"},
    {"リョ", "ry", "o"},
    {"リュ", "ry", "u"},
    {"リャ", "ry", "a"},
    {"リェ", "ry", "e"},
    {"リ", "r", "i"},
    {"ラ", "r", "a"},
    {"ヨ", "y", "o"},
    {"ョ", "y", "o"},
    {"ユ", "y", "u"},
    {"ュ", "y", "u"},
    {"ヤ", "y", "a"},
    {"ャ", "y", "a"},
    {"モ", "m", "o"},
    {"メ", "m", "e"},
    {"ム", "m", "u"},
    {"ミョ", "my", "o"},
    {"ミュ", "my", "u"},
    {"ミャ", "my", "a"},
    {"ミェ", "my", "e"},
    {"ミ", "m", "i"},
    {"マ", "m", "a"},
    {"ポ", "p", "o"},
    {"ボ", "b", "o"},
    {"ホ", "h", "o"},
    {"ペ", "p", "e"},
    {"ベ", "b", "e"},
    {"ヘ", "h", "e"},
    {"プ", "p", "u"},
    {"ブ", "b", "u"},
    {"フォ", "f", "o"},
    {"フェ", "f", "e"},
    {"フィ", "f", "i"},
    {"ファ", "f", "a"},
    {"フ", "f", "u"},
    {"ピョ", "py", "o"},
    {"ピュ", "py", "u"},
    {"ピャ", "py", "a"},
    {"ピェ", "py", "e"},
    {"ピ", "p", "i"},
    {"ビョ", "by", "o"},
    {"ビュ", "by", "u"},
    {"ビャ", "by", "a"},
    {"ビェ", "by", "e"},
    {"ビ", "b", "i"},
    {"ヒョ", "hy", "o"},
    {"ヒュ", "hy", "u"},
    {"ヒャ", "hy", "a"},
    {"ヒェ", "hy", "e"},
    {"ヒ", "h", "i"},
    {"パ", "p", "a"},
    {"バ", "b", "a"},
    {"ハ", "h", "a"},
    {"ノ", "n", "o"},
    {"ネ", "n", "e"},
    {"ヌ", "n", "u"},
    {"ニョ", "ny", "o"},
    {"ニュ", "ny", "u"},
    {"ニャ", "ny", "a"},
    {"ニェ", "ny", "e"},
    {"ニ", "n", "i"},
    {"ナ", "n", "a"},
    {"ドゥ", "d", "u"},
    {"ド", "d", "o"},
    {"トゥ", "t", "u"},
    {"ト", "t", "o"},
    {"デョ", "dy", "o"},
    {"デュ", "dy", "u"},
    {"デャ", "dy", "a"},
    {"ディ", "d", "i"},
    {"デ", "d", "e"},
    {"テョ", "ty", "o"},
    {"テュ", "ty", "u"},
    {"テャ", "ty", "a"},
    {"ティ", "t", "i"},
    {"テ", "t", "e"},
    {"ヅ", "z", "u"},
    {"ツォ", "ts", "o"},
    {"ツェ", "ts", "e"},
    {"ツィ", "ts", "i"},
    {"ツァ", "ts", "a"},
    {"ツ", "ts", "u"},
    {"ッ", "cl", nullptr},
    {"ヂ", "j", "i"},
    {"チョ", "ch", "o"},
    {"チュ", "ch", "u"},
    {"チャ", "ch", "a"},
    {"チェ", "ch", "e"},
    {"チ", "ch", "i"},
    {"ダ", "d", "a"},
    {"タ", "t", "a"},
    {"ゾ", "z", "o"},
    {"ソ", "s", "o"},
    {"ゼ", "z", "e"},
    {"セ", "s", "e"},
    {"ズィ", "z", "i"},
    {"ズ", "z", "u"},
    {"スィ", "s", "i"},
    {"ス", "s", "u"},
    {"ジョ", "j", "o"},
    {"ジュ", "j", "u"},
    {"ジャ", "j", "a"},
    {"ジェ", "j", "e"},
    {"ジ", "j", "i"},
    {"ショ", "sh", "o"},
    {"シュ", "sh", "u"},
    {"シャ", "sh", "a"},
    {"シェ", "sh", "e"},
    {"シ", "sh", "i"},
    {"ザ", "z", "a"},
    {"サ", "s", "a"},
    {"ゴ", "g", "o"},
    {"コ", "k", "o"},
    {"ゲ", "g", "e"},
    {"ケ", "k", "e"},
    {"ヶ", "k", "e"},
    {"グヮ", "gw", "a"},
    {"グ", "g", "u"},
    {"クヮ", "kw", "a"},
    {"ク", "k", "u"},
    {"ギョ", "gy", "o"},
    {"ギュ", "gy", "u"},
    {"ギャ", "gy", "a"},
    {"ギェ", "gy", "e"},
    {"ギ", "g", "i"},
    {"キョ", "ky", "o"},
    {"キュ", "ky", "u"},
    {"キャ", "ky", "a"},
    {"キェ", "ky", "e"},
    {"キ", "k", "i"},
    {"ガ", "g", "a"},
    {"カ", "k", "a"},
    {"オ", "o", nullptr},
    {"ォ", "o", nullptr},
    {"エ", "e", nullptr},
    {"ェ", "e", nullptr},
    {"ウォ", "w", "o"},
    {"ウェ", "w", "e"},
    {"ウィ", "w", "i"},
    {"ウ", "u", nullptr},
    {"ゥ", "u", nullptr},
    {"イェ", "y", "e"},
    {"イ", "i", nullptr},
    {"ィ", "i", nullptr},
    {"ア", "a", nullptr},
    {"ァ", "a", nullptr},
};

// The keys are spelled exactly as the vowel phones in the mora table, whether they stand there as
// second phone or alone. "N" and "cl" have no pair, so a lookup for them must expect no match.
constexpr VowelPair kDevoicedVowels[] = {
    {"a", "A"}, {"i", "I"}, {"u", "U"}, {"e", "E"}, {"o", "O"},
};

}  // namespace

// The row count comes from the array's size, so a new row is picked up without further change.
// This works only on the arrays themselves, not on pointers to them. The counts noted beside the
// declarations in the header are kept by hand.
Table<WordCode> posCodes() { return {kPosCodes, sizeof kPosCodes / sizeof kPosCodes[0]}; }
Table<WordCode> ctypeCodes() { return {kCtypeCodes, sizeof kCtypeCodes / sizeof kCtypeCodes[0]}; }
Table<WordCode> cformCodes() { return {kCformCodes, sizeof kCformCodes / sizeof kCformCodes[0]}; }
Table<MoraRow> moraRows() { return {kMoraRows, sizeof kMoraRows / sizeof kMoraRows[0]}; }
Table<VowelPair> devoicedVowels() { return {kDevoicedVowels, sizeof kDevoicedVowels / sizeof kDevoicedVowels[0]}; }

// The length comes from the lead byte alone: "キャ" starts with 0xE3, which is at least 0xE0 and
// below 0xF0, so 3 bytes are taken and "キ" is returned. Continuation bytes are not checked, and a
// stray one in first place counts as a character of length 1.
std::string_view firstCharacter(std::string_view text) {
    // An empty view has no text[0] to read.
    if (text.empty()) return text;
    // Plain char may be signed; without the cast 0xE3 could be negative and fall through to length
    // 1.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // substr stops at the end of the text, so a character cut short gives the bytes that are left.
    return text.substr(0, length);
}

// Picks the bucket of the first character, then takes the first row in it that fits. For "キャク" the
// bucket of "キ" holds キョ, キュ, キャ, キェ, キ in that order, so キャ ("ky", "a") wins; were キ first, the
// result would be "k", "i" with ャ left over. The row's text length tells a caller how many bytes
// were matched.
const MoraRow* findMora(std::string_view text) {
    // The rows that begin with each first character, in table order.
    static const auto byFirstCharacter = [] {
        // Built once, on the first call. The keys are views into string literals and the values
        // point into the constant table, so both outlive the index and nothing is copied.
        std::unordered_map<std::string_view, std::vector<const MoraRow*>> index;
        // Appending keeps the table order inside each bucket, which the longest-first match below
        // relies on.
        for (const MoraRow& row : moraRows()) index[firstCharacter(row.text)].push_back(&row);
        return index;
    }();
    // Empty text gives an empty key, which no row has, so the result is null.
    const auto found = byFirstCharacter.find(firstCharacter(text));
    if (found == byFirstCharacter.end()) return nullptr;
    // substr clips at the end of the text: for "キ" alone, the 6 bytes wanted by キョ shrink to 3,
    // compare unequal, and the search goes on to the row of キ.
    for (const MoraRow* row : found->second)
        if (text.substr(0, std::strlen(row->text)) == row->text) return row;
    // With the present rows each first character also has a row of its own, so a bucket that is
    // found yields at least that one; this return matters if such a row is taken out.
    return nullptr;
}

}  // namespace jpcommon
