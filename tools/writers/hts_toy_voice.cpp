/*
 * Builds a complete voice from the options alone, with hashed seeds in place of random state, so
 * equal options give equal data. Phone order is the common index: phone i owns string i, question
 * i and row i of each distribution matrix, and the question chains lead to leaf i + 1. The labels
 * made here carry the centre phone between "-" and "+", where the question strings look for it.
 */
#include "writers/hts_toy_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tts::tools {

namespace {

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The low 24 bits over 2^24 lie in [0, 1) and are exact in a float. Seed 0 gives 0, since mix(0)
// is 0.
float unit(uint32_t seed) { return static_cast<float>(mix(seed) & 0xffffff) / 16777216.0f; }

}  // namespace

HtsVoiceData makeToyHtsVoice(const HtsToyVoiceOptions& o) {
    HtsVoiceData v;
    v.name = "toy";
    v.exi_lperiod = o.exi_lperiod;
    v.exi_hperiod = o.exi_hperiod;
    for (int p = o.exi_lperiod; p <= o.exi_hperiod; ++p) {
        std::vector<float> pulse(static_cast<size_t>(p), 0.0f);
        // The height sqrt(p) keeps the mean power at 1 whatever the period: for p = 100 the
        // impulse is 10, and 10 * 10 / 100 = 1.
        if (p > 0) pulse[0] = std::sqrt(static_cast<float>(p));
        v.pulses.push_back(std::move(pulse));
    }
    for (int i = 0; i < 1024; ++i) v.noise.push_back(unit(static_cast<uint32_t>(i) * 2654435761u) - 0.5f);
    v.aperiodicity.assign(800, 0.0f);
    v.stage = 1;
    v.use_log_gain = 1;
    v.sampling_rate = o.sampling_rate;
    v.fperiod = o.fperiod;
    v.nstate = o.nstate;
    v.msd_threshold = 0.5f;

    const int P = static_cast<int>(o.phones.size());
    for (int i = 0; i < P; ++i) {
        v.strings.push_back("*-" + o.phones[i] + "+*");
        v.questions.push_back({static_cast<int16_t>(i)});
    }
    // Chain: node -k asks "is the centre phone k"; yes -> leaf k + 1, no -> node -(k + 1); the last
    // node's no branch is the last phone.
    auto chain = [&](uint8_t type, int8_t state) {
        HtsTreeRecord t{type, state, {}};
        // With one phone the loop below would add no node and leave the tree empty, so a single
        // node is written whose no branch is leaf 1.
        if (P == 1) {
            t.nodes.push_back({-1, 1, 0});
            return t;
        }
        for (int k = 0; k + 1 < P; ++k) {
            // For three phones the nodes are (question 0, no -1, yes 1) and (question 1, no 3, yes
            // 2): negative numbers lead to nodes, positive ones to leaves.
            const int16_t no = k + 2 < P ? static_cast<int16_t>(-(k + 1)) : static_cast<int16_t>(P);
            t.nodes.push_back({static_cast<int16_t>(k), no, static_cast<int16_t>(k + 1)});
        }
        return t;
    };
    // The tree count is 1 + 2 * nstate, 11 for five states. The writer stores no count of its own,
    // so the number and order here have to stay tied to nstate.
    v.trees.push_back(chain(2, 2));
    for (int s = 0; s < o.nstate; ++s) v.trees.push_back(chain(1, static_cast<int8_t>(s + 2)));
    for (int s = 0; s < o.nstate; ++s) v.trees.push_back(chain(0, static_cast<int8_t>(s + 2)));

    auto voiced = [&](int i) {
        return std::find(o.unvoiced.begin(), o.unvoiced.end(), o.phones[i]) == o.unvoiced.end();
    };
    HtsMatrix dur;
    for (int i = 0; i < P; ++i) {
        std::vector<float> row;
        // The first nstate columns run from 2.3 to 7.3 in whole steps, and the next nstate columns
        // from 1 to 3.
        for (int s = 0; s < o.nstate; ++s) row.push_back(2.0f + std::floor(6.0f * unit(i * 131 + s)) + 0.3f);
        for (int s = 0; s < o.nstate; ++s) row.push_back(1.0f + 2.0f * unit(i * 17 + s + 7));
        dur.push_back(row);
    }
    v.duration_pdfs.push_back(dur);

    const int m = o.order;
    v.spectrum_length = 3 * (m + 1);
    for (int s = 0; s < o.nstate; ++s) {
        HtsMatrix spectrum, lf0;
        for (int i = 0; i < P; ++i) {
            std::vector<float> mean(static_cast<size_t>(v.spectrum_length), 0.0f);
            std::vector<float> var(static_cast<size_t>(v.spectrum_length), 0.0f);
            mean[0] = voiced(i) ? std::log(800.0f) : std::log(200.0f);
            // The shift is at most 0.2 of the spacing pi / (m + 1), so neighbours stay at least
            // 0.6 of a spacing apart. The values therefore rise strictly and remain between 0 and
            // pi.
            for (int j = 1; j <= m; ++j)
                mean[j] = 3.1415927f * (static_cast<float>(j) + 0.4f * (unit(i * 1000 + s * 50 + j) - 0.5f)) /
                          static_cast<float>(m + 1);
            for (int j = 0; j < v.spectrum_length; ++j) var[j] = j <= m ? 0.01f : 0.001f;
            std::vector<float> row = mean;
            row.insert(row.end(), var.begin(), var.end());
            spectrum.push_back(row);
            const float f0 = 100.0f + 100.0f * unit(i * 7 + s * 3 + 1);
            // Seven columns: three means, three variances and a voicing weight of 1 or 0, either
            // side of the 0.5 threshold. Unvoiced phones still get a finite log F0.
            lf0.push_back({std::log(f0), 0.0f, 0.0f, 0.01f, 0.001f, 0.001f, voiced(i) ? 1.0f : 0.0f});
        }
        v.spectrum_pdfs.push_back(spectrum);
        v.lf0_pdfs.push_back(lf0);
    }
    return v;
}

std::vector<std::string> toyHtsLabels(const std::vector<std::string>& phones) {
    std::vector<std::string> out;
    const int n = static_cast<int>(phones.size());
    // Neighbours beyond either end become "x": for {"a", "k"} the first label is "x^x-a+k=x".
    auto at = [&](int i) { return (i < 0 || i >= n) ? std::string("x") : phones[i]; };
    for (int i = 0; i < n; ++i)
        out.push_back(at(i - 2) + "^" + at(i - 1) + "-" + at(i) + "+" + at(i + 1) + "=" + at(i + 2));
    return out;
}

}  // namespace tts::tools
