/*
 * Turns a parsed voice into the tables of the engine's own voice data. convertVoice refuses a
 * voice whose format, streams, windows or rates do not fit, then merges the questions of the
 * duration, spectrum and log-F0 models into one QuestionTable. Only then can the trees be
 * converted, since their nodes refer to questions by the index given there. Duration and log-F0
 * distributions are copied, while each spectrum row goes through an EnvelopeConverter for its
 * static means and a Jacobian for its deltas and variances.
 */
#include "htsvoice_convert.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "formant_emphasis.h"
#include "label_twins.h"
#include "spectrum_to_lsp.h"

namespace tts::htsvoice {

namespace {

// Exact comparison works because 0.5, 1 and 2 have exact float values, so the file's decimals
// parse to the same numbers.
bool sameWindows(const Stream& s) {
    const std::vector<std::vector<float>> fixed = {{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}};
    return s.windows == fixed;
}

// Question list shared by the three models. Each distinct pattern is stored once in strings, and a
// question is a list of indexes into it. byName keeps the patterns as the file gave them, before
// any rewriting, so that later models are compared with the source.
struct QuestionTable {
    std::vector<std::string> strings;
    std::map<std::string, int16_t> stringIndex;
    std::vector<std::vector<int16_t>> questions;
    std::map<std::string, std::set<std::string>> byName;  // merged pattern sets
    std::map<std::string, int16_t> questionIndex;
    size_t twins = 0, shifted = 0;
    bool japanese = false;
    int moraOffset = 0;

    // A name seen before is accepted without a new entry if its pattern set is the same in
    // whatever order. Different patterns under one name are an error, because trees refer to
    // questions by name alone.
    bool add(const Question& q, std::string& error) {
        std::set<std::string> set(q.patterns.begin(), q.patterns.end());
        const auto it = byName.find(q.name);
        if (it != byName.end()) {
            if (it->second != set) {
                error = "question " + q.name + " has different patterns in different models";
                return false;
            }
            return true;
        }
        byName.emplace(q.name, set);
        std::vector<std::string> patterns;
        for (const std::string& p : q.patterns) {
            const std::vector<std::string> rewritten =
                japanese ? shiftedMoraPosition(p, moraOffset) : std::vector<std::string>{p};
            if (rewritten.size() != 1 || rewritten[0] != p) ++shifted;
            for (const std::string& r : rewritten)
                if (std::find(patterns.begin(), patterns.end(), r) == patterns.end()) patterns.push_back(r);
        }
        std::set<std::string> present(patterns.begin(), patterns.end());
        const auto addTwin = [&](const std::string& twin) {
            if (present.insert(twin).second) {
                patterns.push_back(twin);
                ++twins;
            }
        };
        if (japanese) {
            // Loops over a copy, because addTwin appends to patterns and could move the elements
            // under the iteration. It also means that no twins are made of twins.
            for (const std::string& p : std::vector<std::string>(patterns))
                for (const std::string& twin : japaneseTwins(p)) addTwin(twin);
        } else {
            for (const auto& t : missingNeighbourTwins())
                if (set.count(t.first)) addTwin(t.second);
        }
        std::vector<int16_t> ids;
        for (const std::string& p : patterns) {
            auto s = stringIndex.find(p);
            if (s == stringIndex.end()) {
                if (strings.size() >= 32767) {
                    error = "too many pattern strings";
                    return false;
                }
                // The index is the size before push_back, which is where the string then lands.
                // Being int16_t, it can go no higher than 32766 here.
                s = stringIndex.emplace(p, static_cast<int16_t>(strings.size())).first;
                strings.push_back(p);
            }
            ids.push_back(s->second);
        }
        if (questions.size() >= 32767) {
            error = "too many questions";
            return false;
        }
        questionIndex.emplace(q.name, static_cast<int16_t>(questions.size()));
        questions.push_back(std::move(ids));
        return true;
    }
};

// Appends one record per tree. Child numbers keep their parsed sign, negative for an inner node
// and positive for a leaf: with no = -1 and yes = 4, "no" leads to the second node and "yes" to
// leaf 4. This relies on the nodes standing in index order, which readVoiceFile enforces.
bool convertTrees(const Model& m, uint8_t type, const QuestionTable& qt, std::vector<tts::tools::HtsTreeRecord>& out,
                  std::string& error) {
    for (const Tree& t : m.trees) {
        tts::tools::HtsTreeRecord rec;
        rec.type = type;
        rec.state = static_cast<int8_t>(t.state);
        if (t.nodes.empty()) {
            // A tree of a single leaf asks nothing: it becomes one node with question -1 and the
            // leaf in the "no" place.
            rec.nodes.push_back({-1, static_cast<int16_t>(t.leafOnly), 0});
        }
        for (const TreeNode& n : t.nodes) {
            const auto q = qt.questionIndex.find(n.question);
            if (q == qt.questionIndex.end()) {
                error = "tree asks an undefined question " + n.question;
                return false;
            }
            rec.nodes.push_back({q->second, static_cast<int16_t>(n.no), static_cast<int16_t>(n.yes)});
        }
        out.push_back(std::move(rec));
    }
    return true;
}

}  // namespace

// A voice refused before or during the merging of questions leaves out as it was; a later failure
// leaves it partly filled. The report is reset in either case.
bool convertVoice(const VoiceFile& in, const ConvertOptions& options, tts::tools::HtsVoiceData& out,
                  ConvertReport& report, std::string& error) {
    report = ConvertReport{};
    if (in.fullcontextVersion != "1.0" || (in.fullcontextFormat != "HTS_TTS_ENG" && in.fullcontextFormat != "HTS_TTS_JPN")) {
        error = "label format " + in.fullcontextFormat + " " + in.fullcontextVersion +
                " is neither English nor Japanese labels of version 1.0";
        return false;
    }
    const bool japanese = in.fullcontextFormat == "HTS_TTS_JPN";
    report.language = japanese ? 'j' : 'e';
    const Stream* mcp = in.find("MCP");
    const Stream* lf0 = in.find("LF0");
    if (!mcp || !lf0 || mcp->msd || !lf0->msd || lf0->vectorLength != 1 || mcp->numWindows != 3 || lf0->numWindows != 3) {
        error = "expected a mel-cepstrum stream and an MSD log-F0 stream with three windows each";
        return false;
    }
    for (const Stream& s : in.streams) {
        // Compared by address: find returns the first stream of a name, so a second one called MCP
        // or LF0 is refused below.
        if (&s == mcp || &s == lf0) continue;
        // The excitation's low-pass filter has no place in our voice data: it is left out.
        if (s.name == "LPF" && !s.msd && s.numWindows == 1) {
            report.droppedStreams.push_back(s.name);
            continue;
        }
        error = "stream " + s.name + " has no place in our voice data";
        return false;
    }
    if (!sameWindows(*mcp) || !sameWindows(*lf0)) {
        error = "the voice's delta windows are not the engine's fixed windows";
        return false;
    }
    if (in.samplingFrequency < options.targetRate) {
        error = "sampling frequency " + std::to_string(in.samplingFrequency) + " Hz is below the target " +
                std::to_string(static_cast<int>(options.targetRate)) + " Hz";
        return false;
    }
    // The frame must stay a whole number of samples at the new rate. A period of 240 at 48000 Hz
    // is 0.005 s, or 80 samples at 16000 Hz; 220 at 44100 Hz would give about 79.8 and is refused.
    const double frameSeconds = static_cast<double>(in.framePeriod) / in.samplingFrequency;
    const double targetPeriod = frameSeconds * options.targetRate;
    if (in.framePeriod < 1 || std::fabs(targetPeriod - std::round(targetPeriod)) > 1e-9) {
        error = "the frame period does not fall on a whole number of target samples";
        return false;
    }
    double alpha = 0.0;
    // atof stops at the comma, so ALPHA=0.55,GAMMA=0 gives 0.55. An option that does not start
    // with ALPHA= leaves alpha at 0.
    if (mcp->option.rfind("ALPHA=", 0) == 0) alpha = std::atof(mcp->option.c_str() + 6);

    QuestionTable qt;
    qt.japanese = japanese;
    qt.moraOffset = options.moraOffset;
    for (const Model* m : {&in.duration, &mcp->model, &lf0->model})
        for (const Question& q : m->questions)
            if (!qt.add(q, error)) return false;
    report.questions = qt.questions.size();
    report.twinnedPatterns = qt.twins;
    report.shiftedPatterns = qt.shifted;

    out = tts::tools::HtsVoiceData{};
    out.name = !options.name.empty() ? options.name : japanese ? "japanese-hmm" : "english-hmm";
    out.sampling_rate = static_cast<int32_t>(options.targetRate);
    out.fperiod = static_cast<int32_t>(std::lround(targetPeriod));
    out.nstate = in.numStates;
    out.stage = 1;
    out.use_log_gain = 1;
    out.alpha = 0.0f;
    out.beta = 0.0f;
    out.msd_threshold = 0.5f;
    out.whitenoise_factor = 1.0f;
    // Spectrally flat excitation of unit power: an impulse of energy p for a period of p samples.
    out.exi_lperiod = 16;
    out.exi_hperiod = 500;
    // The entry for period p is pulses[p - 16], 485 in all. For p = 400 the impulse is 20, its
    // energy 400 and the mean power over the period 1.
    for (int p = out.exi_lperiod; p <= out.exi_hperiod; ++p) {
        std::vector<float> pulse(static_cast<size_t>(p), 0.0f);
        pulse[0] = static_cast<float>(std::sqrt(static_cast<double>(p)));
        out.pulses.push_back(std::move(pulse));
    }
    std::mt19937 rng(20261226);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    out.noise.resize(1000);
    for (float& v : out.noise) v = gauss(rng);
    out.aperiodicity.assign(800, 0.0f);
    out.strings = qt.strings;
    out.questions = qt.questions;
    if (!convertTrees(lf0->model, 0, qt, out.trees, error) || !convertTrees(mcp->model, 1, qt, out.trees, error) ||
        !convertTrees(in.duration, 2, qt, out.trees, error))
        return false;

    out.duration_pdfs = in.duration.pdfs;
    out.lf0_pdfs = lf0->model.pdfs;

    // A source row holds 3 * M means, window after window, then 3 * M variances; a converted row
    // is laid out alike with P for M. Order 24 gives P = 25 and rows of 150 floats.
    const int M = mcp->vectorLength;  // mel-cepstral coefficients per window
    const int P = options.order + 1;  // gain + LSPs per window
    out.spectrum_length = 3 * P;
    SpectralConversion cfg;
    cfg.alpha = alpha;
    cfg.sourceRate = in.samplingFrequency;
    cfg.targetRate = options.targetRate;
    cfg.order = options.order;
    const EnvelopeConverter converter(cfg, static_cast<size_t>(M));
    for (const auto& tree : mcp->model.pdfs) {
        tts::tools::HtsMatrix rows;
        // A copy, so that the parsed voice stays as read. Emphasis comes first so that the static
        // mean and the Jacobian are both taken from the emphasised envelope.
        for (std::vector<float> row : tree) {
            if (!emphasiseFormants(row, M, options.formantEmphasis, converter)) {
                error = "a spectrum distribution's formants could not be emphasised";
                return false;
            }
            const std::vector<double> mean(row.begin(), row.begin() + M);
            std::vector<double> stat;
            std::vector<std::vector<double>> J;
            if (!converter.convert(mean, stat) || !converter.jacobian(mean, J)) {
                error = "a spectrum distribution could not be converted";
                return false;
            }
            std::vector<float> outRow(static_cast<size_t>(6 * P), 0.0f);
            for (int i = 0; i < P; ++i) outRow[static_cast<size_t>(i)] = static_cast<float>(stat[static_cast<size_t>(i)]);
            for (int w = 1; w < 3; ++w)
                for (int i = 0; i < P; ++i) {
                    // The conversion is not linear, so delta means cannot go through convert. They
                    // are multiplied by the Jacobian at the static mean, a first-order
                    // approximation that leaves out the mapping's curvature.
                    double s = 0.0;
                    for (int j = 0; j < M; ++j) s += J[static_cast<size_t>(i)][static_cast<size_t>(j)] * row[static_cast<size_t>(w * M + j)];
                    outRow[static_cast<size_t>(w * P + i)] = static_cast<float>(s);
                }
            for (int w = 0; w < 3; ++w) {
                // Variances of window w start at 3 * M + w * M: with M = 35, those of window 1 are
                // elements 140 to 174. One Jacobian serves all three windows.
                const std::vector<double> var(row.begin() + 3 * M + w * M, row.begin() + 3 * M + (w + 1) * M);
                std::vector<double> projected;
                if (!projectVariances(J, var, options.projection, projected)) {
                    error = "the variances of a spectrum distribution could not be projected";
                    return false;
                }
                for (int i = 0; i < P; ++i)
                    outRow[static_cast<size_t>(3 * P + w * P + i)] = static_cast<float>(projected[static_cast<size_t>(i)]);
            }
            rows.push_back(std::move(outRow));
            ++report.spectrumRows;
        }
        out.spectrum_pdfs.push_back(std::move(rows));
    }
    // Waits until all rows are converted, because the scale of a dimension depends on its smallest
    // variance.
    if (options.spectrumVarianceTarget > 0.0) scaleVariances(out.spectrum_pdfs, P, 3, options.spectrumVarianceTarget);
    if (options.lf0VarianceTarget > 0.0) scaleVariances(out.lf0_pdfs, 1, 3, options.lf0VarianceTarget);
    return true;
}

}  // namespace tts::htsvoice
