// The labels of an utterance analysed piece by piece: a label is known to the voice only once no later
// join can change it.
#include "wrapper/tts_base_model_pieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each character of the text is a piece: a digit n gives n labels "<piece>.<k>", any other character
// none. Its join marks every label of the piece before with "+" when the front end says it rewrites
// the piece before, and only the last label otherwise.
class MarkingFrontEnd : public tts::FrontEnd {
public:
    explicit MarkingFrontEnd(bool wholePiece) : wholePiece_(wholePiece) {}

    void analyze(const std::string& text, char, std::vector<std::string>& labels) override {
        labels.clear();
        const int n = text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
        for (int k = 0; k < n; ++k) labels.push_back(std::to_string(pieces_) + "." + std::to_string(k));
        ++pieces_;
    }
    std::unique_ptr<tts::TextCutter> cutter(std::string_view, char) const override {
        struct EachCharacter : tts::TextCutter {
            size_t next(std::string_view) override { return 1; }
        };
        return std::make_unique<EachCharacter>();
    }
    void appendPiece(std::vector<std::string>& labels, std::vector<std::string>& piece) const override {
        if (!piece.empty()) {
            for (size_t i = lastPieceStart_; i < labels.size(); ++i)
                if (wholePiece_ || i + 1 == labels.size()) labels[i] += "+";
            lastPieceStart_ = labels.size();
        }
        labels.insert(labels.end(), piece.begin(), piece.end());
        piece.clear();
    }
    bool rewritesPieceBefore() const override { return wholePiece_; }

private:
    bool wholePiece_;
    int pieces_ = 0;
    mutable size_t lastPieceStart_ = 0;
};

// Every label as the voice sees it when it first becomes known.
std::vector<std::string> asReached(tts::PieceLabels& labels) {
    std::vector<std::string> seen;
    while (labels.reach(static_cast<int64_t>(seen.size()))) seen.push_back(labels.at(static_cast<int64_t>(seen.size())));
    return seen;
}

TEST(PieceLabels, LabelsAreKnownOnlyOnceTheNextJoinHasRewrittenThem) {
    const struct {
        const char* text;
        bool wholePiece;
        std::vector<std::string> seen;
    } cases[] = {
        {"23", true, {"0.0+", "0.1+", "1.0", "1.1", "1.2"}},
        // A piece without labels leaves the piece before waiting for the next one.
        {"2x1", true, {"0.0+", "0.1+", "2.0"}},
        {"x2", true, {"1.0", "1.1"}},
        // Without the promise, labels are known as soon as their piece is analysed.
        {"23", false, {"0.0", "0.1", "1.0", "1.1", "1.2"}},
    };
    for (const auto& c : cases) {
        MarkingFrontEnd front(c.wholePiece);
        tts::PieceLabels labels;
        labels.start(&front, c.text, 'j', false);
        EXPECT_EQ(asReached(labels), c.seen) << c.text;
        EXPECT_TRUE(labels.done()) << c.text;
        EXPECT_EQ(labels.known(), static_cast<int64_t>(c.seen.size())) << c.text;
    }
}

}  // namespace
