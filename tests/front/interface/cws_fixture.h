// A segmenter block small enough for the driver's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "writers/cws_block_writer.h"

namespace front_test {

// The smallest segmenter the reader accepts: one-wide embedding and GRU, the full tag set.
inline std::string cwsBlock() {
    tts::tools::CwsBlock b;
    b.embeddingSize = 1;
    b.hidden = 1;
    b.classes = 66;
    b.vocabRows = 3;
    b.codes = {0, 0, 0};
    b.scale = {1.f};
    b.offset = {0.f};
    b.outputWeights.assign(2 * 66, 0.f);
    b.outputBias.assign(66, 0.f);
    b.forwardCell = tts::tools::GruCellFloats(1, 1).values;
    b.backwardCell = b.forwardCell;
    b.vocab = {{"_w", 2}, {"_n", 2}, {"_ns", 2}, {"_def", 2}};
    b.lexicon = {{"，", 0, 60}};  // tag 60: "w"
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeCwsBlock(w, b));
    return w.str();
}

}  // namespace front_test
