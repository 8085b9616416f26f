/*
 * Moves whole byte buffers to and from disk through C stdio, and replaces groups of files by way
 * of temporary names. writeAllOrNone has writeFile produce every temporary before the first
 * rename, so a write that fails leaves all destinations as they were.
 */
#include "byte_writer.h"

#include <cstdio>
#include <memory>

namespace tts::tools {

bool writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    // An empty vector skips fwrite, as its data() may be null; the file is still created, with
    // length 0.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
    // Flushed here because the deleter drops fclose's result, and buffered bytes can still fail to
    // be written.
    return std::fflush(f.get()) == 0;
}

bool readFile(const std::string& path, std::vector<char>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    bytes.clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    return std::ferror(f.get()) == 0;
}

bool writeAllOrNone(const std::vector<std::pair<std::string, std::string>>& files, std::string* error) {
    std::vector<std::string> written;
    auto fail = [&](const std::string& path) {
        for (const std::string& tmp : written) std::remove(tmp.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    };
    for (const auto& [path, bytes] : files) {
        const std::string tmp = path + ".tmp";
        if (!writeFile(tmp, std::vector<char>(bytes.begin(), bytes.end()))) {
            // This temporary is not in written yet, so fail would miss it.
            std::remove(tmp.c_str());
            return fail(path);
        }
        written.push_back(tmp);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (std::rename(written[i].c_str(), files[i].first.c_str()) != 0) {
            // The first i temporaries now bear their final names, so fail must remove only the
            // rest.
            written.erase(written.begin(), written.begin() + static_cast<long>(i));
            return fail(files[i].first);
        }
    }
    return true;
}

}  // namespace tts::tools
