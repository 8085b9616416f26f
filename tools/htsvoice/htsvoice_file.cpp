/*
 * Reads a single-file voice into a VoiceFile and checks its structure on the way. Parser::run
 * takes the text header first, because it holds both the sizes and the byte ranges through which
 * everything after [DATA] is found. The duration model and then each stream are read by the same
 * model method, which parses the trees before the distributions, as the number of trees tells how
 * many tables follow. The first failure stops the work with a message in error, and the output may
 * then be partly filled.
 */
#include "htsvoice_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "common/cursor.h"

namespace tts::htsvoice {

// Returns the first match, or nullptr. The pointer goes into streams and holds only while that
// vector is unchanged.
const Stream* VoiceFile::find(const std::string& name) const {
    for (const Stream& s : streams)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

struct Range {
    size_t first = 0, last = 0;  // inclusive
};

// The whole string must be a number, so "12a" and "" are refused. The lower limit leaves out
// -2147483648, which lets trees negate a child number without overflow.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

// Empty pieces are kept: "a,,b" gives three, and an empty string gives one empty piece, not none.
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Splits at the first dash, so a negative start leaves an empty first half and is refused. A range
// covers at least one byte, as 5-5 does.
bool parseRange(const std::string& s, Range& r) {
    const size_t dash = s.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos || !toInt(s.substr(0, dash), a) || !toInt(s.substr(dash + 1), b) || a < 0 || b < a)
        return false;
    r.first = static_cast<size_t>(a);
    r.last = static_cast<size_t>(b);
    return true;
}

// Holds references to the bytes, the result and the message, so all three must outlive it.
class Parser {
public:
    Parser(const std::string& bytes, VoiceFile& out, std::string& error) : bytes_(bytes), out_(out), error_(error) {}

    bool run() {
        if (!header()) return false;
        if (!number("GLOBAL", "SAMPLING_FREQUENCY", out_.samplingFrequency) ||
            !number("GLOBAL", "FRAME_PERIOD", out_.framePeriod) || !number("GLOBAL", "NUM_STATES", out_.numStates))
            return false;
        if (get("GLOBAL", "HTS_VOICE_VERSION") != "1.0") return fail("unsupported voice version");
        out_.fullcontextFormat = get("GLOBAL", "FULLCONTEXT_FORMAT");
        out_.fullcontextVersion = get("GLOBAL", "FULLCONTEXT_VERSION");
        out_.global = sections_["GLOBAL"];
        if (out_.numStates < 1 || out_.numStates > 64) return fail("bad NUM_STATES");
        if (!model(out_.duration, "DURATION_TREE", "DURATION_PDF", out_.numStates, false)) return false;
        // A missing STREAM_TYPE yields one stream with an empty name, which then fails for want of
        // its VECTOR_LENGTH.
        for (const std::string& name : splitOn(get("GLOBAL", "STREAM_TYPE"), ',')) {
            Stream s;
            s.name = name;
            if (!number("STREAM", "VECTOR_LENGTH[" + name + "]", s.vectorLength) ||
                !number("STREAM", "NUM_WINDOWS[" + name + "]", s.numWindows))
                return false;
            s.msd = get("STREAM", "IS_MSD[" + name + "]") == "1";
            s.useGv = get("STREAM", "USE_GV[" + name + "]") == "1";
            s.option = get("STREAM", "OPTION[" + name + "]");
            if (s.vectorLength < 1 || s.numWindows < 1 || s.numWindows > 8) return fail("bad stream sizes of " + name);
            if (!windows(s, "STREAM_WIN[" + name + "]")) return false;
            // Means per row over all windows: 35 coefficients with 3 windows make 105, and model
            // doubles that for the variances.
            const int rowMeans = s.vectorLength * s.numWindows;
            if (!model(s.model, "STREAM_TREE[" + name + "]", "STREAM_PDF[" + name + "]", rowMeans, s.msd)) return false;
            out_.streams.push_back(std::move(s));
        }
        return true;
    }

private:
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    std::string get(const std::string& section, const std::string& key) {
        const auto s = sections_.find(section);
        if (s == sections_.end()) return {};
        const auto k = s->second.find(key);
        return k == s->second.end() ? std::string() : k->second;
    }

    bool number(const std::string& section, const std::string& key, int& out) {
        if (!toInt(get(section, key), out)) return fail("missing or bad " + key);
        return true;
    }

    // Stops at [DATA], since what follows may be binary, and sets data_ to the byte after that
    // line, the origin of all positions. Keys end at the first colon, so values may contain more
    // of them; a repeated key keeps its last value. Lines without a colon or before the first
    // section are skipped.
    bool header() {
        size_t pos = 0;
        std::string section;
        while (pos < bytes_.size()) {
            size_t eol = bytes_.find('\n', pos);
            if (eol == std::string::npos) return fail("no [DATA] section");
            std::string line = bytes_.substr(pos, eol - pos);
            pos = eol + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "[DATA]") {
                data_ = pos;
                return true;
            }
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos || section.empty()) continue;
            sections_[section][line.substr(0, colon)] = line.substr(colon + 1);
        }
        return fail("no [DATA] section");
    }

    bool slice(const std::string& key, std::string& out) {
        Range r;
        if (!parseRange(get("POSITION", key), r)) return fail("missing or bad position " + key);
        if (data_ + r.last >= bytes_.size()) return fail("position past the end: " + key);
        // Both ends belong to the range, hence the + 1: 0-999 is 1000 bytes.
        out = bytes_.substr(data_ + r.first, r.last - r.first + 1);
        return true;
    }

    bool windows(Stream& s, const std::string& key) {
        const std::vector<std::string> ranges = splitOn(get("POSITION", key), ',');
        if (static_cast<int>(ranges.size()) != s.numWindows) return fail("window count of " + s.name);
        for (const std::string& rs : ranges) {
            Range r;
            if (!parseRange(rs, r) || data_ + r.last >= bytes_.size()) return fail("bad window position of " + s.name);
            std::istringstream in(bytes_.substr(data_ + r.first, r.last - r.first + 1));
            int n = 0;
            // The length must be odd so that the window has a middle coefficient for the current
            // frame. A window is text, such as 3 -0.5 0.0 0.5.
            if (!(in >> n) || n < 1 || n > 64 || n % 2 == 0) return fail("bad window of " + s.name);
            std::vector<float> w(static_cast<size_t>(n));
            for (float& v : w)
                if (!(in >> v)) return fail("short window of " + s.name);
            s.windows.push_back(std::move(w));
        }
        return true;
    }

    // The block holds one count per tree, then the rows of each tree in turn. A row is rowMeans
    // means, as many variances and, for an MSD stream, one more float. The trees must be parsed
    // first, and their leaf numbers can be checked only once the counts are known.
    bool model(Model& m, const std::string& treeKey, const std::string& pdfKey, int rowMeans, bool msd) {
        std::string text, pdf;
        if (!slice(treeKey, text) || !trees(text, m)) return false;
        if (!slice(pdfKey, pdf)) return false;
        Cursor c(pdf.data(), pdf.size());
        std::vector<int> counts;
        for (size_t t = 0; t < m.trees.size(); ++t) counts.push_back(c.i32());
        const size_t rowLength = static_cast<size_t>(rowMeans) * 2 + (msd ? 1 : 0);
        for (int n : counts) {
            // Tested before the rows are allocated, so that a wrong count cannot ask for more
            // memory than the block justifies. Rows of 7 floats take 28 bytes, so with 280 bytes
            // left at most 10 are accepted.
            if (!c.ok() || n < 1 || static_cast<size_t>(n) > c.remaining() / (4 * rowLength))
                return fail("bad distribution count in " + pdfKey);
            std::vector<std::vector<float>> rows(static_cast<size_t>(n), std::vector<float>(rowLength));
            for (auto& row : rows) c.readArray(row.data(), row.size());
            m.pdfs.push_back(std::move(rows));
        }
        // The tables must use up the block exactly; bytes left over mean that the row length does
        // not fit the file.
        if (!c.ok() || !c.atEnd()) return fail("distribution block size of " + pdfKey);
        for (size_t t = 0; t < m.trees.size(); ++t) {
            const int npdf = static_cast<int>(m.pdfs[t].size());
            const Tree& tree = m.trees[t];
            if (tree.leafOnly > npdf) return fail("leaf past the distributions in " + treeKey);
            for (const TreeNode& n : tree.nodes)
                if ((n.noLeaf && (n.no < 1 || n.no > npdf)) || (n.yesLeaf && (n.yes < 1 || n.yes > npdf)))
                    return fail("leaf past the distributions in " + treeKey);
        }
        return true;
    }

    // Leaf names end in _<number>, e.g. "mcp_s2_17"; inner children are negative node indexes.
    static bool child(const std::string& tok, int& value, bool& leaf) {
        if (tok.size() >= 2 && tok.front() == '"' && tok.back() == '"') {
            const size_t us = tok.rfind('_');
            int v = 0;
            // The length leaves out the underscore and the closing quote: in "leaf_4", quotes
            // included, the size is 8 and the underscore at 5, which leaves 1 digit. Leaves count
            // from 1.
            if (us == std::string::npos || !toInt(tok.substr(us + 1, tok.size() - us - 2), v) || v < 1) return false;
            value = v;
            leaf = true;
            return true;
        }
        leaf = false;
        // The root is node 0 and is nobody's child, so an inner child must be below 0.
        return toInt(tok, value) && value < 0;
    }

    // Reads line by line with two pieces of state: open is the tree being filled, and inBody tells
    // whether its brace has been seen. A quoted name before any brace is a tree of one leaf and
    // closes it at once. Blank lines are skipped, and a line that fits no case is an error.
    bool trees(const std::string& text, Model& m) {
        std::istringstream in(text);
        std::string line;
        Tree* open = nullptr;
        bool inBody = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream ls(line);
            std::string first;
            if (!(ls >> first)) continue;
            if (first == "QS") {
                Question q;
                ls >> q.name;
                const size_t lb = line.find('{'), rb = line.rfind('}');
                if (q.name.empty() || lb == std::string::npos || rb == std::string::npos || rb < lb)
                    return fail("bad question line: " + line);
                for (const std::string& p : splitOn(line.substr(lb + 1, rb - lb - 1), ',')) {
                    const size_t a = p.find('"'), b = p.rfind('"');
                    if (a == std::string::npos || b <= a) return fail("bad pattern in: " + q.name);
                    q.patterns.push_back(p.substr(a + 1, b - a - 1));
                }
                m.questions.push_back(std::move(q));
            } else if (first.rfind("{*}[", 0) == 0) {
                Tree t;
                const size_t lb = first.find('['), rb = first.find(']');
                if (rb == std::string::npos || !toInt(first.substr(lb + 1, rb - lb - 1), t.state))
                    return fail("bad tree header: " + line);
                m.trees.push_back(std::move(t));
                // Adding a tree may move the earlier ones, so open is set anew after each
                // push_back.
                open = &m.trees.back();
                inBody = false;
            } else if (open && first == "{") {
                inBody = true;
            } else if (open && first == "}") {
                open = nullptr;
                inBody = false;
            } else if (open && !inBody && first.front() == '"') {
                int v = 0;
                bool leaf = false;
                if (!child(first, v, leaf) || !leaf) return fail("bad single-leaf tree: " + line);
                open->leafOnly = v;
                open = nullptr;
            } else if (open && inBody) {
                TreeNode n;
                std::string no, yes;
                // Nodes must come numbered 0, -1, -2 and so on, so that node -k is nodes[k]. The
                // sign test in child and this order let later code use child numbers as positions
                // without a lookup.
                if (!toInt(first, n.index) || !(ls >> n.question >> no >> yes) || !child(no, n.no, n.noLeaf) ||
                    !child(yes, n.yes, n.yesLeaf) || n.index != -static_cast<int>(open->nodes.size()))
                    return fail("bad tree node: " + line);
                open->nodes.push_back(std::move(n));
            } else {
                return fail("unexpected tree line: " + line);
            }
        }
        if (m.trees.empty()) return fail("no trees");
        // Done after the last line because a node may name a child described further down. With 3
        // nodes, -1 and -2 are valid children and -3 is not.
        for (const Tree& t : m.trees) {
            const int count = static_cast<int>(t.nodes.size());
            if (count == 0 && t.leafOnly == 0) return fail("empty tree");
            for (const TreeNode& n : t.nodes)
                if ((!n.noLeaf && -n.no >= count) || (!n.yesLeaf && -n.yes >= count)) return fail("child past the tree");
        }
        return true;
    }

    const std::string& bytes_;
    VoiceFile& out_;
    std::string& error_;
    std::map<std::string, std::map<std::string, std::string>> sections_;
    size_t data_ = 0;
};

}  // namespace

// Clears out first, so nothing of an earlier voice remains, even on failure.
bool readVoiceFile(const std::string& bytes, VoiceFile& out, std::string& error) {
    out = VoiceFile{};
    return Parser(bytes, out, error).run();
}

bool readVoiceFile(const char* path, VoiceFile& out, std::string& error) {
    // Binary mode keeps the byte positions true. The pointer closes the file on every return and
    // does not call fclose when the open failed.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    if (!f) {
        error = std::string("cannot open ") + path;
        return false;
    }
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    return readVoiceFile(bytes, out, error);
}

}  // namespace tts::htsvoice
