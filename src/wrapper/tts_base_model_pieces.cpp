/*
 * Presents a text as a sliding window of labels. reach() calls analyseNext() until the wanted
 * label is final, and release() drops labels from the front while advancing base_, so utterance
 * index i stays at labels_[i - base_]. Labels counted in pending_ are stored but not yet reported
 * as known.
 */
#include "wrapper/tts_base_model_pieces.h"

#include "common/log.h"

#include <algorithm>
#include <utility>

namespace tts {

namespace {

// Dropped labels are erased once this many have gathered, so that erasing stays linear overall.
constexpr int64_t kReleaseBatch = 4096;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a three-byte character
// counts once.
size_t charactersOf(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

void PieceLabels::start(FrontEnd* frontEnd, std::string text, char language, bool shares) {
    clear();
    frontEnd_ = frontEnd;
    language_ = language;
    shares_ = shares;
    text_ = std::move(text);
    textChars_ = std::max<size_t>(1, charactersOf(text_));
    if (!frontEnd_) {
        TTS_LOG("voice has no text front end");
        // Marks the text as used up, so reach() never gets to analyseNext() with a null front end.
        pos_ = text_.size();
        return;
    }
    cutter_ = frontEnd_->cutter(text_, language_);
}

void PieceLabels::clear() {
    frontEnd_ = nullptr;
    cutter_.reset();
    std::string().swap(text_);
    pos_ = 0;
    textChars_ = 0;
    std::vector<std::string>().swap(labels_);
    piece_.clear();
    pending_ = 0;
    base_ = 0;
    pieces_.clear();
}

void PieceLabels::analyseNext() {
    const std::string_view rest = std::string_view(text_).substr(pos_);
    size_t length = cutter_ ? cutter_->next(rest) : rest.size();
    // An unusable length takes all the rest, so each call moves pos_ forward and the loop in
    // reach() ends.
    if (length == 0 || length > rest.size()) length = rest.size();
    const std::string_view text = rest.substr(0, length);
    pos_ += length;
    const int64_t before = base_ + static_cast<int64_t>(labels_.size());
    piece_.clear();
    frontEnd_->analyze(std::string(text), language_, piece_);
    frontEnd_->appendPiece(labels_, piece_);
    Piece p;
    p.count = base_ + static_cast<int64_t>(labels_.size()) - before;
    p.first = before;
    // A piece that adds no label leaves the one before it waiting for the next.
    if (!frontEnd_->rewritesPieceBefore() || done())
        pending_ = 0;
    else if (p.count > 0)
        pending_ = static_cast<size_t>(p.count);
    // A single piece weighs exactly 1.
    p.weight = length == rest.size() && pos_ == length
                   ? 1.0f
                   : static_cast<float>(static_cast<double>(charactersOf(text)) / static_cast<double>(textChars_));
    pieces_.push_back(p);
    // Freed only here because `rest` and `text` point into it; done() stays true, as pos_ is not
    // below the size of an empty string.
    if (done()) std::string().swap(text_);
}

bool PieceLabels::reach(int64_t index) {
    while (index >= known() && !done()) analyseNext();
    return index < known();
}

void PieceLabels::release(int64_t index) {
    // Capped at known(), so labels that the next join may still rewrite are not dropped.
    const int64_t drop = std::min(index, known()) - base_;
    if (drop < kReleaseBatch) return;
    labels_.erase(labels_.begin(), labels_.begin() + static_cast<std::ptrdiff_t>(drop));
    base_ += drop;
    // Without share() nothing asks for the pieces behind.
    while (!shares_ && !pieces_.empty() && pieces_.front().first + pieces_.front().count <= base_) pieces_.pop_front();
}

// Example: pieces of 10 and 20 labels weigh 0.4 and 0.6; labels [5, 20) give 5/10 * 0.4 + 10/20 *
// 0.6 = 0.5. Calls must move forward through the utterance, since pieces wholly before `from` are
// removed.
float PieceLabels::share(int64_t from, int64_t to) {
    while (!pieces_.empty() && pieces_.front().first + pieces_.front().count <= from) pieces_.pop_front();
    float sum = 0.0f;
    for (const Piece& p : pieces_) {
        if (p.first >= to) break;
        const int64_t overlap = std::min(to, p.first + p.count) - std::max(from, p.first);
        if (overlap <= 0 || p.count <= 0) continue;
        sum += static_cast<float>(overlap) / static_cast<float>(p.count) * p.weight;
    }
    return sum;
}

}  // namespace tts
