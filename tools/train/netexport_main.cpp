// ttsengine-netexport: trained networks into a neural voice's acoustic model container, and the
// exported networks run as the engine runs them.
//
//   ttsengine-netexport --lang c|e|j|k --duration DIR --acoustic DIR -o OUT.acoustic
//                       [--name NAME] [--description TEXT] [--model-data FILE]
//       DIR: a trained network's folder (layers.txt and its tensors, see network_export.h). Writes the
//       container (model type 0) and, with --model-data, the neural model data alone.
//   ttsengine-netexport --run MODEL_DATA --lang c|e|j|k --rows DUR.npy ACO.npy -o PREFIX
//       Reads the model data through the engine's network reader and runs the duration rows and the
//       acoustic rows through the two networks in blocks of 32 rows (state carried across blocks, as
//       the voice does); writes PREFIX.dur.npy (6 per row) and PREFIX.aco.npy (one frame per row).
// Input it cannot take is one line on standard error, status 1, and no file.
#include "features/npy_file.h"
#include "network_export.h"
#include "wrapper/real_stages.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 32;

int fail(const std::string& what) {
    std::fprintf(stderr, "ttsengine-netexport: %s\n", what.c_str());
    return 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: ttsengine-netexport --lang L --duration DIR --acoustic DIR -o OUT.acoustic [--name NAME] "
                 "[--description TEXT] [--model-data FILE]\n"
                 "       ttsengine-netexport --run MODEL_DATA --lang L --rows DUR.npy ACO.npy -o PREFIX\n");
    return 2;
}

bool readBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool readArray(const std::string& path, tts::features::NpyArray& a, std::string& error) {
    std::string bytes;
    if (!readBytes(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    if (!tts::features::parseNpy(bytes, a, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Runs `rows` rows of `width` floats through the network in blocks; `outDim` floats per row come back.
std::vector<float> runBlocks(tts::NeuralNetwork& net, const std::vector<float>& rows, size_t count, size_t width,
                             size_t outDim) {
    net.reset();
    std::vector<float> out;
    out.reserve(count * outDim);
    for (size_t at = 0; at < count; at += kBlock) {
        const size_t n = std::min(count - at, static_cast<size_t>(kBlock));
        const float* y = net.forward(rows.data() + at * width, static_cast<int>(n));
        out.insert(out.end(), y, y + n * outDim);
    }
    return out;
}

int runModel(const std::string& modelPath, char language, const std::string& durPath, const std::string& acoPath,
             const std::string& prefix) {
    std::string model, error;
    if (!readBytes(modelPath, model)) return fail("cannot read " + modelPath);
    tts::features::NpyArray dur, aco;
    if (!readArray(durPath, dur, error) || !readArray(acoPath, aco, error)) return fail(error);
    std::unique_ptr<tts::QuestionSet> set = tts::makeQuestionSet(language);
    if (!set || !set->compile()) return fail("the question set cannot be compiled");
    const size_t q = static_cast<size_t>(set->count());
    if (dur.cols != q || aco.cols != q + 11 || dur.rows == 0 || aco.rows == 0)
        return fail("rows of " + std::to_string(q) + " and " + std::to_string(q + 11) + " values are needed");
    tts::Cursor cursor(model);
    const int32_t records = cursor.i32();
    if (!cursor.ok() || records < 0 || static_cast<size_t>(records) > cursor.remaining() / 8)
        return fail(modelPath + ": a damaged model data header");
    cursor.bytes(static_cast<size_t>(records) * 8);
    tts::NeuralModelShape shape;
    shape.blockLength = kBlock;
    shape.durationInputDim = static_cast<int>(q);
    shape.acousticInputDim = static_cast<int>(q + 11);
    std::unique_ptr<tts::NeuralModels> nets = tts::readNeuralModels(tts::Cursor(cursor.here(), cursor.remaining()), shape);
    if (!nets) return fail(modelPath + ": the networks cannot be read");
    const size_t frameDim = static_cast<size_t>(nets->acousticOutputDim());
    const std::vector<float> d = runBlocks(nets->durationNet(), dur.values, dur.rows, q, 6);
    const std::vector<float> a = runBlocks(nets->acousticNet(), aco.values, aco.rows, q + 11, frameDim);
    if (!tts::tools::writeAllOrNone({{prefix + ".dur.npy", tts::features::npyBytes(d, dur.rows, 6)},
                                      {prefix + ".aco.npy", tts::features::npyBytes(a, aco.rows, frameDim)}},
                                     &error))
        return fail(error);
    return 0;
}

int run(int argc, char** argv) {
    std::string lang, durDir, acoDir, out, name = "trained", description = "trained neural voice", modelData, runPath;
    std::vector<std::string> rows;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--lang" && value) lang = argv[++i];
        else if (a == "--duration" && value) durDir = argv[++i];
        else if (a == "--acoustic" && value) acoDir = argv[++i];
        else if (a == "-o" && value) out = argv[++i];
        else if (a == "--name" && value) name = argv[++i];
        else if (a == "--description" && value) description = argv[++i];
        else if (a == "--model-data" && value) modelData = argv[++i];
        else if (a == "--run" && value) runPath = argv[++i];
        else if (a == "--rows" && i + 2 < argc) {
            rows = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else return usage();
    }
    if (lang.size() != 1 || std::string("cejk").find(lang[0]) == std::string::npos || out.empty()) return usage();
    if (!runPath.empty()) {
        if (rows.size() != 2) return usage();
        return runModel(runPath, lang[0], rows[0], rows[1], out);
    }
    if (durDir.empty() || acoDir.empty()) return usage();
    std::vector<char> duration, acoustic;
    std::string error;
    if (!tts::train::exportNetwork(durDir, duration, error) || !tts::train::exportNetwork(acoDir, acoustic, error))
        return fail(error);
    const std::vector<char> data = tts::train::neuralModelData(duration, acoustic);
    tts::tools::ContainerParts parts;
    parts.information = tts::tools::informationBlock(name, "trained-" + name, "1.0.0", description);
    parts.modelType = 0;
    parts.language = lang[0];
    parts.modelData.assign(data.begin(), data.end());
    const std::vector<char> container = tts::tools::writeContainer(parts);
    std::vector<std::pair<std::string, std::string>> files{{out, std::string(container.begin(), container.end())}};
    if (!modelData.empty()) files.emplace_back(modelData, parts.modelData);
    if (!tts::tools::writeAllOrNone(files, &error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
