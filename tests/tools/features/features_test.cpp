// ttsengine-features against the engine: the labels, the duration network's rows and the acoustic
// network's rows that a neural voice builds for a sentence, recorded at the voice's seams, must be what
// the tool writes for the same sentence (and the engine's state durations); input the tool cannot take
// gives one error line, status 1 and no file.
#include "ttsengine.h"
#include "wrapper/real_stages.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTool = TTS_FEATURES_TOOL;
const std::string kVoices = TTS_VOICES_DIR;

// A file that cannot be opened gives an empty string, the same as an empty file. readNpy relies on
// its length check to refuse both.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

struct Array {
    size_t rows = 0, cols = 0;
    std::vector<float> values;
};

// A 2-D float32 .npy file as the tool writes it; rows stays 0 when the file is not one.
Array readNpy(const std::string& path) {
    Array a;
    const std::string b = readFile(path);
    if (b.size() < 10 || b.compare(0, 6, "\x93NUMPY") != 0) return a;
    // The length is stored low byte first. The casts keep a byte of 0x80 or more from turning
    // negative: the bytes 0x76 0x00 give 118, so the data starts at 10 + 118 = 128.
    const size_t headerLength = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
    const std::string header = b.substr(10, headerLength);
    if (header.find("'descr': '<f4'") == std::string::npos) return a;
    const size_t open = header.find("'shape': (");
    if (open == std::string::npos) return a;
    // Skips the 10 characters of "'shape': (" and reads two numbers with a comma between them. A
    // one-dimensional shape such as "(35,)" has no second number and is refused.
    std::istringstream shape(header.substr(open + 10));
    char comma = 0;
    size_t r = 0, c = 0;
    if (!(shape >> r >> comma >> c) || comma != ',') return a;
    const size_t at = 10 + headerLength;
    // The size must fit exactly, so a cut file or one with bytes left over is refused. A 2 by 3
    // array after a 118-byte header needs 128 + 24 = 152 bytes.
    if (b.size() != at + r * c * sizeof(float)) return a;
    a.values.resize(r * c);
    std::memcpy(a.values.data(), b.data() + at, b.size() - at);
    a.rows = r;
    a.cols = c;
    return a;
}

// A final newline does not add an empty line, and an empty text gives no lines, so a size of 1
// means exactly one message on standard error.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Inside single quotes the shell takes everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool with `args`; its standard error goes to `stderrText`.
int runTool(const std::string& args, std::string& stderrText, const std::string& dir) {
    const std::string err = dir + "/stderr.txt";
    // args goes to the shell as it is, so callers quote paths and texts with shellQuote. Standard
    // input is /dev/null, so the tool cannot wait for input. A status that is not a normal exit is
    // returned as -1, which no test expects.
    const int status = std::system((kTool + " " + args + " </dev/null 2>" + shellQuote(err)).c_str());
    stderrText = readFile(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tempDir() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/features_test_XXXXXX";
    const char* d = mkdtemp(name);
    return d ? d : "/tmp";
}

// What a voice gave its stages: the labels of the last analysis, every row passed to the duration and
// the acoustic network (in order), and the state durations from which the acoustic rows were built.
struct Seen {
    std::vector<std::string> labels;
    std::vector<float> durationRows, acousticRows;
    std::vector<int> durations;
};

// Passes the analysis on and keeps its result. A later analysis replaces the labels while rows and
// durations pile up, so the comparison only works for a text that is analysed in one go.
class SeenFront : public tts::FrontEnd {
public:
    SeenFront(std::unique_ptr<tts::FrontEnd> inner, Seen& seen) : inner_(std::move(inner)), seen_(seen) {}
    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
        inner_->analyze(text, language, labels);
        seen_.labels = labels;
    }

private:
    std::unique_ptr<tts::FrontEnd> inner_;
    Seen& seen_;
};

// Records the input rows of a network and then lets the real one compute. The width has to be that
// network's input size, because rows times width floats are read from the input.
class SeenNet : public tts::NeuralNetwork {
public:
    SeenNet(tts::NeuralNetwork& inner, std::vector<float>& rows, int width) : inner_(inner), rows_(rows), width_(width) {}
    void reset() override { inner_.reset(); }
    const float* forward(const float* input, int rows) override {
        rows_.insert(rows_.end(), input, input + static_cast<size_t>(rows) * static_cast<size_t>(width_));
        return inner_.forward(input, rows);
    }

private:
    tts::NeuralNetwork& inner_;
    std::vector<float>& rows_;
    int width_;
};

class SeenModels : public tts::NeuralModels {
public:
    SeenModels(std::unique_ptr<tts::NeuralModels> inner, Seen& seen, const tts::NeuralModelShape& shape)
        : inner_(std::move(inner)), seen_(seen),
          duration_(inner_->durationNet(), seen.durationRows, shape.durationInputDim),
          acoustic_(inner_->acousticNet(), seen.acousticRows, shape.acousticInputDim) {}
    tts::NeuralNetwork& durationNet() override { return duration_; }
    tts::NeuralNetwork& acousticNet() override { return acoustic_; }
    int acousticOutputDim() const override { return inner_->acousticOutputDim(); }
    void stateDurations(float* out, std::vector<int>& durations, int n, float scale) override {
        inner_->stateDurations(out, durations, n, scale);
    }
    int acousticInput(const float* oneHot, int n, const std::vector<int>& durations, std::vector<float>& rows) override {
        // Taken here, where the acoustic rows are built, so the recorded durations are the ones
        // those rows rest on. Only the first 5 * n entries count, five states for each of the n
        // labels.
        seen_.durations.insert(seen_.durations.end(), durations.begin(), durations.begin() + 5 * n);
        return inner_->acousticInput(oneHot, n, durations, rows);
    }

private:
    // Must stay declared before the two recording networks: members are initialised in this order,
    // and both take their inner network from inner_.
    std::unique_ptr<tts::NeuralModels> inner_;
    Seen& seen_;
    SeenNet duration_;
    SeenNet acoustic_;
};

// Starts from the real stages and replaces two of them by recording ones. A null from the real
// maker is passed on, so a model that fails to load still fails. The lambdas refer to seen, which
// must outlive their registration.
tts::StageFactory seenStages(Seen& seen) {
    tts::StageFactory f = tts::realStages();
    f.frontEnd = [&seen](tts::FrontEndKind kind, tts::Cursor model, char language) -> std::unique_ptr<tts::FrontEnd> {
        std::unique_ptr<tts::FrontEnd> inner = tts::makeFrontEnd(kind, model, language);
        if (!inner) return nullptr;
        return std::make_unique<SeenFront>(std::move(inner), seen);
    };
    f.neuralModels = [&seen](tts::Cursor data, const tts::NeuralModelShape& shape) -> std::unique_ptr<tts::NeuralModels> {
        std::unique_ptr<tts::NeuralModels> inner = tts::readNeuralModels(data, shape);
        if (!inner) return nullptr;
        return std::make_unique<SeenModels>(std::move(inner), seen, shape);
    };
    return f;
}

// Speaks `text` to its end with the voice of the two files and returns what its stages were given.
bool speak(const std::string& frontPath, const std::string& acousticPath, const std::string& text, Seen& seen) {
    tts::registerStages(seenStages(seen));
    std::string front = readFile(frontPath), acoustic = readFile(acousticPath);
    void* voice = addNewModel(front.data(), static_cast<long>(front.size()), acoustic.data(),
                              static_cast<long>(acoustic.size()));
    if (voice) {
        std::vector<char> buf(16000);
        const char* t = text.c_str();
        // Only the first call carries the text; the later ones pass "" to fetch the rest. len goes
        // in as the buffer size and comes back as the bytes written, so it is set anew each time.
        // The guard ends the loop if len never drops to 0.
        for (int guard = 0; guard < 100000; ++guard) {
            int len = static_cast<int>(buf.size());
            synthesis(voice, t, buf.data(), len);
            t = "";
            if (len <= 0) break;
        }
        finalize(voice);
    }
    // Drops the recording stages, whose lambdas refer to the caller's Seen, before that object
    // goes out of scope.
    tts::registerStages({});
    return voice != nullptr;
}

struct Sentence {
    const char* lang;
    const char* front;
    const char* acoustic;
    const char* text;
};

class FeaturesAgainstEngine : public testing::TestWithParam<Sentence> {};

TEST_P(FeaturesAgainstEngine, RowsEqualTheVoices) {
    const Sentence s = GetParam();
    const std::string front = kVoices + "/" + s.front, acoustic = kVoices + "/" + s.acoustic;
    if (!exists(front) || !exists(acoustic)) GTEST_SKIP() << "no built voice " << front << " (build the voices)";
    Seen seen;
    ASSERT_TRUE(speak(front, acoustic, s.text, seen));
    ASSERT_FALSE(seen.labels.empty());
    const size_t n = seen.labels.size();
    ASSERT_EQ(seen.durations.size(), 5 * n);

    const std::string dir = tempDir();
    std::string durs;
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 5; ++k) durs += std::to_string(seen.durations[5 * i + static_cast<size_t>(k)]) + (k < 4 ? " " : "\n");
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool starts.
    std::ofstream(dir + "/durations.txt") << durs;
    std::string err;
    ASSERT_EQ(runTool("--lang " + std::string(s.lang) + " --front " + shellQuote(front) + " --durations " +
                          shellQuote(dir + "/durations.txt") + " -o " + shellQuote(dir + "/u") + " " + shellQuote(s.text),
                      err, dir),
              0)
        << err;

    EXPECT_EQ(linesOf(readFile(dir + "/u.lab")), seen.labels);
    const Array dur = readNpy(dir + "/u.dur.npy");
    ASSERT_EQ(dur.rows, n);
    EXPECT_EQ(dur.values, seen.durationRows);
    const Array aco = readNpy(dir + "/u.aco.npy");
    // An acoustic row has 11 more columns than a duration row, and there must be more such rows
    // than labels. The values are compared exactly, without a tolerance.
    ASSERT_EQ(aco.cols, dur.cols + 11);
    ASSERT_GT(aco.rows, n);
    EXPECT_EQ(aco.values, seen.acousticRows);

    // The label file the tool wrote, given back with times, gives the same rows.
    std::string timed;
    // Each label starts where the previous one ends, for example 50000 to 100000 for i = 1.
    // Touching times are accepted, while overlapping ones are among the refused inputs below.
    for (size_t i = 0; i < n; ++i) timed += std::to_string(i * 50000) + " " + std::to_string((i + 1) * 50000) + " " + seen.labels[i] + "\n";
    std::ofstream(dir + "/timed.lab") << timed;
    ASSERT_EQ(runTool("--lang " + std::string(s.lang) + " --labels " + shellQuote(dir + "/timed.lab") + " --durations " +
                          shellQuote(dir + "/durations.txt") + " -o " + shellQuote(dir + "/v"),
                      err, dir),
              0)
        << err;
    EXPECT_EQ(readNpy(dir + "/v.dur.npy").values, seen.durationRows);
    EXPECT_EQ(readNpy(dir + "/v.aco.npy").values, seen.acousticRows);
}

INSTANTIATE_TEST_SUITE_P(Voices, FeaturesAgainstEngine,
                         testing::Values(Sentence{"c", "mandarin.front", "mandarin.acoustic", "你好，世界。今天天气很好。"},
                                         Sentence{"e", "english.front", "english.acoustic", "It is a nice day today."},
                                         Sentence{"j", "japanese.front", "japanese.acoustic", "今日はいい天気です。"}),
                         [](const testing::TestParamInfo<Sentence>& info) { return std::string(info.param.lang); });

struct BadInput {
    const char* name;
    const char* labels;     // content of the label file
    const char* durations;  // content of the duration file, or null for none
};

class FeaturesRefuse : public testing::TestWithParam<BadInput> {};

// Also looks for .tmp names, so a refused input may not leave a half-written output behind either.
TEST_P(FeaturesRefuse, OneLineStatusOneNoFile) {
    const BadInput b = GetParam();
    const std::string dir = tempDir();
    std::ofstream(dir + "/in.lab", std::ios::binary) << b.labels;
    std::string args = "--lang c --labels " + shellQuote(dir + "/in.lab") + " -o " + shellQuote(dir + "/out");
    if (b.durations) {
        std::ofstream(dir + "/in.dur", std::ios::binary) << b.durations;
        args += " --durations " + shellQuote(dir + "/in.dur");
    }
    std::string err;
    EXPECT_EQ(runTool(args, err, dir), 1);
    EXPECT_EQ(linesOf(err).size(), 1u) << err;
    for (const char* ext : {".lab", ".dur.npy", ".aco.npy", ".lab.tmp", ".dur.npy.tmp"})
        EXPECT_FALSE(exists(dir + "/out" + ext)) << ext;
}

// Two labels, so a matching duration file has two lines of five numbers. The duration cases below
// each break one part of that: the line count, the number of states, or a value.
const char kTwo[] = "x^x-sil+n=i@x_x\nsil^n-i+h=ao@1_2\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, FeaturesRefuse,
    testing::Values(BadInput{"Empty", "", nullptr}, BadInput{"OnlyBlankLines", "\n  \n\n", nullptr},
                    BadInput{"TwoFields", "0 x^x-sil+n=i@x_x\n", nullptr},
                    BadInput{"FourFields", "0 50000 x^x-sil+n=i@x_x extra\n", nullptr},
                    BadInput{"TimeNotANumber", "0 5e4 x^x-sil+n=i@x_x\n", nullptr},
                    BadInput{"NegativeTime", "-5 50000 x^x-sil+n=i@x_x\n", nullptr},
                    BadInput{"TimesBackwards", "100 50 x^x-sil+n=i@x_x\n", nullptr},
                    BadInput{"OverlappingTimes", "0 100 a-b+c\n50 150 b-c+d\n", nullptr},
                    BadInput{"ControlByte", "x^x-sil\x01+n=i@x_x\n", nullptr},
                    BadInput{"NotUtf8", "x^x-sil+n\xff=i@x_x\n", nullptr},
                    BadInput{"CutUtf8", "x^x-sil+n=i@x_x\xe4\xbd", nullptr},
                    BadInput{"TooFewDurations", kTwo, "2 3 4 3 2\n"},
                    BadInput{"TooManyDurations", kTwo, "2 3 4 3 2\n1 1 1 1 1\n1 1 1 1 1\n"},
                    BadInput{"FourStates", kTwo, "2 3 4 3\n1 1 1 1 1\n"},
                    BadInput{"NegativeDuration", kTwo, "2 3 -4 3 2\n1 1 1 1 1\n"},
                    BadInput{"FractionalDuration", kTwo, "2 3 4.5 3 2\n1 1 1 1 1\n"},
                    BadInput{"HugeDuration", kTwo, "2 3 99999999999 3 2\n1 1 1 1 1\n"},
                    BadInput{"NoFrameLeft", kTwo, "0 0 0 0 0\n0 0 0 0 0\n"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(FeaturesTool, MissingFilesAndBadArgumentsWriteNothing) {
    const std::string dir = tempDir();
    std::string err;
    const std::string out = " -o " + shellQuote(dir + "/out");
    EXPECT_EQ(runTool("--lang c --labels " + shellQuote(dir + "/none.lab") + out, err, dir), 1);
    EXPECT_EQ(linesOf(err).size(), 1u) << err;
    EXPECT_EQ(runTool("--lang c --front " + shellQuote(dir + "/none.front") + out + " text", err, dir), 1);
    EXPECT_EQ(linesOf(err).size(), 1u) << err;
    std::ofstream(dir + "/junk.front") << "not a front model";
    EXPECT_EQ(runTool("--lang c --front " + shellQuote(dir + "/junk.front") + out + " text", err, dir), 1);
    EXPECT_EQ(linesOf(err).size(), 1u) << err;
    // The label file is missing here as well, but the unknown language decides: bad arguments give
    // status 2, unusable input gives 1.
    EXPECT_EQ(runTool("--lang x --labels " + shellQuote(dir + "/none.lab") + out, err, dir), 2);
    EXPECT_FALSE(exists(dir + "/out.lab"));
    EXPECT_FALSE(exists(dir + "/out.dur.npy"));
}

// A text that starts with '-' (a sentence such as "-100%...") is an option unless "--" ends the options.
TEST(FeaturesTool, DoubleDashEndsTheOptions) {
    const std::string front = kVoices + "/mandarin.front";
    if (!exists(front)) GTEST_SKIP() << "no built voice " << front << " (build the voices)";
    const std::string dir = tempDir();
    std::string err;
    const std::string args = "--lang c --front " + shellQuote(front) + " -o " + shellQuote(dir + "/dash");
    // Without "--" the text is read as an unknown option: status 2 and no label file. The second
    // run differs only by the "--" and must succeed.
    EXPECT_EQ(runTool(args + " -100%的增长", err, dir), 2);
    EXPECT_FALSE(exists(dir + "/dash.lab"));
    EXPECT_EQ(runTool(args + " -- -100%的增长", err, dir), 0) << err;
    EXPECT_GT(linesOf(readFile(dir + "/dash.lab")).size(), 4u);
}

}  // namespace
