/*
 * Cuts long texts into pieces for the Mandarin driver and joins the labels of the pieces again.
 * SentencePieces wraps the driver, forwards analysis and user dictionary calls to it, and picks a
 * cutter by language. A cutter is given the text still to be spoken and returns the byte length of
 * the next piece, or the whole length when it finds no cut. Both cutters scan forward for a
 * sentence end and remember a weaker cut, used only once the scan reaches kLongPiece.
 */
#include "wrapper/real_text_pieces.h"

#include "front/interface/input_filter.h"

#include <algorithm>
#include <iterator>

namespace tts {

namespace {

bool isSentenceEnd(unsigned c) { return c == 0x3002 || c == 0xFF01 || c == 0xFF1F; }       // 。！？
bool isClauseMark(unsigned c) { return c == 0xFF0C || c == 0xFF1B || c == 0x3001 || c == 0xFF1A; }  // ，；、：
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

struct Char {
    size_t length;
    unsigned code;
};

Char charAt(std::string_view text, size_t i) {
    // A length of at least 1 keeps the scanning loops moving even where no character length can be
    // told.
    return {std::max<size_t>(1, front::char_len_at(text, i)), front::code_point_at(text, i)};
}

class MandarinCutter : public TextCutter {
public:
    // For five Han characters of 3 bytes with 。 after the second, the mark starts at byte 6, the
    // run ends at 9 and a Han character follows, so the cut is 9.
    size_t next(std::string_view rest) override {
        size_t fallback = 0;       // a cut for a long sentence: after a clause mark, or between Han
        bool clauseFallback = false;
        bool prevHan = false;
        for (size_t i = 0; i < rest.size();) {
            // Without a weaker cut the scan goes on past kLongPiece, so a piece can be longer than
            // that.
            if (fallback > 0 && i >= kLongPiece) return fallback;
            const Char c = charAt(rest, i);
            if (isSentenceEnd(c.code) && prevHan) {
                size_t j = i;
                while (j < rest.size() && isSentenceEnd(charAt(rest, j).code)) j += charAt(rest, j).length;
                size_t k = j;
                while (k < rest.size() && static_cast<unsigned char>(rest[k]) < 0x20) ++k;
                if (k < rest.size() && front::is_cjk(charAt(rest, k).code)) return k;
                // No Han character follows the run, so it is no cut, and the scan resumes behind
                // it as if no Han text came before.
                prevHan = false;
                i = j;
                continue;
            }
            const bool han = front::is_cjk(c.code);
            const size_t after = i + c.length;
            // A later clause mark replaces an earlier one, and once one is found, cuts between two
            // Han characters are no longer recorded.
            if (isClauseMark(c.code) && prevHan && after < rest.size() && front::is_cjk(charAt(rest, after).code)) {
                fallback = after;
                clauseFallback = true;
            } else if (han && prevHan && !clauseFallback) {
                fallback = i;
            }
            prevHan = han;
            i = after;
        }
        return rest.size();
    }
};

class EnglishCutter : public TextCutter {
public:
    // In "it ends. The" the stop is at byte 7 and its word starts at 3, so the cut is 8 and the
    // blank opens the next piece.
    size_t next(std::string_view rest) override {
        size_t fallback = 0;
        bool clauseFallback = false;
        size_t wordStart = 0;  // first byte after the last blank
        for (size_t p = 0; p < rest.size(); ++p) {
            if (fallback > 0 && p >= kLongPiece) return fallback;
            const char c = rest[p];
            if (c == ' ') {
                const bool lowerBefore = p > wordStart && lowerWord(rest.substr(wordStart, p - wordStart));
                if (p + 1 < rest.size() && isLower(rest[p + 1])) {
                    // The comma is left out of the word test: in "well, then" the blank is at byte
                    // 5, "well" is tested and the weaker cut becomes 6.
                    if (p > 0 && rest[p - 1] == ',' && wordStart + 1 < p &&
                        lowerWord(rest.substr(wordStart, p - 1 - wordStart))) {
                        fallback = p + 1;
                        clauseFallback = true;
                    } else if (lowerBefore && !clauseFallback) {
                        fallback = p + 1;
                    }
                }
                wordStart = p + 1;
                continue;
            }
            if (c != '.' || p + 2 >= rest.size() || rest[p + 1] != ' ') continue;
            size_t q = p + 1;
            while (q < rest.size() && rest[q] == ' ') ++q;
            // At least two letters must precede the stop, so a single letter with a full stop, as
            // in "e. The", does not end a piece.
            if (q < rest.size() && isUpper(rest[q]) && p - wordStart >= 2 &&
                lowerWord(rest.substr(wordStart, p - wordStart))) {
                return p + 1;
            }
        }
        return rest.size();
    }

private:
    static bool lowerWord(std::string_view w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), isLower);
    }
};

class SentencePieces : public FrontEnd {
public:
    explicit SentencePieces(std::unique_ptr<FrontEnd> driver) : driver_(std::move(driver)) {}

    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
        driver_->analyze(text, language, labels);
    }
    std::unique_ptr<TextCutter> cutter(std::string_view text, char language) const override {
        // A null cutter means the text is not cut, so markup is not split between pieces.
        if (text.find('<') != std::string_view::npos) return nullptr;
        if (language == 'e') return makeEnglishCutter();
        return makeMandarinCutter();
    }
    void appendPiece(std::vector<std::string>& labels, std::vector<std::string>& piece) const override {
        joinMandarinPieces(labels, piece);
    }
    void clearUserDict() override { driver_->clearUserDict(); }
    void addWords(const std::string& line) override { driver_->addWords(line); }
    void buildUserDict() override { driver_->buildUserDict(); }

private:
    std::unique_ptr<FrontEnd> driver_;
};

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::unique_ptr<TextCutter> makeMandarinCutter() { return std::make_unique<MandarinCutter>(); }
std::unique_ptr<TextCutter> makeEnglishCutter() { return std::make_unique<EnglishCutter>(); }

// A last label "-sil+n#sil+x" and a first label "-sil+sil#t+x" become the one label "-sil+n#t+x":
// the part up to '#' comes from the earlier label, the rest from the later. Without a '#' in the
// earlier label both stay.
void joinMandarinPieces(std::vector<std::string>& labels, std::vector<std::string>& piece) {
    static constexpr std::string_view kTrailingSil = "-sil+";
    static constexpr std::string_view kLeadingSil = "-sil+sil#";
    if (!labels.empty() && !piece.empty() && startsWith(labels.back(), kTrailingSil) &&
        startsWith(piece.front(), kLeadingSil)) {
        std::string& last = labels.back();
        const size_t next = last.find('#');
        if (next != std::string::npos) {
            // "-sil+<phone before>#<phone after>+..." with the pause's other fields, all "x" in both.
            last = last.substr(0, next + 1) + piece.front().substr(kLeadingSil.size());
            piece.erase(piece.begin());
        }
    }
    // The strings are moved, not copied, and piece is left empty for the next use.
    labels.insert(labels.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
    piece.clear();
}

// A null driver stays null, so the caller still sees that the front model could not be read;
// SentencePieces itself calls its driver unchecked.
std::unique_ptr<FrontEnd> withSentencePieces(std::unique_ptr<FrontEnd> driver) {
    if (!driver) return nullptr;
    return std::make_unique<SentencePieces>(std::move(driver));
}

}  // namespace tts
