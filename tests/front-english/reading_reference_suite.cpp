// Our English readings against Debian's flite `t2p` (the phones of a text, one word after the other):
// the phone error (edit distance over the reference's phone count, pauses and stress left out) on a
// set of number-heavy sentences, and beside it on the plain sentences of tools/measure.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "reading_phones.h"

extern char** environ;

namespace {

const char* const kT2p = "/usr/bin/t2p";

// The reference phones of one text: t2p's words split at blanks, stress digits and pauses dropped.
bool referencePhones(const std::string& text, std::vector<std::string>& out) {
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

size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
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
Score score(const std::vector<std::string>& files) {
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
            const std::vector<std::string> ours = english_reading_test::phones(line);
            const size_t e = editDistance(ours, ref);
            if (e > 0)
                std::printf("  %zu: %s\n    ours %s\n    t2p  %s\n", e, line.c_str(),
                            english_reading_test::joined(ours).c_str(), english_reading_test::joined(ref).c_str());
            s.errors += e;
            s.phones += ref.size();
            ++s.sentences;
        }
    }
    return s;
}

class ReadingReference : public testing::Test {
protected:
    void SetUp() override {
        if (access(kT2p, X_OK) != 0) GTEST_SKIP() << "Debian package flite (its t2p) is not installed";
        ASSERT_NE(InitEng(), nullptr);
    }
};

TEST_F(ReadingReference, NumberSentencesWithinThreePercentOfPhones) {
    const Score numbers = score({TTS_TEST_DATA_DIR "/front-english/data/number_sentences.txt"});
    const Score plain = score({TTS_TEST_DATA_DIR "/../tools/measure/english_sentences.txt",
                               TTS_TEST_DATA_DIR "/../tools/measure/english_sentences_more.txt"});
    std::printf("phone error against t2p: numbers %.2f%% (%zu of %zu phones, %zu sentences); plain text %.2f%% (%zu "
                "of %zu phones, %zu sentences)\n",
                numbers.percent(), numbers.errors, numbers.phones, numbers.sentences, plain.percent(), plain.errors,
                plain.phones, plain.sentences);
    ASSERT_GE(numbers.sentences, 60u);
    EXPECT_LE(numbers.percent(), 3.0);
}

}  // namespace
