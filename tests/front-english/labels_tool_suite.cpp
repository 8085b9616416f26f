// ttsengine-labels --lang e (the English front end alone) as a user runs it: numbers read with their
// decimal points, SSML read by its text content.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs the tool with args after its own path and collects its standard output and exit code.
// status stays -1 when the pipe or the spawn fails or the tool ends by a signal, so a comparison
// with 0 fails then too.
ToolRun labels(const std::vector<std::string>& args) {
    ToolRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {TTS_LABELS};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv borrows the strings held in all, so all must not change before the spawn. The null
    // pointer after them marks the end of the list.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, TTS_LABELS, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // read reports the end of the output only when no write end is open. With the parent's copy
    // left open, the loop below would wait forever.
    close(fds[1]);
    char buf[4096];
    // The pipe is emptied before waitpid: a tool with more output than the pipe holds would block
    // in its write and never exit.
    for (ssize_t n; rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// The current phones of the printed labels, one blank between them.
std::string phones(const std::string& out) {
    std::string s;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        const size_t minus = line.find('-');
        // The phone stands between the first "-" and the next "+": "x^pau-p+ay" gives "p". A line
        // without both adds nothing.
        const size_t plus = minus == std::string::npos ? minus : line.find('+', minus);
        if (plus != std::string::npos) s += (s.empty() ? "" : " ") + line.substr(minus + 1, plus - minus - 1);
    }
    return s;
}

TEST(EnglishLabelsTool, ReadsNumbersAndSsmlContent) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"Pi is 3.14.", "pau p ay ih z th r iy p oy n t w ah n f ao r pau"},
        {"<speak>Hello world</speak>", "pau hh ax l ow w er l d pau"},
        {"<speak>Hello <sub alias=\"World Wide Web\">world</sub></speak>", "pau hh ax l ow w er l d pau"},
    };
    for (const auto& c : cases) {
        const ToolRun r = labels({"--lang", "e", c.text});
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(phones(r.out), c.want) << c.text;
    }
}

}  // namespace
