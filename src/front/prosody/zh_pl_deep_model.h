// Deep prosodic phrasing: a character-level tagger (embedding, two levels of bidirectional projection
// LSTMs, a rectified and an output fully connected layer, softmax over 8 classes) labels every character
// of a fragment's sentences, rule passes clean the labels up, and the words are re-split at the inner
// boundaries with their boundary codes written ("#3" 2, "#1" 1, "#0" 0, "O" 3).
//
// A sentence is cut into chunks of whole words of about max_chunk_len characters; each chunk direction
// is one recurrent sequence starting from a zero state. The sequences run on a bounded set of threads
// (setThreads), so the result does not depend on how many there are.
//
// Block (after the model name record): uint32 L1 + vocabulary text ("token id" lines), uint32 L2 + label
// text ("id label" lines), the embedding table (6854 x 128), the forward level-1 and level-2 and the
// backward level-1 and level-2 projection LSTMs (256 cells), the 256 -> 128 and 128 -> 8 layers, and for
// version "v3.1.0" a float32 phrase threshold. The embedding and the LSTMs are quantised when the model
// name begins with "emb".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/prosody/pl_fully_connected.h"
#include "front/prosody/pl_lstm.h"
#include "front/utils/core_types.h"
#include "front/utils/ssml_info.h"

class ZhPlDeepModel {
public:
    static constexpr int kVocabRows = 6854;
    static constexpr int kEmbed = 128;
    static constexpr int kCells = 256;
    static constexpr int kClasses = 8;

    using Sentence = std::vector<core_type::word>;
    using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

    ZhPlDeepModel();
    ~ZhPlDeepModel();
    ZhPlDeepModel(const ZhPlDeepModel&) = delete;
    ZhPlDeepModel& operator=(const ZhPlDeepModel&) = delete;

    // Reads the block from the vocabulary length on. False, with the model unusable, when the block is
    // short or a vocabulary id lies outside the embedding table.
    bool init_from_char_buf(tts::Cursor& cursor, const char* name, const char* version);
    bool ok() const { return ok_; }

    // Writes the codes of the words without syllables of `sentences` and appends one re-split word list
    // per sentence to `out`. An unusable model appends the sentences as they are.
    void inference(std::vector<Sentence>& sentences, std::vector<Sentence>& out) const;
    // SSML form: ssml holds one record list per sentence (one record per character); break strengths
    // and w elements then adjust the codes of the lists this call appends.
    void inference(std::vector<Sentence>& sentences, std::vector<std::vector<SSMLInfo>> ssml,
                   std::vector<Sentence>& out) const;

    // Threads for the recurrent sequences of one call, the calling thread included (at least 1).
    void setThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    int threads() const { return threads_; }

    // The steps, public for tests.
    // Row count (characters + 2) of each chunk of the sentences.
    std::vector<int> chunkRows(const std::vector<Sentence>& sentences) const;
    // Class probabilities, kClasses per character of the sentences in order. False when the networks
    // could not run (model unusable, memory).
    bool characterProbabilities(const std::vector<Sentence>& sentences, std::vector<float>& probs) const;
    // Decoding, the label passes and the re-split, from given probabilities (kClasses per character).
    void phrase(std::vector<Sentence>& sentences, const std::vector<float>& probs, std::vector<Sentence>& out) const;
    // The SSML adjustments of the lists out[first ..], list first + s by ssml[s]; lists without records
    // are left as they are.
    static void applySsml(const std::vector<std::vector<SSMLInfo>>& ssml, std::vector<Sentence>& out, size_t first);
    // The label of each character after decoding and the passes (what phrase() cuts and codes by).
    struct CharLabel {
        std::string label;
        float prob = 0.0f;
    };
    std::vector<CharLabel> labelCharacters(const std::vector<Sentence>& sentences, const std::vector<float>& probs) const;

    std::map<std::string, int> vocab;
    std::map<int, std::string> labels;
    int max_chunk_len = 100;
    std::unique_ptr<PLFullyConnectedLayer> embedding;
    std::unique_ptr<PLLstmProjectionLayer> fw_lstm1, fw_lstm2, bw_lstm1, bw_lstm2;
    std::unique_ptr<PLFullyConnectedLayerRelu> fc_relu;
    std::unique_ptr<PLFullyConnectedLayer> fc_out;
    float phrase_threshold = 0.7f;
    std::string bos_token = "<unk>";
    std::string eos_token = "<unk>";

private:
    bool ok_ = false;
    int threads_;
};

// Characters (UTF-8 sequences) of a text; a sequence cut short by the end counts as one.
int utf8CharCount(const std::string& text);
