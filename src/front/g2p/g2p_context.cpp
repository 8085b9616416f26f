// Context features of a polyphonic character for its classifier: neighbouring characters, words,
// tags and lengths in a window of two on each side, and pairs of them.
#include <string>

#include "front/g2p/g2p.h"

namespace g2p {

// Appends to features without clearing it and returns true on both paths, so the result does not
// tell a full set from the fallback. Both indexes count the two edge entries, so the first real
// word and the first real character are at 2.
bool g2p_model::gen_mecontext(const Sentence& words, const std::vector<std::string>& chars, int wordIndex,
                              int charIndex, const std::vector<std::string>& wordPositionTags,
                              const std::vector<std::string>& inputPositionTags, std::vector<std::string>& features) {
    const long nw = static_cast<long>(words.size()), nc = static_cast<long>(chars.size());
    const long wi = wordIndex, ci = charIndex;
    // The tag lists have no edge entries: the character at padded index 2 takes tag 0.
    const long tagIndex = ci - 2;
    // Everything below indexes unchecked and relies on this test. With one real word nw is 5, so
    // only wi = 2 passes (2 + 2 < 5). ci >= 2 also keeps tagIndex from going negative before its
    // casts to size_t.
    if (wi < 2 || wi + 2 >= nw || ci < 2 || ci + 2 >= nc || tagIndex >= static_cast<long>(wordPositionTags.size()) ||
        tagIndex >= static_cast<long>(inputPositionTags.size())) {
        features.emplace_back("default=default");
        return true;
    }
    auto C = [&](long k) -> const std::string& { return chars[static_cast<size_t>(ci + k)]; };
    auto W = [&](long k) -> const core_type::word& { return words[static_cast<size_t>(wi + k)]; };
    auto text = [&](long k) -> const std::string& { return W(k).text; };
    auto tag = [&](long k) -> const std::string& { return W(k).pos; };
    auto len = [&](long k) { return std::to_string(static_cast<int>(W(k).char_count)); };
    // The last two padded positions. With nw = 6 the real words are at 2 and 3; from wi = 2, LEN+1
    // is a real length and LEN+2 is "_".
    auto edge = [&](long i) { return i == nw - 1 || i == nw - 2; };

    // 40 context features plus the closing default, on top of what the caller already has.
    features.reserve(features.size() + 41);
    features.push_back("LC-2=" + C(-2));
    features.push_back("LC-1=" + C(-1));
    features.push_back("LC+1=" + C(1));
    features.push_back("LC+2=" + C(2));
    features.push_back("LW-1=" + text(-1));
    features.push_back("LW+1=" + text(1));
    features.push_back("LW0=" + text(0));
    features.push_back("LW-2=" + text(-2));
    features.push_back("LW+2=" + text(2));
    features.push_back("POS-1=" + tag(-1));
    features.push_back("POS+1=" + tag(1));
    features.push_back("POS0=" + tag(0));
    features.push_back("POS-2=" + tag(-2));
    features.push_back("POS+2=" + tag(2));
    // An edge word's length is written as "_", not taken from its char_count. At wi = 3 only the
    // word two back (index 1) is an edge; at wi = 2 both left neighbours are.
    features.push_back(wi == 2 || wi == 3 ? std::string("LEN-2=_") : "LEN-2=" + len(-2));
    features.push_back(wi == 2 ? std::string("LEN-1=_") : "LEN-1=" + len(-1));
    features.push_back("LEN0=" + len(0));
    features.push_back(edge(wi + 1) ? std::string("LEN+1=_") : "LEN+1=" + len(1));
    features.push_back(edge(wi + 2) ? std::string("LEN+2=_") : "LEN+2=" + len(2));
    features.push_back("POSINWORD=" + wordPositionTags[static_cast<size_t>(tagIndex)]);
    features.push_back("POSINSEN=" + inputPositionTags[static_cast<size_t>(tagIndex)]);
    // Values follow the order in the feature's name, which is not always left to right: LW-1,LW-2
    // puts the nearer word first, POS-2,POS-1 the farther. Swapping them would yield a different
    // string.
    features.push_back("LW+1,LW+2=" + text(1) + "," + text(2));
    features.push_back("LW-1,LW-2=" + text(-1) + "," + text(-2));
    features.push_back("LC-1,LC+1=" + C(-1) + "," + C(1));
    features.push_back("POS-1,POS+1=" + tag(-1) + "," + tag(1));
    features.push_back("POS-2,POS+1=" + tag(-2) + "," + tag(1));
    features.push_back("POS-1,POS+2=" + tag(-1) + "," + tag(2));
    features.push_back("POS+1,POS+2=" + tag(1) + "," + tag(2));
    features.push_back("POS-2,POS-1=" + tag(-2) + "," + tag(-1));
    features.push_back("POS-1,POS0=" + tag(-1) + "," + tag(0));
    features.push_back("POS0,POS+1=" + tag(0) + "," + tag(1));
    features.push_back("POS-1,POS0,POS+1=" + tag(-1) + "," + tag(0) + "," + tag(1));
    features.push_back("LW-1,POS+1=" + text(-1) + "," + tag(1));
    features.push_back("LW+1,POS-1=" + text(1) + "," + tag(-1));
    features.push_back("LW+1,POS+2=" + text(1) + "," + tag(2));
    features.push_back("LW-1,POS-2=" + text(-1) + "," + tag(-2));
    features.push_back("LC-1,POS+1=" + C(-1) + "," + tag(1));
    features.push_back("LC+1,POS-1=" + C(1) + "," + tag(-1));
    features.push_back("LC+1,POS0=" + C(1) + "," + tag(0));
    features.push_back("LC-1,POS0=" + C(-1) + "," + tag(0));
    // Also the fallback's only feature, so it is present whichever path was taken.
    features.emplace_back("default=default");
    return true;
}

}  // namespace g2p
