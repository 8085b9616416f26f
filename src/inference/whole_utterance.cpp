// Whole-utterance inference: both networks over batches of utterances, with the SSML rate and break
// adjustments of the duration pass and the trace files of a trace directory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inference/deepmodel.h"

namespace inference {

namespace {

// The file at path is created or overwritten even for an empty buffer, which leaves it at zero
// length.
void writeTrace(const std::string& path, const void* data, size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;  // trace files serve inspection only
    // An empty vector may hand over a null pointer, so fwrite is skipped then.
    if (bytes) std::fwrite(data, 1, bytes, f);
    std::fclose(f);
}

// The directory is joined as it stands, so it must end in its own separator: number 7 with ".din"
// gives dir followed by "000007.din".
std::string traceName(const std::string& dir, int number, const char* ext) {
    char num[32];
    std::snprintf(num, sizeof num, "%06d", number);
    return dir + num + ext;
}

// Parses the leading number of text as std::stof does; false when there is none or it is out of range.
bool parseFloat(const std::string& text, float& out) {
    try {
        out = std::stof(text);
        return true;
    } catch (const std::exception&) {
        // stof reports a missing or out-of-range number by throwing; out keeps its old value then,
        // so a caller may read it only after true.
        return false;
    }
}

bool isPause(const std::string& phone) {
    return phone == "sil" || phone == "pau" || phone == "eng_sil" || phone == "eng_sp";
}

}  // namespace

// Feeds the utterances through the net side by side, in passes of at most segLen input rows, and
// appends each pass's output to results[i]. An utterance that has ended keeps its place in the
// batch but is neither copied in nor collected. margin is a count of floats and only lowers the
// reserved size. When the input is refused, results still has one empty entry per utterance.
void doBatchInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results,
                      InferenceNet& net, DataDescriptor<float>& input, int margin, int segLen) {
    results.clear();
    results.resize(lens.size());
    const int inDim = net.getInDim(), outDim = net.getOutDim();
    if (lens.empty() || inDim < 1 || outDim < 1 || !input.storage) return;
    // The tensors hold batch x length rows: more utterances or longer segments would not fit.
    if (lens.size() > static_cast<size_t>(net.batch)) return;
    segLen = std::min(segLen, static_cast<int>(net.length));
    if (segLen < 1) return;
    int maxLen = -1;
    for (size_t i = 0; i < lens.size(); ++i) {
        // Widened before multiplying so that a long utterance cannot overflow int; a negative
        // estimate reserves nothing.
        const long long want = static_cast<long long>(outDim) * lens[i] - margin;
        results[i].reserve(want > 0 ? static_cast<size_t>(want) : 0);
        maxLen = std::max(maxLen, lens[i]);
    }
    // The reset stands outside the loop, so whatever the layers keep from one pass is still there
    // for the next pass of the same utterances.
    net.resetLayers();
    const int n = static_cast<int>(lens.size());
    input.shape = {n, 0, inDim};
    std::vector<int> c(lens.size());
    for (int offset = 0; offset < maxLen;) {
        int T = 0;
        for (int i = 0; i < n; ++i) {
            const int rem = lens[i] - offset;
            // c[i] is the number of rows utterance i brings to this pass, zero or negative once it
            // has ended. With lengths 250 and 120 and segLen 100, T runs 100, 100, 50 and the
            // second utterance brings 100, 20, -80.
            c[i] = rem > 0 ? std::min(segLen, rem) : rem;
            if (rem > 0) T = std::max(T, c[i]);
        }
        input.shape[1] = T;
        // Utterances are packed at stride T, not segLen, to match the shape given to the net.
        for (int i = 0; i < n; ++i)
            if (c[i] > 0)
                std::memcpy(input.storage + static_cast<size_t>(i) * T * inDim,
                            rows[i] + static_cast<size_t>(offset) * inDim, sizeof(float) * c[i] * inDim);
        input.data = input.storage;
        DataDescriptor<float>* out = net.run(&input);
        const int Tout = out->shape.size() >= 2 ? out->shape[1] : T;
        const int d = net.getDownSampleFrameNum();
        for (int i = 0; i < n; ++i) {
            if (c[i] <= 0) continue;
            // Tout - T / d is negative when the net returns fewer rows than the pass length
            // implies. With T = 100, d = 1, Tout = 90 and c[i] = 60 it is -10, so 50 rows are
            // taken.
            const int a = (Tout - T / d + c[i] / d) * outDim;
            std::printf("append_len:%d, lens[i]:%d, segLen:%d, downsample:%d\n", a, c[i], T, d);
            const float* src = out->data + static_cast<size_t>(i) * Tout * outDim;
            results[i].insert(results[i].end(), src, src + a);
        }
        offset += T;
    }
}

// Turns six network values per input row into durations through genDurRes, after the records in
// xlabs, if given, have adjusted the first of the six. A missing factor counts as 1. dumpCount is
// read but not advanced, so a following acoustic pass names its trace files with the same numbers.
void DeepModel::doDurInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<int>>& durations,
                               std::vector<float> factors, ContextRecords* xlabs) {
    const bool trace = !traceDir.empty();
    if (trace)
        for (size_t i = 0; i < lens.size(); ++i)
            writeTrace(traceName(traceDir, dumpCount + static_cast<int>(i), ".din"), rows[i],
                       sizeof(float) * static_cast<size_t>(std::max(lens[i], 0)) * durIndim);
    std::vector<std::vector<float>> out;
    doBatchInference(rows, lens, out, durNet, durInput, 0, length);
    durations.resize(lens.size());
    for (size_t i = 0; i < lens.size(); ++i) {
        durations[i].clear();
        durations[i].shrink_to_fit();
        // Too little output, as after a refused batch, leaves this utterance's durations empty.
        if (lens[i] < 1 || out[i].size() < static_cast<size_t>(lens[i]) * 6) continue;
        if (xlabs && i < xlabs->size()) {
            const std::vector<front::Xlab>& rec = (*xlabs)[i];
            for (size_t j = 0; j < rec.size() && j < static_cast<size_t>(lens[i]); ++j) {
                float& o = out[i][6 * j];
                float v;
                if (!rec[j].ssml_rate.empty()) {
                    // The rate scales the prediction and comes before the break, so a pause that
                    // has both keeps only the break.
                    if (parseFloat(rec[j].ssml_rate, v))
                        o = o * v;
                    else
                        std::printf("invalid rate %s\n", rec[j].ssml_rate.c_str());
                }
                const std::string& br = rec[j].ssml_break_time;
                if (!br.empty() && br != "medium" && isPause(rec[j].phone)) {
                    // The break replaces the prediction: "0.5" stores 100, and so does "0.5s",
                    // since trailing text is ignored.
                    if (parseFloat(br, v))
                        o = v * 200.0f;
                    else
                        std::printf("invalid ssml_break_time %s\n", br.c_str());
                }
            }
        }
        genDurRes(out[i].data(), durations[i], lens[i], rows[i], i < factors.size() ? factors[i] : 1.0f);
    }
    if (trace)
        for (size_t i = 0; i < lens.size(); ++i)
            writeTrace(traceName(traceDir, dumpCount + static_cast<int>(i), ".dout"), durations[i].data(),
                       sizeof(int) * durations[i].size());
}

void DeepModel::doDurInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<int>>& durations,
                               float factor, ContextRecords* xlabs) {
    doDurInference(rows, lens, durations, std::vector<float>(lens.size(), factor), xlabs);
}

namespace {

void acousticPass(DeepModel& m, float** aco, std::vector<int>& frames, std::vector<std::vector<float>>& results,
                  float*** acoRows, std::vector<int>* acoFrames, bool printDim) {
    const bool trace = !m.traceDir.empty();
    if (trace)
        for (size_t i = 0; i < frames.size(); ++i)
            writeTrace(traceName(m.traceDir, m.dumpCount + static_cast<int>(i), ".ain"), aco[i],
                       sizeof(float) * static_cast<size_t>(frames[i]) * m.acoIndim);
    if (printDim) std::printf("ydim %d\n", m.acoOutdim);
    doBatchInference(aco, frames, results, m.acoNet, m.acoInput, m.dropFrames * m.acoOutdim, m.length);
    if (trace)
        for (size_t i = 0; i < frames.size(); ++i)
            writeTrace(traceName(m.traceDir, m.dumpCount + static_cast<int>(i), ".aout"), results[i].data(),
                       sizeof(float) * results[i].size());
    // The caller takes over the rows and their array only when it passes both pointers; with just
    // one of them, everything is freed here.
    if (acoRows && acoFrames) {
        *acoRows = aco;
        *acoFrames = frames;
    } else {
        for (size_t i = 0; i < frames.size(); ++i) delete[] aco[i];
        delete[] aco;
    }
    // Advanced last, because the trace names of both passes are built from the old value.
    m.dumpCount += static_cast<int>(frames.size());
}

}  // namespace

void DeepModel::doInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results,
                            float factor, float*** acoRows, std::vector<int>* acoFrames,
                            ContextRecords* xlabs) {
    std::vector<std::vector<int>> durations;
    doDurInference(rows, lens, durations, factor, xlabs);
    // Five values of 3 replace the start of each utterance, unless it has five or fewer in total.
    // The ".dout" trace was written earlier and shows the values before this.
    for (auto& d : durations)
        if (d.size() >= 6) std::fill(d.begin(), d.begin() + 5, 3);
    float** aco = nullptr;
    std::vector<int> frames;
    genAcoIndata(aco, frames, lens, rows, durations);
    acousticPass(*this, aco, frames, results, acoRows, acoFrames, true);
}

// Here given goes into the acoustic input along with the predicted durations, which keep their
// opening values; no SSML adjustment is made.
void DeepModel::doInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results,
                            float factor, std::vector<std::vector<float>*>& given, float*** acoRows,
                            std::vector<int>* acoFrames) {
    std::vector<std::vector<int>> durations;
    doDurInference(rows, lens, durations, factor, nullptr);
    float** aco = nullptr;
    std::vector<int> frames;
    genAcoIndata(aco, frames, lens, rows, durations, given);
    acousticPass(*this, aco, frames, results, acoRows, acoFrames, false);
}

// Predicts five durations for each of n rows in a single pass; when n is outside 1 .. length,
// durations is left untouched.
void DeepModel::doPredictDur(float* rows, int n, int* durations, std::string prefix) {
    if (n < 1 || n > length) return;
    DataDescriptor<float> t;
    if (!t.allocate({1, n, durIndim})) return;
    std::memcpy(t.storage, rows, sizeof(float) * static_cast<size_t>(n) * durIndim);
    if (!prefix.empty()) writeTrace(prefix + ".din", t.storage, sizeof(float) * t.count());
    durNet.resetLayers();
    DataDescriptor<float>* out = durNet.run(&t);
    durNet.outputs[0] = nullptr;  // t is local
    float* o = out->data;
    if (!prefix.empty()) writeTrace(prefix + ".dout", o, sizeof(float) * 6 * static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        float* r = o + 6 * static_cast<size_t>(j);
        // The first value is a total, shared out in proportion to the other five. Raw values 20
        // and 1, 1, 2, 3, 3 become 25 and 2, 2, 3, 4, 4, so g = 25 / 15 and the durations are 3,
        // 3, 5, 7, 7.
        r[0] += 5.0f;
        for (int k = 1; k <= 5; ++k) r[k] += 1.0f;
        const float g = r[0] / (r[1] + r[2] + r[3] + r[4] + r[5]);
        for (int k = 0; k < 5; ++k) {
            const float x = g * r[1 + k];
            // The negated test also sends NaN to 1, and the cap is applied before rounding so that
            // huge values never reach the integer conversion.
            durations[5 * j + k] = !(x >= 1.0f) ? 1 : x >= kMaxStateFrames ? kMaxStateFrames : static_cast<int>(lroundf(x));
        }
    }
}

// Expands n rows by five given durations each and runs the acoustic net once over all F frames.
// labels supplies only the count. output stays empty when no rows are built, F exceeds length or
// the allocation fails.
void DeepModel::doPredictAco(std::vector<std::string>& labels, float*& rows, int*& durations, std::vector<float>& output,
                             std::string prefix) {
    output.clear();
    const int n = static_cast<int>(labels.size());
    const int q = durIndim;
    std::vector<int> durs(durations, durations + 5 * static_cast<size_t>(std::max(n, 0)));
    float* buf = nullptr;
    int F = 0;
    predictRows(buf, F, n, rows, durs);
    std::printf("total sample %d\n", F);
    if (!buf || F > length) {
        delete[] buf;
        return;
    }
    const int width = q + 11;
    if (!prefix.empty()) writeTrace(prefix + ".ain", buf, sizeof(float) * static_cast<size_t>(F) * width);
    DataDescriptor<float> t;
    if (t.allocate({1, F, width})) {
        std::memcpy(t.storage, buf, sizeof(float) * static_cast<size_t>(F) * width);
        acoNet.resetLayers();
        DataDescriptor<float>* out = acoNet.run(&t);
        acoNet.outputs[0] = nullptr;  // t is local
        output.assign(out->data, out->data + static_cast<size_t>(F) * acoOutdim);
        if (!prefix.empty()) writeTrace(prefix + ".aout", output.data(), sizeof(float) * output.size());
    }
    delete[] buf;
}

}  // namespace inference
