// netwriter [-c] OUT DIR [DIR ...]
//
// Reads each network configuration directory (DIR/conf and its float32 weight files) and writes the
// networks back to back as network buffers to OUT: a voice's duration directory, then its acoustic
// directory, give the networks part of its neural model data. -c writes compressed weights (16-bit
// fully connected weights and biases, 8-bit LSTM gate weights).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "writers/byte_writer.h"
#include "writers/network_writer.h"

namespace {

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

// Thrown for a bad configuration or weight file. It does not derive from std::exception, so main
// needs a catch clause of its own for it.
struct Failure {
    std::string what;
};

// Needs at least n floats in the file and ignores what follows them. The bytes are copied
// unchanged, so the file must use the host's byte order.
std::vector<float> readFloats(const std::string& path, size_t n) {
    std::vector<char> bytes;
    if (!tts::tools::readFile(path, bytes)) throw Failure{"cannot open " + path};
    if (bytes.size() < n * 4) throw Failure{path + " holds fewer than " + std::to_string(n) + " values"};
    std::vector<float> v(n);
    std::memcpy(v.data(), bytes.data(), n * 4);
    return v;
}

// Only the space character separates tokens; a tab stays inside its token.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t s = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // After trailing spaces i equals s, so no empty token is added and a blank line gives an
        // empty list.
        if (i > s) t.push_back(line.substr(s, i - s));
    }
    return t;
}

int toInt(const std::string& s) {
    try {
        return std::stoi(s);
    } catch (const std::exception&) {
        throw Failure{"not a number: " + s};
    }
}

// The weight count covers the input joined with the hidden state, for four gates: in = 3 and h = 2
// need (3 + 2) * 4 * 2 = 40 weights and 8 biases.
LstmWeights lstmFiles(const std::string& prefix, int in, int h) {
    LstmWeights l;
    l.hidden = h;
    l.weights = readFloats(prefix + ".bin", static_cast<size_t>(in + h) * 4 * h);
    l.bias = readFloats(prefix + ".bias.bin", static_cast<size_t>(4) * h);
    return l;
}

// Adds one layer per conf line, in file order. The order matters because the writer's current
// input width decides how many weights the next layer's file must hold.
void writeDirectory(const std::string& dir, NetworkWriter& w) {
    std::ifstream conf(dir + "/conf");
    if (!conf) throw Failure{"cannot open " + dir + "/conf"};
    static const char* const kHeaders[] = {"NAME", "VERSION", "DESCRIPTION", "ID", "ALPHA", "VOLUME", "SPEED", "MULPITCH"};
    std::string line;
    while (std::getline(conf, line)) {
        const std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        bool header = false;
        for (const char* h : kHeaders) header = header || t[0] == h;
        // Skipped before the token count is checked, so a header line may stand without a value.
        if (header) continue;
        if (t.size() < 2) throw Failure{"short line: " + line};
        if (t[0] == "INPUT") {
            w.input(toInt(t[1]));
            continue;
        }
        // Every layer needs a type, an output width and a file stem, even RELU and ADDNOISE, which
        // read no file.
        if (t.size() < 3) throw Failure{"short line: " + line};
        // Taken before the layer is added, since it sizes that layer's weight file.
        const int in = w.currentInput(), out = toInt(t[1]);
        const std::string prefix = dir + "/" + t[2];
        const std::string& type = t[0];
        if (type == "FC" || type == "FCRELU" || type == "ZEROONERELU") {
            const int id = type == "FC" ? 0 : type == "FCRELU" ? 3 : 16;
            // With in = 4 and out = 3 this reads 12 weights and 3 biases.
            w.fc(id, out, readFloats(prefix + ".bin", static_cast<size_t>(in) * out),
                 readFloats(prefix + ".bias.bin", static_cast<size_t>(out)));
        } else if (type == "FCSIGMOID") {
            w.fcSigmoid(out, readFloats(prefix + ".bin", static_cast<size_t>(in) * out),
                        readFloats(prefix + ".bias.bin", static_cast<size_t>(out)));
        } else if (type == "ADDVECTOR" || type == "MULVECTOR") {
            // One value per input and no bias file; out does not affect the size read.
            w.vector(type == "ADDVECTOR" ? 4 : 5, readFloats(prefix + ".bin", static_cast<size_t>(in)), out);
        } else if (type == "RELU") {
            w.raw(7, out);
        } else if (type == "ADDNOISE") {
            w.addNoise(out);
        } else if (type == "LSTM") {
            w.lstm(lstmFiles(prefix, in, out));
        } else if (type == "ZONEOUTLSTM") {
            if (t.size() < 4) throw Failure{"no rate: " + line};
            w.zoneoutLstm(std::stof(t[3]), lstmFiles(prefix, in, out));
        } else if (type == "LSTMSVD") {
            // Reads only the bias file, four values per output; no weight file is opened here.
            w.lstmSvd(out, readFloats(prefix + ".bias.bin", static_cast<size_t>(4) * out));
        } else if (type == "MULTILSTM" || type == "ZONEOUTMULTILSTM") {
            const bool zoneout = type == "ZONEOUTMULTILSTM";
            // Size and file pairs start after the stem, or after the rate at index 3 for the
            // zoneout type.
            size_t i = zoneout ? 4 : 3;
            if (zoneout && t.size() < 4) throw Failure{"no rate: " + line};
            std::vector<int> dims;
            std::vector<std::string> names{prefix};
            // Each pair holds the hidden size of the sub-layer before it and the file of the next
            // one. "MULTILSTM 64 a 128 b" gives a 128 units and b, the last, the line's own 64.
            for (; i + 1 < t.size(); i += 2) {
                dims.push_back(toInt(t[i]));
                names.push_back(dir + "/" + t[i + 1]);
            }
            // A leftover token is a size without its file.
            if (i != t.size()) throw Failure{"odd pair list: " + line};
            dims.push_back(out);
            std::vector<LstmWeights> subs;
            int k_in = in;
            for (size_t k = 0; k < dims.size(); ++k) {
                subs.push_back(lstmFiles(names[k], k_in, dims[k]));
                // Each sub-layer feeds the next: in the example above, b takes 128 inputs and
                // needs (128 + 64) * 4 * 64 = 49152 weights.
                k_in = dims[k];
            }
            if (zoneout)
                w.zoneoutMultiLstm(std::stof(t[3]), subs);
            else
                w.multiLstm(subs);
        } else {
            throw Failure{"unknown layer type " + type};
        }
    }
}

}  // namespace

constexpr const char* kUsage =
    "usage: netwriter [-c] OUT DIR [DIR ...]\n"
    "  Writes the networks of the configuration directories back to back into OUT (-c: compressed).\n";

int main(int argc, char** argv) {
    // Help is looked for among all arguments first, so it wins over any usage error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    int a = 1;
    int8_t compressed = 0;
    if (a < argc && std::strcmp(argv[a], "-c") == 0) {
        compressed = 1;
        ++a;
    }
    // Only a leading -c is an option; any later argument starting with a dash is refused, even a
    // second -c.
    for (int i = a; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "netwriter: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc - a < 2) {
        std::fprintf(stderr, "netwriter: OUT and at least one DIR are required\n%s", kUsage);
        return 2;
    }
    const std::string outPath = argv[a++];
    tts::tools::ByteWriter all;
    try {
        for (; a < argc; ++a) {
            // A new writer per directory keeps one network's layers and input width out of the
            // next.
            NetworkWriter w(compressed);
            writeDirectory(argv[a], w);
            w.appendTo(all);
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "netwriter: %s\n", f.what.c_str());
        // Status 1 means a failed conversion or write, 2 wrong usage.
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "netwriter: %s\n", e.what());
        return 1;
    }
    // OUT is written only after every directory has converted, so an earlier failure leaves an
    // existing file untouched.
    if (!tts::tools::writeFile(outPath, all.data())) {
        std::fprintf(stderr, "netwriter: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
