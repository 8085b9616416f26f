// Readings against Debian's flite `t2p` (the phones of a text, one word after the other): the phone
// error is the edit distance over the reference's phone count, pauses and stress left out.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "reading_phones.h"

extern char** environ;

namespace english_reading_test {

// Our phones of one text, pauses left out.
using Phones = std::function<std::vector<std::string>(const std::string&)>;

inline const char* const kT2p = "/usr/bin/t2p";

// The reference phones of one text: t2p's words split at blanks, stress digits and pauses dropped.
inline bool referencePhones(const std::string& text, std::vector<std::string>& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string arg = text;
    char* argv[] = {const_cast<char*>(kT2p), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kT2p, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream words(all);
    out.clear();
    for (std::string p; words >> p;) {
        p.erase(std::remove_if(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }), p.end());
        if (p != "pau") out.push_back(p);
    }
    return true;
}

inline size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

struct Score {
    size_t errors = 0, phones = 0, sentences = 0;
    double percent() const { return phones ? 100.0 * static_cast<double>(errors) / static_cast<double>(phones) : 0.0; }
};

// Scores every non-empty line of the files; a sentence that differs is reported beside the score.
inline Score score(const std::vector<std::string>& files, const Phones& phones) {
    Score s;
    for (const std::string& file : files) {
        std::ifstream in(file);
        EXPECT_TRUE(in) << "cannot read " << file;
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            std::vector<std::string> ref;
            if (!referencePhones(line, ref)) {
                ADD_FAILURE() << "t2p failed on: " << line;
                continue;
            }
            const std::vector<std::string> ours = phones(line);
            const size_t e = editDistance(ours, ref);
            if (e > 0)
                std::printf("  %zu: %s\n    ours %s\n    t2p  %s\n", e, line.c_str(),
                            joined(ours).c_str(), joined(ref).c_str());
            s.errors += e;
            s.phones += ref.size();
            ++s.sentences;
        }
    }
    return s;
}

}  // namespace english_reading_test
