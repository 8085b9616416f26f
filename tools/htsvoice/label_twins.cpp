/*
 * Rewrites the text of question patterns so that they match labels which write a field
 * differently. Two fixed tables hold the plain substitutions, and two functions take a pattern
 * apart as head, value and tail and build new patterns around a changed value. japaneseTwins
 * searches the phone table and returns additions only, whereas shiftedMoraPosition returns the
 * full replacement for its pattern. Nothing is kept between calls but the tables, which are built
 * on first use.
 */
#include "label_twins.h"

namespace tts::htsvoice {

// The pattern asking for "0" comes first in a pair, its "x" form second. Separators on both sides
// make the 0 a whole field value, so a 10 is not matched.
const std::vector<std::pair<std::string, std::string>>& missingNeighbourTwins() {
    static const std::vector<std::pair<std::string, std::string>> twins = {
        // previous syllable: stress, accent, phones
        {"*/A:0_*", "*/A:x_*"}, {"*_0_*", "*_x_*"}, {"*_0/B:*", "*_x/B:*"},
        // next syllable
        {"*/C:0+*", "*/C:x+*"}, {"*+0+*", "*+x+*"}, {"*+0/D:*", "*+x/D:*"},
        // previous word: part of speech, syllables
        {"*/D:0_*", "*/D:x_*"}, {"*_0/E:*", "*_x/E:*"},
        // next word
        {"*/F:0_*", "*/F:x_*"}, {"*_0/G:*", "*_x/G:*"},
        // previous phrase: syllables, words
        {"*/G:0_*", "*/G:x_*"}, {"*_0/H:*", "*_x/H:*"},
        // next phrase
        {"*/I:0=*", "*/I:x=*"}, {"*=0/J:*", "*=x/J:*"},
    };
    return twins;
}

// Several English phones can share a Japanese one, so a search from the Japanese side must run
// through the whole table: "i" finds both "ih" and "iy".
const std::vector<std::pair<std::string, std::string>>& englishPhoneStandIns() {
    // English phone, Japanese phone: vowels by their nearest Japanese vowel (diphthongs by their
    // first part), consonants by the Japanese consonant of the same place and manner.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"aa", "a"}, {"ae", "a"}, {"ah", "a"}, {"ax", "a"}, {"axr", "a"}, {"er", "a"}, {"ay", "a"},
        {"aw", "a"}, {"ao", "o"}, {"ow", "o"}, {"oy", "o"}, {"eh", "e"}, {"ey", "e"}, {"ih", "i"},
        {"iy", "i"}, {"uh", "u"}, {"uw", "u"}, {"b", "b"}, {"ch", "ch"}, {"d", "d"}, {"dh", "z"},
        {"dx", "r"}, {"el", "r"}, {"em", "m"}, {"en", "N"}, {"f", "f"}, {"g", "g"}, {"hh", "h"},
        {"jh", "j"}, {"k", "k"}, {"l", "r"}, {"m", "m"}, {"n", "n"}, {"ng", "N"}, {"p", "p"},
        {"r", "r"}, {"s", "s"}, {"sh", "sh"}, {"t", "t"}, {"th", "s"}, {"v", "v"}, {"w", "w"},
        {"y", "y"}, {"z", "z"}, {"zh", "j"}, {"sp", "pau"}, {"pau", "pau"},
    };
    return table;
}

namespace {

// Without the size test the subtraction would wrap for a tail longer than s, and compare would
// throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

}  // namespace

std::vector<std::string> japaneseTwins(const std::string& pattern) {
    std::vector<std::string> out;
    // "*-V/H:*" with V free of further separators.
    static const std::string hTail = "/H:*";
    if (startsWith(pattern, "*-") && endsWith(pattern, hTail)) {
        const std::string value = pattern.substr(2, pattern.size() - 2 - hTail.size());
        // "*-0/H:*" gives "*_0/H:*". A value with a star or separator in it is not a single field
        // and gets no twin.
        if (!value.empty() && value.find_first_of("*/-_+^=") == std::string::npos) out.push_back("*_" + value + hTail);
        // No phone slot ends in "/H:*", so the search below could add nothing.
        return out;
    }
    // The five phone slots: text before and after the phone.
    static const std::pair<std::string, std::string> slots[] = {
        {"", "^*"}, {"*^", "-*"}, {"*-", "+*"}, {"*+", "=*"}, {"*=", "/A:*"}};
    for (const auto& [head, tail] : slots) {
        if (pattern.size() <= head.size() + tail.size() || !startsWith(pattern, head) || !endsWith(pattern, tail))
            continue;
        const std::string phone = pattern.substr(head.size(), pattern.size() - head.size() - tail.size());
        if (phone.find_first_of("*?/^-+=:") != std::string::npos) continue;
        // "*-N+*" yields "*-eng_en+*" and "*-eng_ng+*", in table order. A phone that the table
        // lacks leaves the list empty.
        for (const auto& [english, japanese] : englishPhoneStandIns())
            if (japanese == phone) out.push_back(head + "eng_" + english + tail);
        return out;
    }
    return out;
}

std::vector<std::string> shiftedMoraPosition(const std::string& pattern, int offset) {
    // head, tail, and the sign of the shift from the voice's count to ours
    static const struct {
        const char* head;
        const char* tail;
        int sign;
    } fields[] = {{"*/A:", "+*", -1}, {"*+", "+*", -1}, {"*+", "/B:*", 1}};
    if (offset == 0) return {pattern};
    for (const auto& f : fields) {
        const std::string head = f.head, tail = f.tail;
        // The size test also covers overlap: "*+*" begins with "*+" and ends with "+*" by sharing
        // its plus, and the subtraction below would wrap.
        if (pattern.size() <= head.size() + tail.size() || !startsWith(pattern, head) || !endsWith(pattern, tail))
            continue;
        const std::string value = pattern.substr(head.size(), pattern.size() - head.size() - tail.size());
        if (value.find_first_not_of("-0123456789?") != std::string::npos) continue;
        std::vector<std::string> out;
        // A "?" cannot be shifted as text, so each value it covers is written out: with offset 1,
        // "*+?+*" becomes "*+-1+*" to "*+8+*".
        for (int v = -50; v <= 50; ++v) {
            const std::string text = std::to_string(v);
            bool match = text.size() == value.size();
            for (size_t i = 0; match && i < text.size(); ++i) match = value[i] == '?' || value[i] == text[i];
            // With offset 1, "*+3+*" becomes "*+2+*" and "*+3/B:*" becomes "*+4/B:*".
            if (match) out.push_back(head + std::to_string(v + f.sign * offset) + tail);
        }
        return out;
    }
    return {pattern};
}

}  // namespace tts::htsvoice
