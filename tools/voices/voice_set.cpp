#include "voice_set.h"

#include "acoustic_model_builder.h"
#include "front_model_builder.h"
#include "mandarin_dictionary.h"
#include "writers/byte_writer.h"

namespace tts::voices {

namespace {

bool save(const std::string& path, const std::vector<char>& bytes, std::string* error) {
    if (!bytes.empty() && tts::tools::writeFile(path, bytes)) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

}  // namespace

bool writeVoiceSet(const std::string& dictionaryPath, const std::string& dir, std::string* error) {
    MandarinDictionary dict;
    if (!readMandarinDictionary(dictionaryPath, dict, error)) return false;
    std::vector<char> front;
    if (!buildFrontModel(dict, false, front, error)) return false;
    // Every voice whose front end is the Mandarin driver reads the whole front model, English ones too.
    for (const char* name : {"mandarin.front", "english.front", "english-hmm.front"})
        if (!save(dir + "/" + name, front, error)) return false;
    return save(dir + "/mandarin.acoustic", buildNeuralVoice('c'), error) &&
           save(dir + "/english.acoustic", buildNeuralVoice('e'), error) &&
           save(dir + "/japanese.acoustic", buildNeuralVoice('j'), error) &&
           save(dir + "/korean.acoustic", buildNeuralVoice('k'), error);
}

}  // namespace tts::voices
