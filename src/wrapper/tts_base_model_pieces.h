// The labels of one utterance, analysed piece by piece as the voice asks for them: the front end says
// where the text may be cut (FrontEnd::cutter) and how the labels of consecutive pieces join
// (FrontEnd::appendPiece), so the voice sees the labels of the whole text while only the pieces it is
// speaking are analysed and kept. Labels are counted from the utterance's start. When the front end's
// join may rewrite the whole piece before (FrontEnd::rewritesPieceBefore), the labels of the latest
// piece are not known until the next piece has been joined to them.
#pragma once

#include "wrapper/stages.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tts {

class PieceLabels {
public:
    // Starts an utterance over `text` (the voice's own copy); nothing is analysed yet. `shares` keeps
    // what share() needs. A null front end yields no labels.
    void start(FrontEnd* frontEnd, std::string text, char language, bool shares);
    // Analyses pieces until more than `index` labels are known or the text is used up; true when
    // label `index` is known.
    bool reach(int64_t index);
    // Labels known so far, the dropped ones included.
    int64_t known() const { return base_ + static_cast<int64_t>(labels_.size() - pending_); }
    // True once the whole text has been analysed: known() is then the utterance's label count.
    bool done() const { return pos_ >= text_.size(); }
    // Label `index`, which must be known and not dropped.
    const std::string& at(int64_t index) const { return labels_[static_cast<size_t>(index - base_)]; }
    // The labels kept (from keptBase(); those from known() on are not final yet), and the utterance
    // index of the first of them.
    const std::vector<std::string>& kept() const { return labels_; }
    int64_t keptBase() const { return base_; }
    // The labels before `index` are no longer needed (dropped in batches, so the indices stay valid).
    void release(int64_t index);
    // The share of the text that labels [from, to) speak: within a piece its labels share the piece
    // evenly, and a piece weighs its characters over the text's. One piece: (to - from) / its labels,
    // in single precision. The pieces before `from` are forgotten.
    float share(int64_t from, int64_t to);
    // Releases everything.
    void clear();

private:
    struct Piece {
        int64_t first = 0;  // utterance index of its first label
        int64_t count = 0;  // its labels, as joined
        float weight = 0.0f;
    };
    void analyseNext();

    FrontEnd* frontEnd_ = nullptr;
    std::unique_ptr<TextCutter> cutter_;
    char language_ = 0;
    bool shares_ = false;
    std::string text_;
    size_t pos_ = 0;
    size_t textChars_ = 0;
    std::vector<std::string> labels_;
    std::vector<std::string> piece_;
    size_t pending_ = 0;  // the last labels of labels_, which the next piece's join may still rewrite
    int64_t base_ = 0;
    std::deque<Piece> pieces_;
};

}  // namespace tts
