/*
 * Assembles the text front end's model from a dictionary. buildFrontModel writes the blocks one
 * after another, for character conversion, normalisation, segmentation, phrasing and
 * pronunciation, and packs them into the container only when every one has succeeded. Segmentation
 * and phrasing use a trained model's text when the dictionary carries one and otherwise make small
 * weights by hand or from a seed; number and polyphone classifiers are optional additions to
 * built-in rules. The text parsers share one line reader, which adds the model name and line
 * number to a failure. Errors travel as false plus a message, except in phrasing, where an empty
 * block means failure.
 */
#include "front_model_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/g2p/maxent_model.h"
#include "front/utils/tiny_utf8.h"
#include "front/tn/gen_feature.h"
#include "front/tn/tn_model.h"
#include "seeded_values.h"
#include "writers/crf_block_writer.h"
#include "writers/cws_block_writer.h"
#include "writers/front_model_writer.h"
#include "writers/g2p_block_writer.h"
#include "writers/normalization_block_writer.h"
#include "writers/t2s_block_writer.h"

namespace tts::voices {

namespace {

using tts::tools::ByteWriter;

// Returns false so that a caller can report and leave in one return statement; a null error
// pointer only drops the message.
bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// The position in kPosTags is the number that lexicon entries carry, so reordering that table
// changes what a written tag means.
int tagIndex(const std::string& tag) {
    for (size_t i = 0; i < rnn_cws::kPosTagCount; ++i)
        if (tag == rnn_cws::kPosTags[i]) return static_cast<int>(i);
    return -1;
}

// Splits at tabs only and keeps empty fields: "a", tab, tab, "b" gives three. The result has at
// least one entry, so callers may read f[0] unchecked. The views point into the model text, which
// has to outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        const size_t at = line.find('\t', from);
        out.push_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

using Fields = std::vector<std::string_view>;
using LineFail = std::function<bool(const std::string&)>;

// Calls `onLine` with the blank-separated fields of every line of a trained model's text that is neither
// empty nor a comment, and with a failure helper that names the model and the line; stops at the first
// line for which `onLine` returns false, and returns false then.
bool forEachModelLine(std::string_view text, const char* model, std::string* error,
                      const std::function<bool(const Fields&, const LineFail&)>& onLine) {
    // Comment and empty lines are counted too, so the number in a failure is the one an editor
    // shows. The helper reads it by reference and thus names the current line.
    size_t lineNo = 0, from = 0;
    const LineFail fail = [&](const std::string& why) {
        return setError(error, std::string(model) + " line " + std::to_string(lineNo) + ": " + why);
    };
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        if (!onLine(fields(line), fail)) return false;
    }
    return true;
}

// The whole field has to be a number: "12x" stops at the x and is refused, as are an empty field
// and a value out of range. The copy supplies the terminating zero that strtol needs and a view
// lacks. v may be changed even when the result is false.
bool toLong(std::string_view s, long& v) {
    const std::string t(s);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(t.c_str(), &end, 10);
    return errno == 0 && end == t.c_str() + t.size();
}

// An empty range succeeds with no values, so callers compare the count themselves. One bad field
// fails the whole line.
bool toFloats(const std::vector<std::string_view>& f, size_t from, std::vector<float>& out) {
    out.clear();
    for (size_t i = from; i < f.size(); ++i) {
        const std::string t(f[i]);
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(t.c_str(), &end);
        if (t.empty() || errno != 0 || end != t.c_str() + t.size()) return false;
        out.push_back(v);
    }
    return true;
}

// What tells one maxent classifiers' text from another: lines "classes<TAB>name<TAB>class..." open a
// classifier, lines "weight<TAB>name<TAB>template=value<TAB>class<TAB>number" give it a weight.
struct MaxentTextForm {
    const char* model = "";  // names the model in a failure
    const char* owner = "";  // whose classes a weight must follow, in its failure
    // The reason a classifier name or a class is refused, empty when it is taken.
    std::function<std::string(std::string_view)> refuseName;
    std::function<std::string(std::string_view, const std::vector<std::string>& earlier)> refuseClass;
    // The template a predicate's name is, -1 when it is none of the model's.
    std::function<int(std::string_view)> templateOf;
    // A predicate's weight for a class may be given once, and 127 at the most.
    bool oneWeightPerClass = false;
};

// The position found becomes the feature's template number, so the order of the names matters as
// much as the names themselves.
template <class Names>
int templateIndex(const Names& names, std::string_view name) {
    const auto t = std::find(std::begin(names), std::end(names), name);
    return t == std::end(names) ? -1 : static_cast<int>(t - std::begin(names));
}

// Reads a maxent classifiers' text into one blob per classifier: its classes in the given order, its
// features in order of first appearance.
bool parseMaxentClassifiers(std::string_view text, const MaxentTextForm& form, std::vector<tts::tools::MaxentBlob>& out,
                            std::string* error) {
    // On failure out keeps the classifiers read so far, so callers must go by the result.
    out.clear();
    // Indices instead of pointers, because out grows while later lines are read. featureIndex has
    // one map per blob at the same index, so both are extended together.
    std::map<std::string, size_t> byName;
    std::vector<std::map<std::string, size_t>> featureIndex;  // per blob: predicate -> entry
    return forEachModelLine(text, form.model, error, [&](const Fields& f, const LineFail& fail) {
        if (f[0] == "classes") {
            if (f.size() < 4) return fail("bad classes");
            const std::string name(f[1]);
            if (const std::string why = form.refuseName(name); !why.empty()) return fail(why);
            if (f.size() - 2 > 127) return fail("more than 127 classes");
            if (!byName.emplace(name, out.size()).second) return fail(name + " named twice");
            tts::tools::MaxentBlob blob;
            blob.name = name;
            for (size_t i = 2; i < f.size(); ++i) {
                if (const std::string why = form.refuseClass(f[i], blob.classes); !why.empty()) return fail(why);
                blob.classes.emplace_back(f[i]);
            }
            out.push_back(std::move(blob));
            featureIndex.emplace_back();
        } else if (f[0] == "weight") {
            if (f.size() != 5) return fail("bad weight");
            const auto it = byName.find(std::string(f[1]));
            if (it == byName.end()) return fail(std::string("weight before its ") + form.owner + " classes");
            tts::tools::MaxentBlob& blob = out[it->second];
            // The first = ends the template name, so a value may itself contain one: for "x==" the
            // value is "=".
            const size_t eq = f[2].find('=');
            if (eq == std::string_view::npos) return fail("predicate without =");
            const std::string_view name = f[2].substr(0, eq), value = f[2].substr(eq + 1);
            const int templ = form.templateOf(name);
            if (templ < 0) return fail("unknown template " + std::string(name));
            if (value.size() > 127) return fail("value longer than 127 bytes");
            const auto cls = std::find(blob.classes.begin(), blob.classes.end(), f[3]);
            if (cls == blob.classes.end()) return fail("unknown class " + std::string(f[3]));
            std::vector<float> w;
            if (!toFloats(f, 4, w)) return fail("bad weight value");
            // The key is the whole template=value text. A new predicate is registered under the
            // index its entry takes in the next statement; a known one collects a further class
            // weight in its existing entry.
            auto [entry, fresh] = featureIndex[it->second].emplace(std::string(f[2]), blob.features.size());
            if (fresh) blob.features.push_back({templ, std::string(value), {}});
            auto& weights = blob.features[entry->second].weights;
            const int clsIndex = static_cast<int>(cls - blob.classes.begin());
            if (form.oneWeightPerClass) {
                for (const auto& cw : weights)
                    if (cw.first == clsIndex) return fail("weight listed twice");
                if (weights.size() >= 127) return fail("more than 127 weights of one predicate");
            }
            weights.emplace_back(clsIndex, w[0]);
        } else {
            return fail("unknown line " + std::string(f[0]));
        }
        return true;
    });
}

// The trained segmenter when the dictionary carries one. Otherwise the seeded segmenter: every
// dictionary character and word, and the punctuation, are lexicon entries, so the greedy longest match
// cuts the text. A unit outside the lexicon goes through the tagger, whose output bias makes it a
// one-character noun; its cells are small seeded values that never outweigh that bias.
bool segmenterBlock(const MandarinDictionary& dict, std::string& out, std::string* error) {
    // A trained model replaces the seeded segmenter entirely; the dictionary's characters and
    // words do not enter its lexicon.
    if (!dict.segmenterModel.empty()) {
        tts::tools::CwsBlock trained;
        if (!parseTrainedSegmenter(dict.segmenterModel, trained, error)) return false;
        ByteWriter w;
        if (!tts::tools::writeCwsBlock(w, trained)) return setError(error, "the trained segmenter's tries cannot be built");
        out = w.str();
        return true;
    }
    constexpr int kEmbedding = 16, kHidden = 16, kClasses = 66;
    tts::tools::CwsBlock b;
    b.embeddingSize = kEmbedding;
    b.hidden = kHidden;
    b.classes = kClasses;
    // Rows: 0 padding, 1 unknown unit, then the segmenter's fixed-unit markers ("_" + tag).
    b.vocab = {{"_w", 2}};
    // Row numbers follow the list's length: with "_w" already in row 2 the next tag gets 1 + 2 =
    // 3. "w" is left out here because it stands first.
    for (size_t i = 0; i < rnn_cws::kPosTagCount; ++i)
        if (std::string(rnn_cws::kPosTags[i]) != "w")
            b.vocab.emplace_back(std::string("_") + rnn_cws::kPosTags[i], static_cast<int>(b.vocab.size()) + 2);
    b.vocabRows = static_cast<uint32_t>(b.vocab.size() + 2);
    SeededValues r(11);
    // Codes are centred on 128. Read as code * scale + offset, 128 means 128 / 128 - 1 = 0, and
    // 192 means 0.5.
    for (uint32_t i = 0; i < b.vocabRows * kEmbedding; ++i) b.codes.push_back(static_cast<uint8_t>(128 + r.uniform(127.0f)));
    b.scale.assign(kEmbedding, 1.0f / 128.0f);
    b.offset.assign(kEmbedding, -1.0f);
    b.outputWeights = r.uniform(static_cast<size_t>(2 * kHidden * kClasses), 0.02f);
    b.outputBias.assign(kClasses, 0.0f);
    // The output weights are drawn at a scale of 0.02 and meet 2 * 16 = 32 GRU values, each
    // between -1 and 1, so their sum stays within about 0.64 per class. A noun bias of 3 keeps its
    // lead over that.
    b.outputBias[rnn_cws::kClassN] = 3.0f;
    // One buffer serves both directions: it is copied out before it is refilled, so the two cells
    // get different values.
    tts::tools::GruCellFloats cell(kHidden, kEmbedding);
    for (float& v : cell.values) v = r.uniform(0.1f);
    b.forwardCell = cell.values;
    for (float& v : cell.values) v = r.uniform(0.1f);
    b.backwardCell = cell.values;

    // Characters, words and punctuation share this set, so a dictionary that lists one of the
    // punctuation marks fails as a duplicate.
    std::set<std::string> seen;
    auto add = [&](const DictionaryEntry& e) {
        const int tag = tagIndex(e.tag);
        if (tag < 0) return setError(error, e.text + ": unknown tag " + e.tag);
        if (!seen.insert(e.text).second) return setError(error, e.text + ": listed twice");
        b.lexicon.push_back({e.text, 0, static_cast<uint8_t>(tag)});
        return true;
    };
    for (const DictionaryEntry& e : dict.chars)
        if (!add(e)) return false;
    for (const DictionaryEntry& e : dict.words)
        if (!add(e)) return false;
    for (const std::string& p : lexiconPunctuation())
        if (!add({p, {}, "w"})) return false;
    ByteWriter w;
    if (!tts::tools::writeCwsBlock(w, b)) return setError(error, "the segmenter's tries cannot be built");
    out = w.str();
    return true;
}

// Phrasing: a prosodic word ends after every word (B1), except that a particle joins the word before
// it and two one-character words join each other (B0); the word before punctuation or at the end of a
// sentence closes a phrase (B2) and punctuation itself is PU. The driver's repairs then enforce
// phrases of at least six characters.
std::string phrasingBlock(const MandarinDictionary& dict, std::string* error) {
    if (!dict.phrasingModel.empty()) {
        tts::tools::CrfModelParts trained;
        if (!parsePhrasingModel(dict.phrasingModel, trained, error)) return {};
        ByteWriter w;
        tts::tools::writeCrfBlock(w, trained);
        return w.str();
    }
    // Y is the number of classes: the weights are a 4 by 4 transition table followed by four
    // weights for each feature.
    enum { B0, B1, B2, PU, Y };
    tts::tools::CrfModelParts s;
    s.classes = {"B0", "B1", "B2", "PU"};
    // In %x[row,column] the row is relative to the current word. The features below use column 2
    // as the tag and column 1 as the length in characters; "_B+1" is the value read one place past
    // the end of the sentence.
    s.templates = {"U00:%x[0,2]", "U01:%x[1,2]", "U02:%x[0,1]", "U03:%x[0,1]/%x[1,1]"};
    s.weights.assign(Y * Y, 0.0f);
    s.weights[B0 * Y + B0] = -1.5f;  // no run of three words without a boundary
    // Registers the feature at the current end of the weights, then appends one weight per class,
    // zero except for cls. The first feature starts at 16, the next at 20, and so on.
    auto feature = [&](const std::string& name, int cls, float weight) {
        s.features.emplace_back(name, static_cast<int>(s.weights.size()));
        s.weights.resize(s.weights.size() + Y, 0.0f);
        s.weights[s.weights.size() - Y + static_cast<size_t>(cls)] = weight;
    };
    // B1 is the default with 1.0, and the rules below have to beat it. Two one-character words
    // give the first B0 with 1.2 against 1.0; in a run of such words a second B0 would add 1.2 -
    // 1.5 = -0.3, so B1 wins there.
    for (char n = '1'; n <= '9'; ++n) feature(std::string("U02:") + n, B1, 1.0f);
    feature("U00:w", PU, 4.0f);
    feature("U01:w", B2, 1.5f);
    feature("U01:_B+1", B2, 1.0f);
    feature("U01:u", B0, 2.0f);
    feature("U00:u", B1, 0.5f);
    feature("U03:1/1", B0, 1.2f);
    ByteWriter w;
    tts::tools::writeCrfBlock(w, s);
    return w.str();
}

bool pronunciationBlock(const MandarinDictionary& dict, std::string& out, std::string* error) {
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock b;
    // The syllables are joined with single spaces and checked against the inventory by the reading
    // parser; one bad entry fails the whole block.
    auto reading = [&](const DictionaryEntry& e, tts::tools::G2pReading& r) {
        std::string text;
        for (const std::string& s : e.syllables) text += (text.empty() ? "" : " ") + s;
        if (!tts::tools::parseG2pReading(text, inventory, r)) return setError(error, e.text + ": reading " + text);
        return true;
    };
    for (const DictionaryEntry& e : dict.chars)
        if (!reading(e, b.chars[e.text])) return false;
    for (const DictionaryEntry& e : dict.words)
        if (!reading(e, b.words[e.text])) return false;
    // The built-in rules are written in any case; trained polyphone classifiers come on top of
    // them and may be absent.
    b.ruleText = g2p::builtin_polyphone_rules();
    if (!dict.polyphoneModel.empty() && !parsePolyphoneClassifiers(dict.polyphoneModel, inventory, b.classifiers, error))
        return false;
    ByteWriter w;
    if (!tts::tools::writeG2pBlock(w, b)) return setError(error, "the pronunciation tries cannot be built");
    out = w.str();
    return true;
}

}  // namespace

// Both segmenters add these marks to their lexicon. A mark may stand here only once, because the
// seeded build refuses repeats.
const std::vector<std::string>& lexiconPunctuation() {
    static const std::vector<std::string> marks = {
        "，", "。", "！", "？", "；", "：", "、", "…", "—", "·", "“", "”", "‘", "’", "（", "）",
        "《", "》", "【", "】", "「", "」", "～", "＂", "＇", "－", "．", "／", "＜", "＞", "＿",
        ",", ".", "!", "?", ";", ":", "(", ")", "\"", "'", "-"};
    return marks;
}

// Dimensions come first because the later checks and array sizes depend on them. The other lines
// may follow in any order, and completeness is tested at the end. b is cleared at the start and
// can be partly filled after a failure.
bool parseTrainedSegmenter(std::string_view text, tts::tools::CwsBlock& b, std::string* error) {
    b = {};
    long V = -1, C = -1, H = -1, D = -1;
    std::set<long> codeRows;
    std::set<std::string> units, words;
    const bool read = forEachModelLine(text, "segmenter", error, [&](const Fields& f, const LineFail& fail) {
        const std::string_view kind = f[0];
        const bool sized = V > 0;
        if (kind == "dims") {
            if (f.size() != 5 || !toLong(f[1], V) || !toLong(f[2], C) || !toLong(f[3], H) || !toLong(f[4], D) ||
                V < 2 || V > (1L << 24) || C < 1 || C > 4096 || H < 1 || H > 4096 || D < 2 || D > 66)
                return fail("bad dimensions");
            b.vocabRows = static_cast<uint32_t>(V);
            b.embeddingSize = static_cast<int32_t>(C);
            b.hidden = static_cast<int32_t>(H);
            b.classes = static_cast<int32_t>(D);
            b.codes.assign(static_cast<size_t>(V * C), 0);
        } else if (!sized) {
            return fail("dimensions must come first");
        } else if (kind == "scale" || kind == "offset" || kind == "weights" || kind == "bias" || kind == "forward" ||
                   kind == "backward") {
            std::vector<float> v;
            if (!toFloats(f, 1, v)) return fail("bad number");
            // A GRU cell has three weight sets, each H rows over input and hidden state, plus
            // three biases per unit. C = 16 and H = 16 give 3 * 16 * 32 + 48 = 1584 numbers.
            const size_t cell = static_cast<size_t>(3 * H * (C + H) + 3 * H);
            // The output layer sees the forward and the backward state together, hence 2 * H
            // values for each class.
            const size_t want = kind == "scale" || kind == "offset" ? static_cast<size_t>(C)
                                : kind == "weights"                ? static_cast<size_t>(2 * H * D)
                                : kind == "bias"                   ? static_cast<size_t>(D)
                                                                   : cell;
            if (v.size() != want) return fail(std::string(kind) + ": " + std::to_string(v.size()) + " values, not " + std::to_string(want));
            (kind == "scale"     ? b.scale
             : kind == "offset"  ? b.offset
             : kind == "weights" ? b.outputWeights
             : kind == "bias"    ? b.outputBias
             : kind == "forward" ? b.forwardCell
                                 : b.backwardCell) = std::move(v);
        } else if (kind == "unit") {
            long row = -1;
            if (f.size() != 3 || f[1].empty() || !toLong(f[2], row) || row < 0 || row >= V) return fail("bad unit");
            if (!units.insert(std::string(f[1])).second) return fail("unit listed twice");
            b.vocab.emplace_back(std::string(f[1]), static_cast<int>(row));
        } else if (kind == "code") {
            long row = -1;
            // The insert stands last in the chain so that only a row within range is recorded; it
            // also refuses a row given twice.
            if (f.size() != static_cast<size_t>(C) + 2 || !toLong(f[1], row) || row < 0 || row >= V ||
                !codeRows.insert(row).second)
                return fail("bad code row");
            for (long j = 0; j < C; ++j) {
                long c = -1;
                if (!toLong(f[static_cast<size_t>(j) + 2], c) || c < 0 || c > 255) return fail("code out of range");
                b.codes[static_cast<size_t>(row * C + j)] = static_cast<uint8_t>(c);
            }
        } else if (kind == "word") {
            if (f.size() != 3 || f[1].empty()) return fail("bad word");
            const int tag = tagIndex(std::string(f[2]));
            if (tag < 0) return fail("unknown tag " + std::string(f[2]));
            const std::string word(f[1]);
            const int chars = tiny_utf8::tiny_utf8_len(word.c_str());
            if (chars < 1 || chars > 255) return fail("word too long");
            if (!words.insert(word).second) return fail("word listed twice");
            b.lexicon.push_back({word, 0, static_cast<uint8_t>(tag)});
        } else {
            return fail("unknown line " + std::string(kind));
        }
        return true;
    });
    if (!read) return false;
    if (V < 0) return setError(error, "segmenter: no dimensions");
    // Each expected size is at least 1, so an empty array can only mean that its line never came.
    if (b.scale.empty() || b.offset.empty() || b.outputWeights.empty() || b.outputBias.empty() ||
        b.forwardCell.empty() || b.backwardCell.empty())
        return setError(error, "segmenter: an array is missing");
    // Rows are distinct and below V, so a count of V proves that each one was given.
    if (codeRows.size() != static_cast<size_t>(V)) return setError(error, "segmenter: not every embedding row has codes");
    // A mark the trained text already lists keeps its own tag; the rest are added as "w".
    for (const std::string& p : lexiconPunctuation())
        if (words.insert(p).second) b.lexicon.push_back({p, 0, static_cast<uint8_t>(tagIndex("w"))});
    return true;
}

bool parsePolyphoneClassifiers(std::string_view text, const std::vector<std::string>& inventory,
                               std::vector<tts::tools::MaxentBlob>& out, std::string* error) {
    MaxentTextForm form;
    form.model = "polyphone";
    form.owner = "character's";
    form.refuseName = [](std::string_view ch) {
        return ch.empty() || ch.size() > 20 ? std::string("bad classes") : std::string();
    };
    // A class has to parse as exactly one syllable of the inventory. The lambda holds the
    // inventory by reference, so the form must not outlive this call.
    form.refuseClass = [&inventory](std::string_view cls, const std::vector<std::string>&) {
        tts::tools::G2pReading r;
        if (!tts::tools::parseG2pReading(std::string(cls), inventory, r) || r.size() != 1)
            return "class " + std::string(cls) + " is not one syllable";
        return std::string();
    };
    form.templateOf = [](std::string_view name) { return templateIndex(feature_str, name); };
    return parseMaxentClassifiers(text, form, out, error);
}

bool parsePhrasingModel(std::string_view text, tts::tools::CrfModelParts& out, std::string* error) {
    out = {};
    std::set<std::string> seen;
    bool transitions = false;
    const bool read = forEachModelLine(text, "phrasing", error, [&](const Fields& f, const LineFail& fail) {
        // Y is taken anew for each line and is 0 until the classes are read, which also makes a
        // second classes line an error.
        const size_t Y = out.classes.size();
        if (f[0] == "classes") {
            if (Y != 0 || f.size() < 3 || f.size() > 17) return fail("bad classes");
            for (size_t i = 1; i < f.size(); ++i) {
                if (f[i].empty()) return fail("empty class");
                out.classes.emplace_back(f[i]);
            }
            // Reserves the transition table now, so that features listed before the transition
            // line still get offsets behind it.
            out.weights.assign(out.classes.size() * out.classes.size(), 0.0f);
        } else if (f[0] == "template") {
            // Tested before the check for classes, so templates may come first.
            if (f.size() != 2 || f[1].size() < 2 || f[1][0] != 'U') return fail("not a unigram template");
            out.templates.emplace_back(f[1]);
        } else if (Y == 0) {
            return fail("classes must come first");
        } else if (f[0] == "transition") {
            std::vector<float> v;
            if (!toFloats(f, 1, v) || v.size() != Y * Y) return fail("transition needs " + std::to_string(Y * Y) + " numbers");
            std::copy(v.begin(), v.end(), out.weights.begin());
            transitions = true;
        } else if (f[0] == "feature") {
            std::vector<float> v;
            if (f.size() < 2 || f[1].empty() || !toFloats(f, 2, v) || v.size() != Y)
                return fail("feature needs a name and " + std::to_string(Y) + " numbers");
            if (!seen.insert(std::string(f[1])).second) return fail("feature listed twice");
            out.features.emplace_back(std::string(f[1]), static_cast<int>(out.weights.size()));
            out.weights.insert(out.weights.end(), v.begin(), v.end());
        } else {
            return fail("unknown line " + std::string(f[0]));
        }
        return true;
    });
    if (!read) return false;
    // The transitions need a flag because the reserved zeros look like given ones. Features are
    // not required.
    if (out.classes.empty() || out.templates.empty() || !transitions)
        return setError(error, "phrasing: classes, templates or transitions missing");
    return true;
}

bool parseNumberClassifiers(std::string_view text, std::vector<tts::tools::MaxentBlob>& out, std::string* error) {
    static const std::set<std::string, std::less<>> kNames = {"time", "fraction", "number1", "number2"};
    MaxentTextForm form;
    form.model = "numbers";
    form.owner = "classifier's";
    // Not all four names have to appear; a missing classifier is simply absent from the result.
    form.refuseName = [](std::string_view name) {
        return kNames.count(name) == 0 ? "unknown classifier " + std::string(name) : std::string();
    };
    // A class may be any non-empty text as long as it does not repeat, since a weight line finds
    // its class by name.
    form.refuseClass = [](std::string_view cls, const std::vector<std::string>& earlier) {
        if (cls.empty()) return std::string("empty class");
        if (std::find(earlier.begin(), earlier.end(), cls) != earlier.end())
            return "class " + std::string(cls) + " listed twice";
        return std::string();
    };
    form.templateOf = [](std::string_view name) { return templateIndex(feature_str2, name); };
    form.oneWeightPerClass = true;
    return parseMaxentClassifiers(text, form, out, error);
}

// Stops at the first block that fails. out is assigned after the container is complete, so a
// failed call leaves it as it was.
bool buildFrontModel(const MandarinDictionary& dict, bool zstd, std::vector<char>& out, std::string* error) {
    tts::tools::FrontModelBlocks blocks;
    blocks.version = kFrontModelVersion;
    ByteWriter t2s;
    if (!tts::tools::writeT2sBlock(t2s, tts::tools::builtinT2sSources()))
        return setError(error, "the character conversion table cannot be written");
    blocks.t2s = t2s.str();
    ByteWriter tn;
    tts::tools::NormalizationBlock nb;
    nb.symbolRules = tn::builtin_symbol_text();
    nb.normalizationRules = tn::builtin_normalization_text();
    // The voice's rule texts count only together with a number model; without one the built-in
    // texts stay, whatever the dictionary holds.
    if (!dict.numberModel.empty()) {
        // The voice's texts type the pieces its number classifiers decide; both or neither.
        if (dict.symbolRules.empty() != dict.normalizationRules.empty())
            return setError(error, "the voice's rule texts come in pairs: symbol detection and normalisation");
        if (!dict.symbolRules.empty()) {
            nb.symbolRules = dict.symbolRules;
            nb.normalizationRules = dict.normalizationRules;
        }
        std::vector<tts::tools::MaxentBlob> numbers;
        if (!parseNumberClassifiers(dict.numberModel, numbers, error)) return false;
        // Each classifier is written to a buffer of its own, because the block holds them as
        // separate byte strings.
        for (const tts::tools::MaxentBlob& blob : numbers) {
            ByteWriter b;
            if (!tts::tools::writeMaxentBlob(b, blob)) return setError(error, "number classifier " + blob.name);
            nb.classifiers.push_back(b.str());
        }
    }
    if (!tts::tools::writeNormalizationBlock(tn, nb, blocks.version)) return setError(error, "normalisation block");
    blocks.normalisation = tn.str();
    if (!segmenterBlock(dict, blocks.segmentation, error)) return false;
    blocks.prosody = phrasingBlock(dict, error);
    // phrasingBlock has already set the message, as an empty block is its only sign of failure.
    if (blocks.prosody.empty()) return false;
    if (!pronunciationBlock(dict, blocks.pronunciation, error)) return false;
    ByteWriter w;
    if (!tts::tools::writeFrontModel(w, blocks, zstd)) return setError(error, "the container cannot be written");
    out = w.take();
    return true;
}

}  // namespace tts::voices
