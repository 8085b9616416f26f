// Reader of the text-and-binary HMM voice files (format version 1.0) that Debian's HMM voices ship:
// a header of [GLOBAL], [STREAM] and [POSITION] sections of KEY:VALUE lines, then [DATA], to which the
// positions (first-last byte, inclusive) refer. Windows and trees are text, distributions binary
// little-endian floats.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tts::htsvoice {

struct Question {
    std::string name;
    std::vector<std::string> patterns;
};

struct TreeNode {
    int index = 0;         // 0 for the root, negative for the others
    std::string question;  // empty for a tree that is a single leaf
    // Children: a negative value names an inner node; a leaf is its distribution number (from 1).
    int no = 0, yes = 0;
    bool noLeaf = false, yesLeaf = false;
};

struct Tree {
    int state = 0;                // the state the tree serves (2 .. nstate + 1)
    std::vector<TreeNode> nodes;  // as listed; a single-leaf tree has one node with question empty
    int leafOnly = 0;             // distribution number of a single-leaf tree (0 otherwise)
};

struct Model {
    std::vector<Question> questions;           // as defined in this model's tree text
    std::vector<Tree> trees;                   // in text order
    std::vector<std::vector<std::vector<float>>> pdfs;  // per tree: rows of means, variances (, MSD weight)
};

struct Stream {
    std::string name;  // MCP, LF0, ...
    int vectorLength = 0;
    bool msd = false;
    int numWindows = 0;
    bool useGv = false;
    std::string option;
    std::vector<std::vector<float>> windows;  // coefficients, centred (odd count)
    Model model;
};

struct VoiceFile {
    std::map<std::string, std::string> global;
    int samplingFrequency = 0;
    int framePeriod = 0;
    int numStates = 0;
    std::string fullcontextFormat, fullcontextVersion;
    Model duration;
    std::vector<Stream> streams;  // in STREAM_TYPE order
    const Stream* find(const std::string& name) const;
};

// Parses the whole file. False with a message in `error` on any inconsistency.
bool readVoiceFile(const std::string& bytes, VoiceFile& out, std::string& error);
bool readVoiceFile(const char* path, VoiceFile& out, std::string& error);

}  // namespace tts::htsvoice
