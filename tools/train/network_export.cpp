/*
 * Converts a folder holding a trained network into the bytes of the engine's network format. The
 * file layers.txt is read line by line; each layer's tensors are loaded, checked against the width
 * left by the layer before, and passed to one writer in file order. A network's bytes are handed
 * out only when the whole list has been accepted. Two such results are then joined into the model
 * data of a voice.
 */
#include "network_export.h"

#include "features/npy_file.h"
#include "writers/byte_writer.h"
#include "writers/network_writer.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tts::train {

namespace {

constexpr int kFc = 0;
constexpr int kFcRelu = 3;
constexpr int kAdd = 4;
constexpr int kMul = 5;

bool loadTensor(const std::string& folder, const std::string& name, features::NpyArray& out, std::string& error) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in) {
        error = "cannot read " + folder + "/" + name;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!features::parseNpy(bytes, out, error)) {
        error = folder + "/" + name + ": " + error;
        return false;
    }
    // A single NaN or infinity refuses the tensor, so such values do not reach the exported
    // network.
    for (const float v : out.values) {
        if (!std::isfinite(v)) {
            error = folder + "/" + name + ": a value that is not a finite number";
            return false;
        }
    }
    return true;
}

}  // namespace

bool exportNetwork(const std::string& folder, std::vector<char>& buffer, std::string& error) {
    std::ifstream list(folder + "/layers.txt");
    if (!list) {
        error = "cannot read " + folder + "/layers.txt";
        return false;
    }
    tools::NetworkWriter writer(1);
    // Number of values flowing into the next layer; 0 means that no input line has been seen yet.
    int width = 0;
    int layers = 0;
    std::string line;
    int lineNo = 0;
    while (std::getline(list, line)) {
        ++lineNo;
        std::istringstream fields(line);
        std::string kind, a, b, rest;
        // The fourth field exists only to detect surplus text. Blank lines are skipped but still
        // counted, so line numbers in messages match the file.
        fields >> kind >> a >> b >> rest;
        const std::string where = folder + "/layers.txt line " + std::to_string(lineNo) + ": ";
        if (kind.empty()) continue;
        if (!rest.empty()) {
            error = where + "too many fields";
            return false;
        }
        if (kind == "input") {
            // Checking for digits only and at most six of them comes before stoi, which would
            // throw on text or overflow. Refusing 0 keeps a width of 0 free to mean "no input
            // yet".
            if (width != 0 || a.empty() || !b.empty() || a.find_first_not_of("0123456789") != std::string::npos ||
                a.size() > 6 || std::stoi(a) < 1) {
                error = where + "\"input DIM\" once, first";
                return false;
            }
            width = std::stoi(a);
            writer.input(width);
            continue;
        }
        if (width == 0) {
            error = where + "a layer before the input";
            return false;
        }
        ++layers;
        features::NpyArray w, v;
        if (kind == "fc" || kind == "fcrelu" || kind == "lstm") {
            if (b.empty() || !loadTensor(folder, a, w, error) || !loadTensor(folder, b, v, error)) {
                // loadTensor has already set its own error, so the message about missing fields is
                // used only when the second name is absent.
                if (b.empty()) error = where + "a weight and a bias file";
                return false;
            }
            if (kind == "lstm") {
                const size_t h = v.cols / 4;
                // The four column groups give the hidden size. With 100 inputs and a [1][256]
                // bias, h is 64 and the weights must be [164][256], one row for each input and
                // each hidden value; the next layer then sees 64 values.
                if (v.rows != 1 || v.cols % 4 != 0 || h == 0 || w.cols != v.cols || w.rows != static_cast<size_t>(width) + h) {
                    error = where + "LSTM weights must be [in + h][4h] and its bias [1][4h]";
                    return false;
                }
                tools::LstmWeights l;
                l.hidden = static_cast<int>(h);
                l.weights = w.values;
                l.bias = v.values;
                writer.lstm(l);
                width = static_cast<int>(h);
            } else {
                // Rows are inputs and columns outputs: after a width of 100, weights of [100][64]
                // need a [1][64] bias and make the width 64.
                if (w.rows != static_cast<size_t>(width) || v.rows != 1 || v.cols != w.cols || w.cols == 0) {
                    error = where + "weights must be [" + std::to_string(width) + "][out] and the bias [1][out]";
                    return false;
                }
                writer.fc(kind == "fc" ? kFc : kFcRelu, static_cast<int>(w.cols), w.values, v.values);
                width = static_cast<int>(w.cols);
            }
        } else if (kind == "add" || kind == "mul") {
            if (!b.empty() || a.empty() || !loadTensor(folder, a, v, error)) {
                if (!b.empty() || a.empty()) error = where + "one vector file";
                return false;
            }
            // Works value by value, so the vector must match the current width, which stays as it
            // is.
            if (v.rows != 1 || v.cols != static_cast<size_t>(width)) {
                error = where + "the vector must be [1][" + std::to_string(width) + "]";
                return false;
            }
            writer.vector(kind == "add" ? kAdd : kMul, v.values);
        } else {
            error = where + "unknown layer \"" + kind + "\"";
            return false;
        }
    }
    // An input line without a layer after it is refused as well.
    if (width == 0 || layers == 0) {
        error = folder + "/layers.txt: no layers";
        return false;
    }
    // Assigned only on success; after an error the caller's buffer keeps its old content.
    buffer = writer.bytes();
    return true;
}

std::vector<char> neuralModelData(const std::vector<char>& duration, const std::vector<char>& acoustic) {
    tools::ByteWriter w;
    // A count of zero records, so the networks follow directly. The --run mode of
    // ttsengine-netexport reads this number and skips 8 bytes per record before it reads the
    // networks.
    w.i32(0);
    // The two networks are joined without a length or separator, so their order is part of the
    // format.
    w.bytes(duration.data(), duration.size());
    w.bytes(acoustic.data(), acoustic.size());
    return w.take();
}

}  // namespace tts::train
