// First chunk and peak memory at any text length, through libttsengine.so as a host links it: for each
// built voice and each text size, a child process opens the voice from buffers (released once it is
// open), passes a text of that many bytes (a few sentences repeated) in one synthesis call, times the
// first chunk, keeps reading chunks for a bounded time after it, and the parent reports the child's
// peak RSS. RTF: the seconds spent reading the chunks after the first per second of their speech.
// Rows with a fixed size ("japanese-run": 30,000 あ without a mark) run once.
//
//   long_text_bench [--read-seconds S] [--voices DIR] [--only NAME] [SIZE_KB ...]
//   (default sizes: 1 100 1024; S: 2; DIR: the build's voices/; NAME: one row's name)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ttsengine.h"

namespace {

std::string voicesDir = TTS_VOICES_DIR;

struct VoiceText {
    const char* name;
    const char* voice;
    const char* sentence;
    size_t fixedBytes = 0;  // 0: each of the sizes asked for
};
const VoiceText kVoiceTexts[] = {
    {"mandarin", "mandarin", "我们一起去银行办事，长大以后想当校长。今天是2024年3月5日，气温二十度。"},
    {"english", "english", "The cat sat on the mat, and the dog ran away to the park at 5 pm. "},
    {"english-hmm", "english-hmm", "The cat sat on the mat, and the dog ran away to the park at 5 pm. "},
    {"japanese", "japanese",
     "今日は良い天気ですね。駅まで歩いて十分ほどかかります！明日の会議は午後3時に始まりますか？"
     "価格は1,000円で、ＡＢＣ社の製品です。"},
    {"korean", "korean",
     "오늘은 날씨가 좋습니다. 역까지 걸어서 십 분쯤 걸립니다! 내일 회의는 오후 세 시에 시작합니까? "
     "가격은 12,345원이고, ABC 회사의 제품입니다.\n"},
    {"japanese-run", "japanese", "あ", 30000 * 3},
};

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Result {
    double firstChunkMs = -1.0;
    double readSeconds = 0.0;   // after the first chunk
    double audioSeconds = 0.0;  // after the first chunk
};

// In the child: opens the voice and speaks; false when the voice does not open.
bool run(const VoiceText& v, size_t bytes, double readLimit, Result& r) {
    std::vector<char> front = fileBytes(voicesDir + "/" + v.voice + ".front");
    std::vector<char> acoustic = fileBytes(voicesDir + "/" + v.voice + ".acoustic");
    if (front.empty() || acoustic.empty()) return false;
    void* h = addNewModel(front.data(), static_cast<long>(front.size()), acoustic.data(), static_cast<long>(acoustic.size()));
    // The voice keeps what it needs: the host's copies of the files go, as a host's would.
    std::vector<char>().swap(front);
    std::vector<char>().swap(acoustic);
    if (h == nullptr) return false;
    std::string text;
    while (text.size() < bytes) text += v.sentence;
    std::vector<char> buf(3200);  // 0.1 s of 16 kHz samples
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int len = static_cast<int>(buf.size());
    synthesis(h, text.c_str(), buf.data(), len);
    const auto first = Clock::now();
    r.firstChunkMs = std::chrono::duration<double, std::milli>(first - start).count();
    long samples = 0;
    while (len > 0 && std::chrono::duration<double>(Clock::now() - first).count() < readLimit) {
        len = static_cast<int>(buf.size());
        synthesis(h, "", buf.data(), len);
        samples += len / 2;
    }
    r.readSeconds = std::chrono::duration<double>(Clock::now() - first).count();
    r.audioSeconds = static_cast<double>(samples) / 16000.0;
    finalize(h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    sg_log_level = -1;
    double readLimit = 2.0;
    std::vector<size_t> sizes;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--read-seconds") == 0 && i + 1 < argc) {
            readLimit = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--voices") == 0 && i + 1 < argc) {
            voicesDir = argv[++i];
        } else {
            sizes.push_back(static_cast<size_t>(std::atol(argv[i])) * 1024);
        }
    }
    if (sizes.empty()) sizes = {1024, 100 * 1024, 1024 * 1024};
    std::printf("%-12s %9s %14s %12s %10s %10s %8s\n", "voice", "text_KB", "first_chunk_ms", "peak_RSS_MB", "read_s",
                "audio_s", "RTF");
    for (const VoiceText& v : kVoiceTexts) {
        if (only && std::strcmp(only, v.name) != 0) continue;
        const std::vector<size_t> rowSizes = v.fixedBytes ? std::vector<size_t>{v.fixedBytes} : sizes;
        for (const size_t bytes : rowSizes) {
            int pipeFd[2];
            if (::pipe(pipeFd) != 0) return 1;
            const pid_t child = ::fork();
            if (child < 0) return 1;
            if (child == 0) {
                ::close(pipeFd[0]);
                Result r;
                const bool ok = run(v, bytes, readLimit, r);
                if (ok && ::write(pipeFd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(2);
                ::_exit(ok ? 0 : 1);
            }
            ::close(pipeFd[1]);
            Result r;
            const bool got = ::read(pipeFd[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
            ::close(pipeFd[0]);
            int status = 0;
            rusage usage{};
            ::wait4(child, &status, 0, &usage);
            if (!got) {
                std::printf("%-12s %9zu  (voice not built or failed)\n", v.name, bytes / 1024);
                continue;
            }
            std::printf("%-12s %9zu %14.1f %12.1f %10.2f %10.1f %8.4f\n", v.name, bytes / 1024, r.firstChunkMs,
                        static_cast<double>(usage.ru_maxrss) / 1024.0, r.readSeconds, r.audioSeconds,
                        r.audioSeconds > 0.0 ? r.readSeconds / r.audioSeconds : 0.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
