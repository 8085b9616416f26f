/*
 * Writes a loaded voice as one file: a text header followed by a data block of question and tree
 * text, windows and raw distribution tables. exportReferenceVoice builds the data block first,
 * noting the byte range of each section, and then the header, which quotes those ranges. For each
 * model, questions must run before treeText, because it fills the name map from which the tree
 * nodes are labelled. Nothing is written to disk until both parts are complete in memory.
 */
#include "htsvoice_export.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tts::htsvoice {

namespace {

using tts::hts::_HTS_Model;
using tts::hts::_HTS_Node;
using tts::hts::_HTS_Question;
using tts::hts::_HTS_Tree;

// Copies the values as they lie in memory, so the file takes the machine's byte order; a float
// must be 4 bytes.
void putFloats(std::string& out, const float* v, size_t n) { out.append(reinterpret_cast<const char*>(v), n * 4); }
void putInt(std::string& out, int v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A negative state takes the first tree whatever it serves. The position is the tree's place in
// the list, which also indexes npdf and pdf; it is not set when nullptr is returned.
const _HTS_Tree* treeOfState(const _HTS_Model& m, int state, int* position) {
    int i = 0;
    for (const _HTS_Tree* t = m.tree; t; t = t->next, ++i)
        if (state < 0 || t->state == state) {
            *position = i;
            return t;
        }
    return nullptr;
}

// Names follow the list order of this model alone, so Q0 of one model is not Q0 of another and
// each model needs its own map.
std::string questions(const _HTS_Model& m, std::map<const _HTS_Question*, std::string>& names) {
    std::string out;
    int k = 0;
    for (const _HTS_Question* q = m.question; q; q = q->next, ++k) {
        const std::string name = "Q" + std::to_string(k);
        names[q] = name;
        out += "QS \"" + name + "\" {";
        bool first = true;
        for (const tts::hts::_HTS_Pattern* p = q->head; p; p = p->next) {
            out += std::string(first ? " " : ",") + "\"" + p->string + "\"";
            first = false;
        }
        // It also keeps the braces from being empty, which the reader in htsvoice_file.cpp
        // refuses.
        if (first) out += " \"\x01\"";  // a question without patterns: nothing matches
        out += " }\n";
    }
    return out + "\n";
}

// Inner nodes are numbered 0, -1, -2 as they enter the queue, so line i of the body describes node
// -i, the order the reader in htsvoice_file.cpp demands. A root whose children are both inner
// nodes gives 0 "Q5" -1 -2.
std::string treeText(const _HTS_Tree* t, int state, std::map<const _HTS_Question*, std::string>& names) {
    std::string out = "{*}[" + std::to_string(state) + "]\n";
    if (!t->root->quest) return out + "   \"leaf_" + std::to_string(t->root->pdf) + "\"\n\n";
    out += "{\n";
    // Breadth-first, so that every inner node is named before it is described.
    std::vector<const _HTS_Node*> queue{t->root};
    int next = 0;
    std::map<const _HTS_Node*, int> index{{t->root, 0}};
    auto child = [&](const _HTS_Node* c) {
        if (c->quest) {
            index[c] = --next;
            queue.push_back(c);
            return std::to_string(index[c]);
        }
        return "\"leaf_" + std::to_string(c->pdf) + "\"";
    };
    for (size_t i = 0; i < queue.size(); ++i) {
        const _HTS_Node* n = queue[i];
        // Two statements, not one expression, fix the order: the "no" child is numbered and queued
        // before the "yes" child.
        const std::string no = child(n->no);
        const std::string yes = child(n->yes);
        out += "   " + std::to_string(index[n]) + " \"" + names[n->quest] + "\" " + no + " " + yes + "\n";
    }
    return out + "}\n\n";
}

}  // namespace

bool exportReferenceVoice(const tts::hts::_HTS_ModelSet& ms, const tts::hts::HTS_Global& g, const std::string& path,
                          const ExportOptions& options) {
    const int S = ms.nstate;
    const int order = ms.stream[0].vector_length / 3 - 1;
    std::string data;
    std::map<std::string, std::pair<size_t, size_t>> pos;
    // Ranges are inclusive and count from the first byte after [DATA], so they do not depend on
    // the header's length. A first section of 1000 bytes gets 0-999; bytes must not be empty, as
    // such a range cannot express that.
    auto section = [&](const std::string& key, const std::string& bytes) {
        pos[key] = {data.size(), data.size() + bytes.size() - 1};
        data += bytes;
    };

    // Duration: one tree, rows of S means and S variances.
    {
        const _HTS_Model& m = ms.duration.model[0];
        int at = 0;
        const _HTS_Tree* t = treeOfState(m, -1, &at);
        if (!t) return false;
        std::string pdf;
        putInt(pdf, m.npdf[at]);
        for (int r = 0; r < m.npdf[at]; ++r) putFloats(pdf, m.pdf[at][r], 2 * static_cast<size_t>(S));
        section("DURATION_PDF", pdf);
        std::map<const _HTS_Question*, std::string> names;
        std::string text = questions(m, names);
        text += treeText(t, 2, names);
        section("DURATION_TREE", text);
    }
    const char* types[2] = {"MCP", "LF0"};
    for (int s = 0; s < 2; ++s) {
        const auto& st = ms.stream[s];
        const _HTS_Model& m = st.model[0];
        section(std::string("WIN1_") + types[s], "1 1.0\n");
        section(std::string("WIN2_") + types[s], "3 -0.5 0.0 0.5\n");
        section(std::string("WIN3_") + types[s], "3 1.0 -2.0 1.0\n");
        std::string pdf, trees;
        std::map<const _HTS_Question*, std::string> names;
        trees = questions(m, names);
        std::vector<int> positions;
        // Emitting states run from 2 to S + 1, for S = 5 from 2 to 6. The positions are kept
        // because the tables must follow in the same order as the trees just written.
        for (int state = 2; state <= S + 1; ++state) {
            int at = 0;
            const _HTS_Tree* t = treeOfState(m, state, &at);
            if (!t) return false;
            positions.push_back(at);
            trees += treeText(t, state, names);
        }
        // All the counts come before the first row. A row is means then variances, with one more
        // float for the MSD stream: 7 for log F0 with its three windows.
        for (int at : positions) putInt(pdf, m.npdf[at]);
        const size_t len = 2 * static_cast<size_t>(st.vector_length) + (s == 1 ? 1 : 0);
        for (int at : positions)
            for (int r = 0; r < m.npdf[at]; ++r) putFloats(pdf, m.pdf[at][r], len);
        section(std::string("PDF_") + types[s], pdf);
        section(std::string("TREE_") + types[s], trees);
    }
    auto range = [&](const std::string& k) {
        return std::to_string(pos[k].first) + "-" + std::to_string(pos[k].second);
    };
    std::string head;
    head += "[GLOBAL]\nHTS_VOICE_VERSION:1.0\n";
    head += "SAMPLING_FREQUENCY:" + std::to_string(g.sampling_rate) + "\n";
    head += "FRAME_PERIOD:" + std::to_string(g.fperiod) + "\n";
    head += "NUM_STATES:" + std::to_string(S) + "\nNUM_STREAMS:2\nSTREAM_TYPE:MCP,LF0\n";
    head += "FULLCONTEXT_FORMAT:" + options.fullcontextFormat + "\nFULLCONTEXT_VERSION:" + options.fullcontextVersion +
            "\nGV_OFF_CONTEXT:\nCOMMENT:\n";
    head += "[STREAM]\nVECTOR_LENGTH[MCP]:" + std::to_string(order + 1) + "\nVECTOR_LENGTH[LF0]:1\n";
    head += "IS_MSD[MCP]:0\nIS_MSD[LF0]:1\nNUM_WINDOWS[MCP]:3\nNUM_WINDOWS[LF0]:3\n";
    std::string option = options.spectrumOption;
    // With alpha 0, stage 1 and log gain this gives ALPHA=0,GAMMA=1,LN_GAIN=1.
    if (option.empty()) {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, "%g", static_cast<double>(g.alpha));
        option = std::string("ALPHA=") + alpha;
        if (g.stage > 0)
            option += ",GAMMA=" + std::to_string(g.stage) + ",LN_GAIN=" + (g.use_log_gain ? "1" : "0");
    }
    head += "USE_GV[MCP]:0\nUSE_GV[LF0]:0\nOPTION[MCP]:" + option + "\nOPTION[LF0]:\n";
    head += "[POSITION]\nDURATION_PDF:" + range("DURATION_PDF") + "\nDURATION_TREE:" + range("DURATION_TREE") + "\n";
    for (const char* t : types) {
        const std::string T(t);
        head += "STREAM_WIN[" + T + "]:" + range("WIN1_" + T) + "," + range("WIN2_" + T) + "," + range("WIN3_" + T) + "\n";
        head += "STREAM_PDF[" + T + "]:" + range("PDF_" + T) + "\n";
        head += "STREAM_TREE[" + T + "]:" + range("TREE_" + T) + "\n";
    }
    head += "[DATA]\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                    std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace tts::htsvoice
