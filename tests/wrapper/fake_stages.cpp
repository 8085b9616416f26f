/*
 * Deterministic stages that let a test work out every output sample by hand. The front end turns
 * text into labels, the question set puts each label's frame count in column 0, and the duration
 * network copies it for the split into five states. The expanded rows then drive the acoustic
 * network, which numbers the frames, and the vocoder turns each number into samples; the HMM
 * engine goes straight from labels to samples. The factory at the end hands out these stages and
 * shares one record with the front ends and vocoders, so a test can check lifetimes and dictionary
 * calls.
 */
#include "fake_stages.h"

#include "writers/byte_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace fakes {

namespace {

constexpr int kDurationQuestion = 562;

// Only the text after the last colon counts, so "x:25" gives 25 and "a" gives 10. A colon with no
// number after it gives 0, because strtof finds nothing to convert.
float phoneFramesOf(const std::string& label) {
    const size_t colon = label.rfind(':');
    return colon == std::string::npos ? 10.0f : std::strtof(label.c_str() + colon + 1, nullptr);
}

class FakeQuestions : public tts::QuestionSet {
public:
    explicit FakeQuestions(int count) : count_(count) {}
    int count() const override { return count_; }
    bool compiled() const override { return compiled_; }
    bool compile() override {
        compiled_ = true;
        return true;
    }
    // The caller provides labels.size() x count_ floats. Each row is cleared before its columns
    // are set, so old buffer contents cannot show through.
    void oneHot(const std::vector<std::string>& labels, float* rows) override {
        if (!compiled_) throw std::logic_error("question set used before compile");
        for (size_t i = 0; i < labels.size(); ++i) {
            float* row = rows + i * static_cast<size_t>(count_);
            std::fill(row, row + count_, 0.0f);
            row[0] = phoneFramesOf(labels[i]);
            if (count_ > kDurationQuestion && labels[i].find("+0_") != std::string::npos) row[kDurationQuestion] = 1.0f;
        }
    }

private:
    int count_;
    bool compiled_ = false;
};

// Takes the cursor by reference, so the marker's bytes are consumed and fields must be read in the
// order they were written.
bool readMarker(tts::Cursor& c, std::string_view marker) { return c.bytes(marker.size()) == marker && c.ok(); }

}  // namespace

const float* FakeNetwork::forward(const float* input, int rows) {
    // The check comes before the call is recorded, so a failing call leaves the count unchanged
    // and later calls throw as well. The default of -1 matches no count.
    if (static_cast<int>(calls.size()) == failAtCall) throw std::runtime_error("network failed");
    calls.push_back(rows);
    out_.assign(static_cast<size_t>(rows) * outDim_, 0.0f);
    for (int r = 0; r < rows; ++r) {
        float* o = out_.data() + static_cast<size_t>(r) * outDim_;
        const float* in = input + static_cast<size_t>(r) * inDim_;
        if (duration_) {
            o[0] = in[0];
            // Weights 2,1,1,1,1 sum to 6, so 10 frames give 3.33 and four times 1.67, which round
            // to 3,2,2,2,2.
            o[1] = 2.0f;
            o[2] = o[3] = o[4] = o[5] = 1.0f;
        } else {
            o[0] = 1.0f;
            // The counter runs on across calls until reset(): a first call of 32 rows yields 0 to
            // 31 and the next one starts at 32.
            o[1] = static_cast<float>(frames_++);
        }
    }
    // Points into a buffer that the next forward() overwrites.
    return out_.data();
}

void FakeModels::stateDurations(float* out, std::vector<int>& durations, int n, float scale) {
    scales.push_back(scale);
    durations.assign(static_cast<size_t>(n) * 5, 0);
    if (n == 1) {
        // A lone row gets equal weights in the caller's own buffer: 25 frames give 25 / 25 x 5 = 5
        // per state.
        for (int s = 1; s <= 5; ++s) out[s] = 5.0f;
    }
    for (int i = 0; i < n; ++i) {
        const float* row = out + 6 * i;
        phoneFrames.push_back(row[0]);
        const float f = row[0] / (row[1] + row[2] + row[3] + row[4] + row[5]) * scale;
        for (int s = 1; s <= 5; ++s) {
            const int d = static_cast<int>(std::round(f * row[s]));
            // No state is shorter than one frame, so even a phone of 0 frames lasts five.
            durations[static_cast<size_t>(i) * 5 + s - 1] = d < 1 ? 1 : d;
        }
    }
}

// Repeats a label's question row once per frame of each state and returns the number of rows
// built. The durations are taken as passed in, so changes made after stateDurations() take effect
// here.
int FakeModels::acousticInput(const float* oneHot, int n, const std::vector<int>& durations, std::vector<float>& rows) {
    const int q = shape.durationInputDim;
    const int width = shape.acousticInputDim;
    rows.clear();
    int frames = 0;
    for (int i = 0; i < n; ++i) {
        for (int s = 0; s < 5; ++s) {
            const int d = durations[static_cast<size_t>(i) * 5 + s];
            stateFrames.push_back(d);
            for (int k = 0; k < d; ++k) {
                rows.insert(rows.end(), oneHot + static_cast<size_t>(i) * q, oneHot + static_cast<size_t>(i + 1) * q);
                rows.insert(rows.end(), static_cast<size_t>(width - q), 0.0f);
                // Column q, the first after the questions, holds the frame's position within its
                // state. This needs width greater than q.
                rows[rows.size() - static_cast<size_t>(width - q)] = static_cast<float>(k);
                ++frames;
            }
        }
    }
    return frames;
}

FakeVocoder::~FakeVocoder() {
    // ADD_FAILURE records the failure without leaving the destructor, so the live count below is
    // still updated.
    if (running) ADD_FAILURE() << "vocoder destroyed with its workers running";
    --record_->liveVocoders;
}

bool FakeVocoder::start(int block, int workerCount, int dim) {
    blockFrames = block;
    workers = workerCount;
    frameDim = dim;
    running = true;
    ++record_->runningVocoders;
    return true;
}

void FakeVocoder::pushAndGet(const float* frames, int n, std::vector<short>& pcm, bool) {
    if (!running) throw std::logic_error("vocoder used while stopped");
    for (int f = 0; f < n; ++f) {
        const int index = static_cast<int>(frames[static_cast<size_t>(f) * frameDim + 1]);
        for (int j = 0; j < kSamplesPerFrame; ++j) {
            // The modulus keeps values within a short; frame 375 starts again at 0 because 375 x
            // 80 = 30000.
            pcm.push_back(static_cast<short>((index * kSamplesPerFrame + j) % kSampleModulus));
        }
    }
}

void FakeVocoder::setDebugFile(FILE* file) {
    debugFile = file;
    if (file) {
        std::fputs("trace\n", file);
        // Flushed at once so the text can be read while the file is still open.
        std::fflush(file);
    }
}

void FakeVocoder::stop() {
    // Checked before the flag is cleared, so a second stop() does not lower the count again.
    if (running) --record_->runningVocoders;
    running = false;
}

void FakeFrontEnd::analyze(const std::string& text, char language, std::vector<std::string>& labels) {
    ++analyses;
    lastLanguage = language;
    labels.clear();
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        // This also drops the "#|" cut marks, so cut and uncut texts give the same labels.
        if (token[0] != '#') labels.push_back(token);
    }
}

namespace {

class MarkCutter : public tts::TextCutter {
public:
    size_t next(std::string_view rest) override {
        const size_t at = rest.find("#|");
        // The mark belongs to the piece before it: "a #| b" is cut after 4 characters.
        return at == std::string_view::npos ? rest.size() : at + 2;
    }
};

}  // namespace

std::unique_ptr<tts::TextCutter> FakeFrontEnd::cutter(std::string_view text, char) const {
    if (text.find("#|") == std::string_view::npos) return nullptr;
    return std::make_unique<MarkCutter>();
}

void FakeFrontEnd::clearUserDict() { record_->note("clear"); }
void FakeFrontEnd::addWords(const std::string& line) { record_->note("add:" + line); }
void FakeFrontEnd::buildUserDict() { record_->note("build"); }

const float* FakeHmmEngine::synthesize(const std::vector<std::string>& labels, int first, int last, float speed,
                                       int& count) {
    // last is inclusive, so segment 1..2 gives 200 samples with values 100 to 299.
    if (first < 0 || last >= static_cast<int>(labels.size()) || first > last) throw std::out_of_range("segment");
    segments.emplace_back(first, last);
    speeds.push_back(speed);
    wave_.clear();
    for (int i = first; i <= last; ++i) {
        for (int j = 0; j < kHmmSamplesPerLabel; ++j) wave_.push_back(static_cast<float>(kHmmSamplesPerLabel * i + j));
    }
    count = static_cast<int>(wave_.size());
    return wave_.data();
}

int questionCount(char set) {
    switch (set) {
        case 'e': return 1483;
        case 'j': return 2623;
        case 'k': return 1065;
        default: return 1286;
    }
}

tts::StageFactory makeFactory(std::shared_ptr<Record> record) {
    tts::StageFactory f;
    f.frontEnd = [record](tts::FrontEndKind kind, tts::Cursor model, char) -> std::unique_ptr<tts::FrontEnd> {
        if (!readMarker(model, "FRNT")) return nullptr;
        return std::make_unique<FakeFrontEnd>(kind, record);
    };
    f.questions = [](char set) { return std::make_unique<FakeQuestions>(questionCount(set)); };
    f.neuralModels = [](tts::Cursor data, const tts::NeuralModelShape& shape) -> std::unique_ptr<tts::NeuralModels> {
        const int32_t frameDim = data.i32();
        // At least 2, because the acoustic network writes the frame number into element 1 of each
        // row.
        if (!readMarker(data, "NETS") || frameDim < 2 || frameDim > 256) return nullptr;
        return std::make_unique<FakeModels>(shape, frameDim);
    };
    f.vocoder = [record] { return std::make_unique<FakeVocoder>(record); };
    f.hmmEngine = [](tts::Cursor data) -> std::unique_ptr<tts::HmmEngine> {
        const float volume = data.f32();
        if (!readMarker(data, "HMMV")) return nullptr;
        return std::make_unique<FakeHmmEngine>(volume);
    };
    return f;
}

std::string frontModel() { return "FRNT"; }

std::string networkData(int frameDim) {
    tts::tools::ByteWriter w;
    w.i32(frameDim).bytes("NETS");
    return w.str();
}

std::string neuralModelData(const std::vector<std::pair<int32_t, uint32_t>>& header, int frameDim) {
    tts::tools::ByteWriter w;
    w.i32(static_cast<int32_t>(header.size()));
    // Key and value alternate, and the count written first tells a reader where the network data
    // begins.
    for (const auto& [key, value] : header) w.i32(key).u32(value);
    w.bytes(networkData(frameDim));
    return w.str();
}

std::string hmmData(float baseVolume) {
    tts::tools::ByteWriter w;
    w.f32(baseVolume).bytes("HMMV");
    return w.str();
}

}  // namespace fakes
