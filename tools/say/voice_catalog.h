// The built-in voices of ttsengine-say: where they are looked for, and what each container says about
// itself (language, kind, trained or seeded).
#pragma once

#include <string>
#include <vector>

namespace tts::say {

// Directories that may hold the built-in voices, in the order they are searched: voices/ of the build
// directory seen from the program's place there (build/tools/say/../../voices), and share/ttsengine/
// voices of an installation seen from its bin/ (bin/../share/ttsengine/voices).
std::vector<std::string> voiceDirectories();

// A voice file pair of one directory.
struct BuiltinVoice {
    std::string name;  // file stem: mandarin, english-hmm, ...
    std::string front;
    std::string acoustic;
};

// The built-in voice names tried for a language code, best first.
std::vector<std::string> voiceNames(char language);

// The first of `names` whose .front and .acoustic files are both in one of `dirs`; false when none is.
bool findVoice(const std::vector<std::string>& dirs, const std::vector<std::string>& names, BuiltinVoice& voice);

// What an acoustic model container says about itself.
struct VoiceDescription {
    bool readable = false;
    char language = 0;     // c, e, j or k
    bool hmm = false;      // model type 1
    bool seeded = false;   // untrained placeholder weights: does not sound like speech
    std::string information;
};

// Reads the container's header fields from its bytes (bounds-checked: a short buffer gives readable
// false).
VoiceDescription describeContainer(const std::vector<char>& bytes);
// The same from the file at path, reading only the header's bytes (readable false when it cannot).
VoiceDescription describeContainerFile(const std::string& path);

}  // namespace tts::say
