/*
 * Makes a neural voice whose weights are computed instead of learned. The question set is first
 * searched for the columns that ask for one centre phone, and both networks share that map. In
 * each network a ReLU layer turns those columns into a few class units, an LSTM carries the units
 * through by index, and a linear layer weighs them into durations or acoustic frames, so a unit
 * number has to mean the same thing in all three layers. The remaining units get small seeded
 * values, which makes the order of the random draws part of the result.
 */
#include "acoustic_model_builder.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "inference/question_sets.h"
#include "seeded_values.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"
#include "writers/network_writer.h"

namespace tts::voices {

namespace {

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

constexpr int kFrameDim = 48;
constexpr int kSpectrum = 7;  // c0 of the frame
constexpr int kFcRelu = 3;
constexpr int kFc = 0;

// Closure: a short quiet consonant (the Japanese geminate closure "cl"): consonant length, silent frames.
enum class PhoneClass { Silence, Closure, Unvoiced, VoicedConsonant, Vowel };

// A name in none of the sets counts as a vowel, so a consonant added to the phone set has to be
// added here too, or it gets a vowel's length and voicing.
PhoneClass englishClass(const std::string& p) {
    static const std::set<std::string> silence = {"pau", "sil", "sp", "brth", "h#"};
    static const std::set<std::string> unvoiced = {"p", "t", "k", "f", "th", "s", "sh", "hh", "ch"};
    static const std::set<std::string> voiced = {"b", "d", "g", "v", "dh", "z", "zh", "jh", "m", "n", "ng", "l",
                                                 "r", "w", "y", "el", "em", "en", "nx", "dx", "hv"};
    if (silence.count(p)) return PhoneClass::Silence;
    if (unvoiced.count(p)) return PhoneClass::Unvoiced;
    if (voiced.count(p)) return PhoneClass::VoicedConsonant;
    return PhoneClass::Vowel;
}

// Japanese: upper-case vowels are devoiced, "N" is the moraic nasal.
PhoneClass japaneseClass(const std::string& p) {
    static const std::set<std::string> silence = {"sil", "pau"};
    static const std::set<std::string> unvoiced = {"A", "I", "U", "E", "O", "f", "p", "py", "s", "sh",
                                                   "ts", "ch", "t", "ty", "k", "ky", "h", "hy"};
    static const std::set<std::string> voiced = {"v", "b", "by", "m", "my", "w", "z", "j", "d", "dy", "n",
                                                 "ny", "N", "r", "ry", "g", "gy", "y"};
    if (silence.count(p)) return PhoneClass::Silence;
    if (p == "cl") return PhoneClass::Closure;
    if (unvoiced.count(p)) return PhoneClass::Unvoiced;
    if (voiced.count(p)) return PhoneClass::VoicedConsonant;
    return PhoneClass::Vowel;
}

// Korean: obstruents (lax, tense "G" "D" "B" "S" "Z", aspirated, and the stop codas "GX" "DX" "BX") are
// noise; the nasals, the liquid and their codas ("NX" "MX" "LX" "OX") are voiced.
PhoneClass koreanClass(const std::string& p) {
    static const std::set<std::string> silence = {"sil", "pau"};
    static const std::set<std::string> unvoiced = {"g", "G", "d", "D", "b", "B", "s", "S", "z", "Z", "c",
                                                   "k", "t", "p", "h", "GX", "DX", "BX"};
    static const std::set<std::string> voiced = {"n", "m", "r", "NX", "MX", "LX", "OX"};
    if (silence.count(p)) return PhoneClass::Silence;
    if (unvoiced.count(p)) return PhoneClass::Unvoiced;
    if (voiced.count(p)) return PhoneClass::VoicedConsonant;
    return PhoneClass::Vowel;
}

// The English prefix is tested before the other languages, so "eng_sh" in a Mandarin, Japanese or
// Korean set loses four characters and is classed as "sh", unvoiced. Whatever is not 'e', 'j' or
// 'k' ends in the Mandarin sets below; knownLanguage has refused other letters by then.
PhoneClass phoneClass(char language, const std::string& p) {
    if (language == 'e') return englishClass(p);
    if (p.rfind("eng_", 0) == 0) return englishClass(p.substr(4));
    if (language == 'j') return japaneseClass(p);
    if (language == 'k') return koreanClass(p);
    static const std::set<std::string> silence = {"sil", "pau", "ppau", "sp"};
    static const std::set<std::string> unvoiced = {"b", "p", "d", "t", "g", "k", "f", "h", "j",
                                                   "q", "x", "zh", "ch", "sh", "z", "c", "s"};
    static const std::set<std::string> voiced = {"m", "n", "l", "r"};
    if (silence.count(p)) return PhoneClass::Silence;
    if (unvoiced.count(p)) return PhoneClass::Unvoiced;
    if (voiced.count(p)) return PhoneClass::VoicedConsonant;
    return PhoneClass::Vowel;
}

// The columns of the language's question set that ask for one centre phone ("*-X+*"), by phone.
std::map<std::string, std::vector<int>> centrePhoneColumns(char language, int& q) {
    auto questions = std::make_unique<inference::Questions>();
    q = inference::fillVoiceQuestions(language, *questions);
    std::map<std::string, std::vector<int>> out;
    for (int k = 0; k < q; ++k) {
        const std::string& s = questions->questionStrings[static_cast<size_t>(k)];
        if (s.size() > 4 && s.compare(0, 2, "*-") == 0 && s.compare(s.size() - 2, 2, "+*") == 0) {
            const std::string phone = s.substr(2, s.size() - 4);
            // A leftover wildcard, comma or separator means the question asks for something other
            // than one plain phone, so its column is passed over. A phone collects several columns
            // when several questions ask for it.
            if (phone.find_first_of("*?,-+") == std::string::npos) out[phone].push_back(k);
        }
    }
    return out;
}

// An LSTM whose first `pass` units follow input unit k (0 or about 1) through the cell candidate
// tanh(a x), mixing each new value with the cell's last one by the input and forget gates; the other
// units have small seeded weights. `passValue` receives a unit's steady output for an input of 1.
struct PassGates {
    // Both must lie strictly between 0 and 1: the logit of 0 or 1 is infinite, and a forget value
    // of 1 would also divide by zero in the steady state.
    float input, forget;  // gate values (not pre-activations)
};

LstmWeights passThroughLstm(int in, int cells, int pass, PassGates gates, SeededValues& r, float& passValue) {
    constexpr float kCandidate = 1.5f, kOpen = 6.0f;
    const int K = in + cells, G = 4 * cells;
    LstmWeights l;
    l.hidden = cells;
    l.weights.assign(static_cast<size_t>(K) * G, 0.0f);
    l.bias.assign(static_cast<size_t>(G), 0.0f);
    auto logit = [](float p) { return std::log(p / (1.0f - p)); };
    for (int j = 0; j < cells; ++j) {
        if (j < pass) {
            // This is the only weight a pass unit gets. Its gates therefore depend on their biases
            // alone and stay constant, and no other unit can disturb it.
            l.weights[static_cast<size_t>(j) * G + cells + j] = kCandidate;  // candidate block: h .. 2h-1
            l.bias[static_cast<size_t>(j)] = logit(gates.input);
            // For a forget value of 0.6 the logit is 0.405, so -0.595 is stored and the layer's
            // own 1 brings it back.
            l.bias[static_cast<size_t>(2 * cells + j)] = logit(gates.forget) - 1.0f;  // the layer adds 1
            l.bias[static_cast<size_t>(3 * cells + j)] = kOpen;
            continue;
        }
        for (int k = 0; k < K; ++k)
            for (int g = 0; g < 4; ++g) l.weights[static_cast<size_t>(k) * G + g * cells + j] = r.uniform(0.1f);
    }
    // A constant input of 1 settles where cell = input * tanh(1.5) + forget * cell, hence the
    // division by 1 - forget. With gates 0.4 and 0.6 the cell reaches 0.905, its tanh is 0.719,
    // and the output gate of 0.9975 leaves about 0.717. The callers divide their output weights by
    // this value.
    const float sigOpen = 1.0f / (1.0f + std::exp(-kOpen));
    const float cell = gates.input * std::tanh(kCandidate) / (1.0f - gates.forget);
    passValue = sigOpen * std::tanh(cell);
    return l;
}

struct Detectors {
    int q = 0;
    std::map<std::string, std::vector<int>> columns;
};

// Weights [in][dim] of a ReLU layer whose unit u for class c is 1 exactly on the phones of that class
// (`unitOf` gives the unit of a phone, or -1), and whose units from `randomFrom` on are seeded.
std::vector<float> detectorLayer(const Detectors& d, int in, int dim, int randomFrom, SeededValues& r,
                                 const std::function<void(const std::string&, float* row)>& phoneRow) {
    std::vector<float> w(static_cast<size_t>(in) * dim, 0.0f);
    for (int i = 0; i < in; ++i)
        for (int u = randomFrom; u < dim; ++u) w[static_cast<size_t>(i) * dim + u] = r.uniform(0.05f);
    for (const auto& [phone, cols] : d.columns) {
        std::vector<float> row(static_cast<size_t>(dim), 0.0f);
        phoneRow(phone, row.data());
        // The columns of one phone answer yes together, so each carries an equal share: with two
        // columns a unit value of 1 is stored as 0.5 twice, and the layer's sum is 1 again.
        for (int c : cols)
            for (int u = 0; u < randomFrom; ++u)
                w[static_cast<size_t>(c) * dim + u] = row[static_cast<size_t>(u)] / static_cast<float>(cols.size());
    }
    return w;
}

// The seeds of the Mandarin and English voices stay as they were, so that their files do not change.
unsigned languageSeed(char language, unsigned network) {
    switch (language) {
        case 'e': return 200 + network;
        case 'j': return 300 + network;
        case 'k': return 400 + network;
        default: return 100 + network;
    }
}

// The enumerators index the ReLU units, the LSTM units and the rows of the output weights alike.
// The last one is the number of hand-set units, and the seeded units start there.
enum DurationUnit { kSilence, kConsonant, kVowel, kDurationPass };
enum AcousticUnit { kSilenceFrame, kUnvoiced, kVoiced, kColour };
constexpr int kColours = 24;
constexpr int kAcousticPass = kColour + kColours;

void durationNetwork(char language, const Detectors& d, const NetworkSizes& s, tts::tools::ByteWriter& out) {
    SeededValues r(languageSeed(language, 1));
    constexpr int kPass = kDurationPass;
    // Phone durations in 5 ms frames (Japanese morae are short: its vowels too).
    const float silence = 30.0f, consonant = language == 'e' ? 12.0f : language == 'j' ? 11.0f : 14.0f,
                vowel = language == 'e' ? 22.0f : language == 'j' ? 20.0f : 30.0f;
    const std::vector<float> fc = detectorLayer(d, d.q, s.durationHidden, kPass, r, [&](const std::string& p, float* row) {
        const PhoneClass c = phoneClass(language, p);
        row[c == PhoneClass::Silence ? kSilence : c == PhoneClass::Vowel ? kVowel : kConsonant] = 1.0f;
    });
    float one = 0.0f;
    const LstmWeights lstm = passThroughLstm(s.durationHidden, s.durationCells, kPass, {0.9975f, 0.0005f}, r, one);
    std::vector<float> w(static_cast<size_t>(s.durationCells) * 6, 0.0f);
    for (int k = kPass; k < s.durationCells; ++k)
        for (int j = 0; j < 6; ++j) w[static_cast<size_t>(k) * 6 + j] = r.uniform(j == 0 ? 0.3f : 0.02f);
    const float base = 2.0f;
    // Dividing by the steady output cancels the LSTM's gain. For silence, (30 - 2) / 0.716 is
    // about 39.1; times the unit's 0.716, plus the bias of 2, that gives 30 frames back, give or
    // take the seeded units.
    w[kSilence * 6] = (silence - base) / one;
    w[kConsonant * 6] = (consonant - base) / one;
    w[kVowel * 6] = (vowel - base) / one;
    NetworkWriter(1)
        .input(d.q)
        .fc(kFcRelu, s.durationHidden, fc, std::vector<float>(static_cast<size_t>(s.durationHidden), 0.0f))
        .lstm(lstm)
        .fc(kFc, 6, w, {base, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f})
        .appendTo(out);
}

void acousticNetwork(char language, const Detectors& d, const NetworkSizes& s, tts::tools::ByteWriter& out) {
    SeededValues r(languageSeed(language, 2));
    constexpr int kPass = kAcousticPass;
    const int in = d.q + 11;
    std::map<std::string, std::vector<float>> colours;
    // The map is walked in key order, so a phone's colours depend on its place among the phones,
    // and a phone added to the question set shifts the draws of those after it.
    for (const auto& entry : d.columns) colours[entry.first] = r.uniform(kColours, 0.5f);
    const std::vector<float> fc = detectorLayer(d, in, s.acousticHidden, kPass, r, [&](const std::string& p, float* row) {
        const PhoneClass c = phoneClass(language, p);
        const bool quiet = c == PhoneClass::Silence || c == PhoneClass::Closure;
        row[quiet ? kSilenceFrame : c == PhoneClass::Unvoiced ? kUnvoiced : kVoiced] = 1.0f;
        if (quiet) return;
        // The 0.5 lifts the draws because the ReLU would cut a negative sum to 0: a colour of -0.2
        // arrives as 0.3 instead of vanishing.
        for (int k = 0; k < kColours; ++k) row[kColour + k] = 0.5f + colours[p][static_cast<size_t>(k)];
    });
    // At a phone change the cells cover 40%, then 64%, then 78% of the way to their new value,
    // since 0.6 of the gap remains after each frame.
    float one = 0.0f;
    // Pass units mix each frame with the last ones (about 10 ms), so frames move smoothly between phones.
    const LstmWeights lstm = passThroughLstm(s.acousticHidden, s.acousticCells, kPass, {0.4f, 0.6f}, r, one);

    // The biases are the frame of a pause, because the silence unit gets no output weight at all.
    // Voiced and unvoiced units add to them, so changing a bias moves speech frames as well.
    std::vector<float> bias(kFrameDim, 0.0f);
    bias[0] = 0.05f;                                      // voicing
    bias[1] = std::log(language == 'e' ? 140.0f : 190.0f);  // log F0
    for (int b = 0; b < 3; ++b) bias[static_cast<size_t>(4 + b)] = -0.02f * static_cast<float>(b + 1);
    bias[kSpectrum] = 0.1f;
    std::vector<float> w(static_cast<size_t>(s.acousticCells) * kFrameDim, 0.0f);
    auto at = [&](int unit, int field) -> float& { return w[static_cast<size_t>(unit) * kFrameDim + field]; };
    at(kVoiced, 0) = 0.9f / one;
    at(kUnvoiced, kSpectrum) = 5.0f / one;
    at(kVoiced, kSpectrum) = 6.5f / one;
    // i runs from 1 to 40 and fills fields 8 to 47, the last of the frame. The division by i makes
    // higher coefficients fade; the first unvoiced one is set apart at -0.6.
    for (int i = 1; i <= kFrameDim - kSpectrum - 1; ++i) {
        const float fi = static_cast<float>(i);
        at(kVoiced, kSpectrum + i) = 0.3f * std::cos(fi) / fi / one;
        at(kUnvoiced, kSpectrum + i) = (i == 1 ? -0.6f : 0.1f * std::sin(fi) / fi) / one;
    }
    for (int k = 0; k < kColours; ++k) {
        at(kColour + k, 1) = r.uniform(0.01f) / one;
        for (int i = 1; i <= 12; ++i) at(kColour + k, kSpectrum + i) = r.uniform(0.06f) / static_cast<float>(i) / one;
    }
    for (int k = kPass; k < s.acousticCells; ++k)
        for (int j = 0; j < kFrameDim; ++j) at(k, j) = r.uniform(0.002f);
    NetworkWriter(1)
        .input(in)
        .fc(kFcRelu, s.acousticHidden, fc, std::vector<float>(static_cast<size_t>(s.acousticHidden), 0.0f))
        .lstm(lstm)
        .fc(kFc, kFrameDim, w, bias)
        .appendTo(out);
}

}  // namespace

bool knownLanguage(char language) {
    return language == 'c' || language == 'e' || language == 'j' || language == 'k';
}

// Sizes equal to the minimum are enough and leave no seeded units. Anything smaller would let the
// hand-set values run over into the next row of the weight matrices or past their end.
bool sizesFit(const NetworkSizes& s) {
    return s.durationHidden >= kDurationPass && s.durationCells >= kDurationPass && s.acousticHidden >= kAcousticPass &&
           s.acousticCells >= kAcousticPass;
}

std::vector<char> buildNeuralModelData(char language, const NetworkSizes& sizes) {
    if (!knownLanguage(language) || !sizesFit(sizes)) return {};
    Detectors d;
    d.columns = centrePhoneColumns(language, d.q);
    tts::tools::ByteWriter w;
    w.i32(0);  // no header records: the voice's defaults
    durationNetwork(language, d, sizes, w);
    acousticNetwork(language, d, sizes, w);
    return w.take();
}

std::vector<char> buildNeuralVoice(char language, const NetworkSizes& sizes) {
    const std::vector<char> data = buildNeuralModelData(language, sizes);
    // Empty data is the sign of an unknown language or of sizes too small, and is handed on so
    // that no container is written around nothing.
    if (data.empty()) return {};
    tts::tools::ContainerParts parts;
    const std::string name = language == 'e'   ? "english"
                             : language == 'j' ? "japanese"
                             : language == 'k' ? "korean"
                                               : "mandarin";
    parts.information = tts::tools::informationBlock(
        name, "builtin-" + name, "1.0.0",
        "built-in neural voice with untrained, deterministic weights: it exercises the pipeline and does not "
        "sound like speech");
    parts.modelType = 0;
    parts.language = language;
    parts.modelData.assign(data.begin(), data.end());
    return tts::tools::writeContainer(parts);
}

}  // namespace tts::voices
