/*
 * Builds the voice set from one dictionary and up to three weights files, and saves it file by
 * file. The dictionary becomes a single front model that is written under three names. Each
 * acoustic model is either seeded or wraps trained data in a container, depending on whether a
 * weights path was given. The first failure stops the run, and files saved before it stay in the
 * directory.
 */
#include "voice_set.h"

#include "acoustic_model_builder.h"
#include "front_model_builder.h"
#include "mandarin_dictionary.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"

namespace tts::voices {

namespace {

bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Empty bytes count as a failure, so a builder that returned nothing never leaves an empty file
// behind.
bool save(const std::string& path, const std::vector<char>& bytes, std::string* error) {
    if (!bytes.empty() && tts::tools::writeFile(path, bytes)) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

// The language code serves both the seeded and the trained path; name and description go only into
// a trained container's information block.
struct TrainedVoice {
    char language;
    const char* name;
    const char* description;
};

constexpr TrainedVoice kMandarin{
    'c', "mandarin", "neural voice trained from joined Mandarin syllable recordings (its weights are GPL-2.0 data)"};
constexpr TrainedVoice kEnglish{'e', "english", "neural voice trained on the frames of the English HMM voice"};
constexpr TrainedVoice kJapanese{'j', "japanese", "neural voice trained on the frames of the Japanese HMM voice"};

// A voice of trained networks: the model data read from `path` in a container of its own; with no
// path, the seeded voice.
bool neuralVoice(const TrainedVoice& voice, const std::string& path, std::vector<char>& out, std::string* error) {
    if (path.empty()) {
        out = buildNeuralVoice(voice.language);
        return true;
    }
    std::string data;
    if (!readTextFile(path, data, error)) return false;
    // Checked after inflating, so the limit applies to the plain data and not to the file's size.
    if (data.size() < 8) return setError(error, path + ": no neural model data");
    tts::tools::ContainerParts parts;
    parts.information = tts::tools::informationBlock(voice.name, std::string("trained-") + voice.name, "1.0.0",
                                                     voice.description);
    parts.modelType = 0;
    parts.language = voice.language;
    parts.modelData.assign(data.begin(), data.end());
    out = tts::tools::writeContainer(parts);
    // setError returns false, so an empty container both records the reason and fails the call.
    return !out.empty() || setError(error, path + ": the container cannot be written");
}

}  // namespace

bool writeVoiceSet(const std::string& dictionaryPath, const std::string& dir, std::string* error,
                   const TrainedWeights& weights) {
    MandarinDictionary dict;
    if (!readMandarinDictionary(dictionaryPath, dict, error)) return false;
    std::vector<char> front;
    // Built uncompressed: the false is the builder's zstd switch.
    if (!buildFrontModel(dict, false, front, error)) return false;
    // Every voice whose front end is the Mandarin driver reads the whole front model, English ones too.
    for (const char* name : {"mandarin.front", "english.front", "english-hmm.front"})
        if (!save(dir + "/" + name, front, error)) return false;
    // All three are built before any is saved, so an unreadable weights file leaves the front
    // models written but no new acoustic file.
    std::vector<char> mandarin, english, japanese;
    if (!neuralVoice(kMandarin, weights.mandarin, mandarin, error) ||
        !neuralVoice(kEnglish, weights.english, english, error) ||
        !neuralVoice(kJapanese, weights.japanese, japanese, error))
        return false;
    // The chain stops at the first failed save; the Korean voice, which has no trained variant
    // here, is built only once the other three are on disk.
    return save(dir + "/mandarin.acoustic", mandarin, error) && save(dir + "/english.acoustic", english, error) &&
           save(dir + "/japanese.acoustic", japanese, error) &&
           save(dir + "/korean.acoustic", buildNeuralVoice('k'), error);
}

}  // namespace tts::voices
