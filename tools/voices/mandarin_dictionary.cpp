/*
 * Turns dictionary text into character and word entries, and gathers the optional trained texts
 * that lie beside the dictionary file. A read goes through readTextFile, which inflates the bytes
 * if they begin like a zstd frame, then through the line parser, and then through one lookup per
 * companion file. The parser resets the whole result, so the companion texts have to be loaded
 * after it. Failures come back as false with a reason in an error string that may be null.
 */
#include "mandarin_dictionary.h"

#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <memory>


#include "writers/byte_writer.h"

namespace tts::voices {

namespace {

// Keeps empty pieces, so a line's field count is exact: "a", tab, tab, "b" gives three pieces and
// an empty string gives one. The pieces are views into `s` and must not outlive its text.
std::vector<std::string_view> splitOn(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// One zstd frame, decompressed in steps (the frame need not record its size).
bool inflate(const std::vector<char>& in, std::string& out) {
    std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> ds(ZSTD_createDStream(), &ZSTD_freeDStream);
    if (!ds || ZSTD_isError(ZSTD_initDStream(ds.get()))) return false;
    std::vector<char> chunk(ZSTD_DStreamOutSize());
    ZSTD_inBuffer src{in.data(), in.size(), 0};
    // Starts above zero so that the loop runs even for empty input, which then fails the
    // no-progress test below.
    size_t left = 1;
    while (src.pos < src.size || left != 0) {
        ZSTD_outBuffer dst{chunk.data(), chunk.size(), 0};
        const size_t before = src.pos;
        left = ZSTD_decompressStream(ds.get(), &dst, &src);
        if (ZSTD_isError(left)) return false;
        out.append(chunk.data(), dst.pos);
        // Zero means that the frame is complete and flushed; bytes left over after it make the
        // whole read fail.
        if (left == 0) return src.pos == src.size;  // one frame, nothing after it
        // With neither input consumed nor output produced, another round would change nothing, so
        // the loop would never end on a frame that is cut short.
        if (dst.pos == 0 && src.pos == before) return false;  // truncated
    }
    return left == 0;
}

}  // namespace

bool parseMandarinDictionary(std::string_view text, MandarinDictionary& out, std::string* error) {
    // Clears the model and rule texts too, not just the entries.
    out = {};
    size_t lineNo = 0;
    for (std::string_view line : splitOn(text, '\n')) {
        ++lineNo;
        // A final newline yields one last empty line, which is skipped here; skipped lines still
        // count towards the reported number.
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string_view> f = splitOn(line, '\t');
        if (f.size() != 4 || (f[0] != "c" && f[0] != "w") || f[1].empty() || f[2].empty() || f[3].empty())
            return setError(error, "line " + std::to_string(lineNo) + ": not a dictionary entry");
        DictionaryEntry e;
        e.text = std::string(f[1]);
        e.tag = std::string(f[3]);
        // Doubled spaces between syllables give empty pieces, which are dropped.
        for (std::string_view s : splitOn(f[2], ' '))
            if (!s.empty()) e.syllables.emplace_back(s);
        (f[0] == "c" ? out.chars : out.words).push_back(std::move(e));
    }
    return true;
}

bool readTextFile(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    std::vector<char> bytes;
    if (!tts::tools::readFile(path, bytes)) return setError(error, "cannot read " + path);
    static const unsigned char kMagic[4] = {0x28, 0xb5, 0x2f, 0xfd};  // a zstd frame's first bytes
    // Compared as unsigned bytes, since 0xb5 would be negative in a signed char. Input shorter
    // than four bytes is taken as plain text.
    if (bytes.size() >= 4 && std::equal(kMagic, kMagic + 4, reinterpret_cast<const unsigned char*>(bytes.data()))) {
        if (!inflate(bytes, out)) return setError(error, path + ": damaged zstd frame");
        return true;
    }
    out.assign(bytes.data(), bytes.size());
    return true;
}

bool readMandarinDictionary(const std::string& path, MandarinDictionary& out, std::string* error) {
    std::string text;
    if (!readTextFile(path, text, error) || !parseMandarinDictionary(text, out, error)) return false;
    const size_t slash = path.find_last_of('/');
    // Keeps the slash: "data/x.zst" gives "data/", and a bare "x.zst" gives an empty prefix, so
    // the companions are looked up in the working directory.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A trained part that is not there leaves the seeded one.
    auto trained = [&](const char* name, std::string& into) {
        // A file that cannot be opened counts as success and leaves `into` empty; one that opens
        // must also read and inflate.
        return !std::ifstream(dir + name).good() || readTextFile(dir + name, into, error);
    };
    return trained(kTrainedSegmenterFile, out.segmenterModel) && trained(kTrainedPolyphoneFile, out.polyphoneModel) &&
           trained(kTrainedPhrasingFile, out.phrasingModel) && trained(kTrainedNumbersFile, out.numberModel) &&
           trained(kVoiceSymbolRulesFile, out.symbolRules) &&
           trained(kVoiceNormalizationRulesFile, out.normalizationRules);
}

}  // namespace tts::voices
