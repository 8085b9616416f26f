/*
 * Builds a network from a text configuration and its weight files. initNet reads conf line by
 * line, taking tokens from left to right through a shared position, and tracks the current row
 * width in in. makeLayer picks the layer class and consumes any extra tokens; the layer then joins
 * the chain and loads its files. Parse errors travel as exceptions to a single handler, which
 * empties the chain, so a failed load leaves nothing half built.
 */
#include "inference/net_config.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "inference/cpu-layers/ElementwiseLayers.h"
#include "inference/cpu-layers/FullyConnectedLayer.h"
#include "inference/cpu-layers/LstmLayer.h"
#include "inference/cpu-layers/LstmSVDLayer.h"
#include "inference/cpu-layers/MultiLstmLayer.h"
#include "inference/inference_net.h"
#include "inference/net_builder.h"
#include "inference/net_limits.h"

// Called repeatedly on "FC 512 out" from position 0, it returns FC, 512 and out, leaving pos at 2,
// 6 and 10. At the end of the line it returns an empty string. A NUL ends a token but is not
// skipped, so further calls there stay empty.
std::string getStringToken(const std::string& line, int& pos) {
    const int n = static_cast<int>(line.size());
    if (pos < 0) pos = 0;
    while (pos < n && line[pos] == ' ') ++pos;
    const int start = pos;
    while (pos < n && line[pos] != ' ' && line[pos] != '\0') ++pos;
    return line.substr(start, pos - start);
}

// An empty token throws, which is how a missing number is noticed. std::stoi accepts a numeric
// prefix, so 12ab gives 12.
int getIntToken(const std::string& line, int& pos) { return std::stoi(getStringToken(line, pos)); }

float getFloatToken(const std::string& line, int& pos) { return std::stof(getStringToken(line, pos)); }

int64_t get_file_size(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

namespace {

bool isHeader(const std::string& t) {
    static const char* const kHeaders[] = {"NAME", "VERSION", "DESCRIPTION", "ID", "ALPHA", "VOLUME", "SPEED", "MULPITCH"};
    for (const char* h : kHeaders)
        if (t == h) return true;
    return false;
}

// Takes ownership before testing ok(), so a layer that failed to set up is freed and null is
// returned.
template <class L>
std::unique_ptr<Layer> made(L* l) {
    std::unique_ptr<Layer> p(l);
    if (!l->ok()) p.reset();
    return p;
}

// Builds the layer of one line; null for an unknown type (after the message) or a layer that cannot
// be made.
std::unique_ptr<Layer> makeLayer(const std::string& type, const std::string& line, int& pos, int in, int outdim,
                                 int batch, int length, const std::string& dir, const std::string& prefix) {
    if (type == "ZONEOUTMULTILSTM" || type == "MULTILSTM") {
        const bool zoneout = type == "ZONEOUTMULTILSTM";
        // The rate stands between the layer's name and the list of sub-layers, so it has to be
        // read before the loop.
        const float rate = zoneout ? getFloatToken(line, pos) : 0.0f;
        std::vector<int> dims;
        std::vector<std::string> names{prefix};
        // Reads pairs of width and name up to the exact end of the line, so a trailing blank
        // starts another pair and its empty number throws. "MULTILSTM 64 a 128 b 256 c" gives the
        // widths 128, 256, 64 and the names a, b, c, each under dir: the line's own name comes
        // first, its own width last.
        while (pos != static_cast<int>(line.size())) {
            dims.push_back(getIntToken(line, pos));
            names.push_back(dir + "/" + getStringToken(line, pos));
        }
        dims.push_back(outdim);
        std::unique_ptr<LstmStackLayer> l;
        if (zoneout)
            l = std::make_unique<ZoneoutMultiLstmLayer>(in, outdim, batch, length, rate);
        else
            l = std::make_unique<MultiLstmLayer>(in, outdim, batch, length);
        if (!l->loadFiles(dims, names)) return nullptr;
        return l;
    }
    if (type == "ZONEOUTLSTM") {
        const float rate = getFloatToken(line, pos);
        return made(new ZoneoutLstmLayer(in, outdim, batch, length, rate));
    }
    if (type == "FCRELU") return made(new FullyConnectedLayerRelu(in, outdim));
    if (type == "FC") return made(new FullyConnectedLayer(in, outdim));
    if (type == "ADDNOISE") {
        if (outdim < in) return nullptr;
        return made(new AddNoiseLayer(in, outdim, batch, length));
    }
    if (type == "LSTM") return made(new LstmLayer(in, outdim, batch, length));
    if (type == "LSTMSVD") return made(new LstmSVDLayer(in, outdim, batch, length));
    if (type == "ADDVECTOR") return made(new AddLayer(in));
    if (type == "MULVECTOR") return made(new MulLayer(in));
    if (type == "FCSIGMOID") return made(new FullyConnectedLayerSigmoid(in, outdim));
    if (type == "RELU") return std::make_unique<ReluLayer>(in);
    if (type == "ZEROONERELU") return made(new ZeroOneReluLayer(in, outdim));
    std::printf("error layer name %s\n", type.c_str());
    return nullptr;
}

}  // namespace

bool InferenceNet::initNet(int, int batchRows, int len, const char* dir) {
    using tts::inference::kMaxDim;
    NetBuilder b(*this);
    // A null dir has to be caught here, because building a std::string from it is undefined.
    if (!b.begin(batchRows, len) || !dir) {
        b.abandon();
        return false;
    }
    const std::string d(dir);
    const std::string confPath = d + "/conf";
    std::ifstream conf(confPath, std::ios::binary);
    if (!conf) {
        std::printf("error can't open conf file, input dir %s\n", confPath.c_str());
        b.abandon();
        return false;
    }
    // Stays 0 until an INPUT line is read, so a layer line placed before it fails the range test
    // below.
    int in = 0;
    std::string line;
    try {
        while (std::getline(conf, line)) {
            int pos = 0;
            const std::string first = getStringToken(line, pos);
            if (first.empty() || isHeader(first)) continue;
            if (first == "INPUT") {
                in = getIntToken(line, pos);
                if (in < 1 || in > kMaxDim) throw std::out_of_range("INPUT");
                continue;
            }
            // The order of these reads is the order of the tokens in the line; makeLayer carries
            // on from the pos they leave.
            const int outdim = getIntToken(line, pos);
            const std::string prefix = d + "/" + getStringToken(line, pos);
            if (in < 1 || outdim < 1 || outdim > kMaxDim || !b.fitsInput(in)) throw std::out_of_range("dimension");
            std::unique_ptr<Layer> layer = makeLayer(first, line, pos, in, outdim, batch, length, d, prefix);
            // A RELU line declaring 256 after a width of 512 fails here if the layer keeps its
            // input width, since its rows would overrun the tensor. Until release the unique_ptr
            // frees the layer on return or exception.
            if (!layer || layer->outDim > outdim || !b.addOutput(outdim)) {
                b.abandon();
                return false;
            }
            // From here the chain owns the layer, so abandon also frees it when its files do not
            // load.
            Layer* l = layer.release();
            b.addLayer(l);
            if (!l->FromFile(prefix.c_str())) {
                b.abandon();
                return false;
            }
            in = outdim;
        }
    } catch (const std::exception&) {
        // Reached by bad numbers, by the range errors thrown above and by failed allocations
        // alike.
        b.abandon();
        return false;
    }
    return true;
}
