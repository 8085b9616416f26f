/*
 * Checks that a front model container written by writeFrontModel is opened correctly by
 * FrontContainer. The version at its start decides which blocks follow; without a recognised
 * version the container is read as legacy, from its first byte. The tests pack small placeholder
 * blocks, open the bytes plain or compressed, and read the blocks back through a Cursor, which
 * must stand at the first block. Others cover who keeps the bytes alive, how damaged input fails,
 * and which block combinations the writer refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "front/cws/rnn_cws.h"
#include "front/interface/front_container.h"
#include "front/tn/t2s_model.h"
#include "cws_fixture.h"
#include "writers/front_model_writer.h"
#include "writers/t2s_block_writer.h"

namespace {

using front_test::cwsBlock;
using tts::tools::FrontModelBlocks;

// Builds a real converter block with one entry for the test that loads an actual model. EXPECT is
// used because gtest's ASSERT macros need a function that returns void.
std::string t2sBlock() {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeT2sBlock(w, {{"龍", 100}}));
    return w.str();
}

// Packs the blocks into bytes that the caller must keep alive while a plain container is open,
// since such a container is viewed and not copied.
std::vector<char> container(const FrontModelBlocks& b, bool zstd) {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeFrontModel(w, b, zstd));
    return w.take();
}

TEST(FrontContainer, VersionDecidesTheBlocks) {
    struct Case {
        std::string version;
        std::string read_as;
        front::ProsodyBlock prosody;
    };
    const Case cases[] = {
        {"", "", front::ProsodyBlock::kCrf},
        {"v1.0.0", "v1.0.0", front::ProsodyBlock::kCrf},
        {"v2.0.0", "v2.0.0", front::ProsodyBlock::kCrf},
        {"v3.0.0", "v3.0.0", front::ProsodyBlock::kDeep},
        {"v3.1.0", "v3.1.0", front::ProsodyBlock::kDeep},
        {"v0.5.0", "v0.5.0", front::ProsodyBlock::kNone},
    };
    for (const Case& c : cases) {
        FrontModelBlocks b;
        b.version = c.version;
        b.t2s = "T2S!";
        // The writer refuses blocks that don't fit the version, so the test fills in what the
        // version allows: no normalisation for a legacy container, no prosody for v0.5.0, and a
        // model name where the prosody block is a deep one.
        if (!c.version.empty()) b.normalisation = "TN";
        b.segmentation = "CWS";
        if (c.prosody != front::ProsodyBlock::kNone) b.prosody = "PROS";
        if (c.prosody == front::ProsodyBlock::kDeep) b.prosodyName = "zh_pl";
        b.pronunciation = "G2P";
        for (bool zstd : {false, true}) {
            const auto bytes = container(b, zstd);
            front::FrontContainer fc;
            ASSERT_TRUE(fc.open(bytes.data(), bytes.size())) << c.version;
            EXPECT_EQ(fc.version(), c.read_as);
            EXPECT_EQ(fc.compressed(), zstd);
            EXPECT_EQ(fc.prosody_block(), c.prosody) << c.version;
            EXPECT_EQ(fc.has_normalisation_block(), !c.version.empty());
            // The cursor must start just behind the version block, or at 0 for a legacy container,
            // so the first four bytes are the converter's marker in both cases.
            tts::Cursor cur = fc.blocks();
            EXPECT_EQ(cur.bytes(4), "T2S!") << c.version << zstd;
        }
    }
}

// Only a compressed container is copied (its decompressed frame), so the caller may release or reuse
// its buffer once open() returns; a plain one is viewed, and its blocks are retained only when its
// bytes came retained (they outlive the models).
TEST(FrontContainer, OnlyACompressedBodyIsCopied) {
    FrontModelBlocks b;
    b.version = "v2.0.0";
    b.t2s = "T2S!";
    b.normalisation = "TN";
    b.segmentation = "CWS";
    b.prosody = "PROS";
    b.pronunciation = "G2P";
    struct Case {
        bool zstd, retainedInput;
        bool keeps;  // keeps_body() and retained_blocks().retained()
    };
    // Covers the four combinations: the body is kept when it was compressed or when the input came
    // retained, and not when neither holds.
    for (const Case c : {Case{true, false, true}, Case{true, true, true}, Case{false, true, true},
                         Case{false, false, false}}) {
        auto bytes = container(b, c.zstd);
        tts::Cursor input(bytes.data(), bytes.size());
        if (c.retainedInput) input.markRetained();
        front::FrontContainer fc;
        ASSERT_TRUE(fc.open(input));
        EXPECT_EQ(fc.keeps_body(), c.keeps) << c.zstd << c.retainedInput;
        // blocks() stays unretained even where retained_blocks() is retained, so a caller has to
        // ask for the retained view explicitly.
        EXPECT_FALSE(fc.blocks().retained());
        EXPECT_EQ(fc.retained_blocks().retained(), c.keeps) << c.zstd << c.retainedInput;
        EXPECT_EQ(fc.retained_blocks().bytes(4), "T2S!");
        // Wiping the input stands for a caller that reuses its buffer. Blocks are read afterwards
        // only in the compressed case, since a plain container would now show zeros. The version
        // has to survive in both, so it can't be a view of the input.
        std::fill(bytes.begin(), bytes.end(), '\0');
        if (c.zstd) {
            EXPECT_EQ(fc.blocks().bytes(4), "T2S!");  // its own copy
        }
        EXPECT_EQ(fc.version(), "v2.0.0");
    }
}

TEST(FrontContainer, VersionTextUpToItsFirstNul) {
    struct Case {
        std::string block;  // the version block's L bytes
        std::string version;
    };
    // The match is exact, so a different patch number, a capital V or a trailing space falls back
    // to legacy. The first case needs an explicit length of 11, because a string built from the
    // bare literal would stop at the NUL.
    const Case cases[] = {
        {std::string("v3.0.0\0junk", 11), "v3.0.0"},
        {"v3.0.1", ""},
        {"V3.0.0", ""},
        {"v3.0.0 ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        tts::tools::ByteWriter w;
        w.block32(c.block);
        w.bytes("rest");
        const auto bytes = w.take();
        front::FrontContainer fc;
        ASSERT_TRUE(fc.open(bytes.data(), bytes.size()));
        EXPECT_EQ(fc.version(), c.version) << c.block;
        // A recognised version block is skipped whole, junk included: 4 length bytes plus 11 give
        // position 15. Otherwise those bytes belong to the first legacy block and reading starts
        // again at 0.
        tts::Cursor cur = fc.blocks();
        EXPECT_EQ(cur.position(), c.version.empty() ? 0u : 4u + c.block.size()) << "legacy restarts at 0";
    }
    // A version length past the buffer is a legacy container's first bytes, not a read past the end.
    tts::tools::ByteWriter w;
    // The buffer holds 10 bytes in total, so a length of 1000 can't be a version block. open()
    // still succeeds and treats it as legacy.
    w.u32(1000);
    w.bytes("v1.0.0");
    const auto bytes = w.take();
    front::FrontContainer fc;
    ASSERT_TRUE(fc.open(bytes.data(), bytes.size()));
    EXPECT_EQ(fc.version(), "");
}

// A container that starts with the zstd tag must hold a complete frame behind it. There is no
// fallback to legacy in this case, and an empty buffer fails as well.
TEST(FrontContainer, BrokenZstdFails) {
    FrontModelBlocks b;
    b.version = "v0.5.0";
    b.t2s = std::string(300, 'x');
    const auto good = container(b, true);
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<char> cut(good.begin(), good.end() - 5);
    std::vector<char> garbage = {'z', 's', 't', 'd', 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<char> tag_only = {'z', 's', 't', 'd'};
    const Case cases[] = {{"truncated frame", cut}, {"not a frame", garbage}, {"tag only", tag_only},
                          {"empty", {}}};
    for (const Case& c : cases) {
        front::FrontContainer fc;
        EXPECT_FALSE(fc.open(c.bytes.data(), c.bytes.size())) << c.name;
    }
}

// A name is a length followed by that many bytes, and the NUL counted in the length is not part of
// the result. The second record claims 50 bytes where 5 remain, so reading fails.
TEST(FrontContainer, ModelNameRecord) {
    tts::tools::ByteWriter w;
    w.block32(std::string("zh_pl\0", 6));
    w.u32(50);
    w.bytes("short");
    const auto bytes = w.take();
    tts::Cursor c(bytes.data(), bytes.size());
    std::string name;
    EXPECT_TRUE(front::read_model_name(c, name));
    EXPECT_EQ(name, "zh_pl");
    EXPECT_FALSE(front::read_model_name(c, name)) << "name length past the buffer";
}

TEST(FrontModelWriter, RefusesInconsistentBlocks) {
    // A refusal counts only if the writer also left its output empty, so a failed call can't leave
    // half a container behind.
    auto refused = [](FrontModelBlocks b) {
        tts::tools::ByteWriter w;
        const bool ok = tts::tools::writeFrontModel(w, b, false);
        return !ok && w.size() == 0;
    };
    FrontModelBlocks unknown;
    unknown.version = "v9";
    EXPECT_TRUE(refused(unknown));
    FrontModelBlocks legacy_tn;
    legacy_tn.normalisation = "TN";
    EXPECT_TRUE(refused(legacy_tn));
    FrontModelBlocks v05;
    v05.version = "v0.5.0";
    v05.prosody = "CRF";
    EXPECT_TRUE(refused(v05));
}

TEST(FrontModelWriter, RealBlocksReadBackInOrder) {
    FrontModelBlocks b;  // legacy: converter, segmenter, then the rest
    b.t2s = t2sBlock();
    b.segmentation = cwsBlock();
    b.prosody = "P";
    b.pronunciation = "G";
    const auto raw = container(b, false);
    const auto packed = container(b, true);
    // Both forms go through the same steps, so compression must not change what the models read.
    for (const auto* bytes : {&raw, &packed}) {
        front::FrontContainer fc;
        ASSERT_TRUE(fc.open(bytes->data(), bytes->size()));
        tts::Cursor c = fc.blocks();
        // The two models read from the same cursor, and each must consume exactly its own block.
        // The order of these lines is therefore the order in the container; a model that read too
        // much or too little would spoil the next one or the "PG" check.
        t2s::t2s_model t2s(c);
        EXPECT_TRUE(t2s.ok());
        rnn_cws::cws_model cws(c);
        EXPECT_TRUE(cws.ok());
        EXPECT_TRUE(cws.is_punc("，"));
        EXPECT_EQ(c.bytes(2), "PG");
        EXPECT_TRUE(c.atEnd());
    }
}

}  // namespace
