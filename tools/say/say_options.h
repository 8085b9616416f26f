// The command line of ttsengine-say.
#pragma once

#include <string>
#include <vector>

namespace tts::say {

extern const char* const kUsage;

struct Echo {
    float delay;
    float gain;
};

struct Options {
    std::string front;
    std::string acoustic;
    std::string language;
    std::string output = "out.wav";  // "-": standard output
    float speed = 1.0f;
    float volume = 2.0f;
    int pitch = 0;
    bool speedSet = false, volumeSet = false, pitchSet = false;
    std::vector<Echo> echoes;
    bool check = false;
    bool info = false;
    bool help = false;
    bool version = false;
    bool listVoices = false;
    bool verbose = false;  // the library's progress lines on (its own log level); off by default
    bool haveText = false;
    std::string text;  // the text arguments joined with blanks
};

// Parses argv[1..argc); returns an error message (a usage error), empty on success.
std::string parseOptions(int argc, char** argv, Options& o);

}  // namespace tts::say
