// Tries of a written front model start 8-aligned whatever the sizes of the blocks before them, so
// that readers over an aligned, retained buffer search them in place; the padding changes nothing
// the readers see.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/g2p/g2p.h"
#include "front/utils/darts_image.h"
#include "../interface/small_front_model.h"
#include "writers/trie_alignment.h"

namespace {

using tts::tools::ByteWriter;

// The small model's segmenter with `rows` embedding rows of width 1: each row moves every later
// byte by one.
std::string segmenter(uint32_t rows) {
    return small_model::lexiconCwsBlock({{"你好", 0, 26}, {"世界", 0, 26}, {"，", 0, 60}, {"。", 0, 60}}, rows);
}

// Offset of the vocabulary trie's byte count inside that segmenter block, from its format: length,
// rows, width, codes, scale, offset, classes, hidden, output weights and bias, two cells of width 1.
size_t vocabImageOffset(uint32_t rows) { return 4 + 4 + 4 + rows + 4 + 4 + 4 + 4 + 4 * (2 * 66 + 66) + 2 * 4 * 9; }

struct Model {
    std::vector<uint64_t> storage;  // 8-aligned
    size_t size = 0;
    size_t segmenterAt = 0;
    size_t pronunciationAt = 0;
    std::string segmenterBlock;
    const char* data() const { return reinterpret_cast<const char*>(storage.data()); }
};

Model writeModel(const std::string& version, uint32_t rows, const std::string& extraNormalisation) {
    tts::tools::FrontModelBlocks b;
    b.version = version;
    b.t2s = small_model::t2sBlock();
    if (!version.empty()) b.normalisation = small_model::normalisationBlock(version) + extraNormalisation;
    b.segmentation = segmenter(rows);
    b.prosody = small_model::crfBlock();
    b.pronunciation = small_model::g2pBlock(version);
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeFrontModel(w, b, false));
    Model m;
    m.size = w.size();
    m.storage.assign((m.size + 7) / 8, 0);
    std::memcpy(m.storage.data(), w.data().data(), m.size);
    // Walk the container as the driver does, block by block.
    tts::Cursor c(m.data(), m.size);
    if (!version.empty()) c.block32();
    c.block32();  // conversion
    c.skip(b.normalisation.size());
    m.segmenterAt = c.position();
    m.segmenterBlock = std::string(m.data() + m.segmenterAt, 4 + c.block32().size());
    c.block32();  // prosody
    m.pronunciationAt = c.position();
    EXPECT_TRUE(c.ok());
    return m;
}

TEST(TrieAlignment, EveryTrieBehindTheConversionTableIsSearchedInPlace) {
    // Rows and a few bytes more in the normalisation block move the segmenter through every
    // remainder of 8; the legacy container has no normalisation block.
    struct Case {
        const char* version;
        uint32_t rows;
        std::string extra;
    };
    std::vector<Case> cases;
    for (uint32_t rows = 3; rows < 11; ++rows) cases.push_back({"", rows, ""});
    for (size_t extra = 0; extra < 8; ++extra) cases.push_back({"v1.0.0", 5, std::string(extra, '\0')});
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.version) + " rows " + std::to_string(k.rows) + " extra " + std::to_string(k.extra.size()));
        const Model m = writeModel(k.version, k.rows, k.extra);

        tts::Cursor seg(m.data() + m.segmenterAt, m.size - m.segmenterAt);
        seg.markRetained();
        ASSERT_TRUE(seg.skip(vocabImageOffset(k.rows)));
        EXPECT_EQ((m.segmenterAt + vocabImageOffset(k.rows) + 4) % 8, 0u);
        tts::DartsImage vocab, lexicon;
        ASSERT_TRUE(vocab.load(seg));
        ASSERT_TRUE(lexicon.load(seg));
        EXPECT_TRUE(vocab.inPlace());
        EXPECT_TRUE(lexicon.inPlace());
        EXPECT_EQ(vocab.exactMatchSearch("_def"), 2);
        EXPECT_EQ(lexicon.exactMatchSearch("世界"), 1);
        // The segmenter's entries are where they were; padding follows them inside the block.
        EXPECT_EQ(seg.u32(), 4u);

        tts::Cursor pron(m.data() + m.pronunciationAt, m.size - m.pronunciationAt);
        pron.markRetained();
        const g2p::g2p_model g2p(pron, k.version);
        ASSERT_TRUE(g2p.ok());
        EXPECT_TRUE(pron.atEnd());
        EXPECT_TRUE(g2p.char_dict().inPlace());
        EXPECT_TRUE(g2p.word_dict().inPlace());
        EXPECT_EQ(g2p.get_num_syllables("你好世界"), 4);
        EXPECT_GE(g2p.word_dict().exactMatchSearch("世界"), 0);
    }
}

TEST(TrieAlignment, BlocksThatDoNotParseAreKeptAsGiven) {
    const std::string seg = segmenter(4);
    const std::string pron = small_model::g2pBlock("");
    // A cut segmenter or pronunciation block is neither parsed nor padded.
    for (size_t cut : {size_t{0}, size_t{3}, seg.size() / 2, seg.size() - 1})
        EXPECT_FALSE(tts::tools::cwsTrieOffsets(seg.substr(0, cut))) << cut;
    for (size_t cut : {size_t{0}, size_t{7}, pron.size() / 2})
        EXPECT_FALSE(tts::tools::g2pTrieOffsets(pron.substr(0, cut))) << cut;
    EXPECT_FALSE(tts::tools::padLengthBlock(seg.substr(0, seg.size() - 1), 3));
    EXPECT_FALSE(tts::tools::padCharDictionary(pron, 8));
    const auto kept = tts::tools::alignTries(1, "xx", 0, seg.substr(0, 40), 0, pron.substr(0, 7));
    EXPECT_EQ(kept.t2s, "xx");
    EXPECT_EQ(kept.segmentation, seg.substr(0, 40));
    EXPECT_EQ(kept.pronunciation, pron.substr(0, 7));
}

}  // namespace
