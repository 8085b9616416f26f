// The trained polyphone classifiers' file as the voice builder reads it: the blobs it becomes give the
// engine's classifier the trained choice, and malformed files are refused with their line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/cws/cws_tables.h"
#include "front/g2p/maxent_model.h"
#include "front_model_builder.h"
#include "writers/byte_writer.h"
#include "writers/maxent_blob_writer.h"

namespace {

// Class names in a model file are checked against this list, so a name such as hangx is refused.
// It is built once, on first use, and both tests share it by reference.
const std::vector<std::string>& inventory() {
    static const std::vector<std::string> inv(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    return inv;
}

// Fields are separated by tabs, and a character's classes line has to come before its weight
// lines. The key LC-1,LC+1=银,_ is a single feature joining two context positions, not two
// features. Two characters have classes here, so two blobs are expected.
const char* kModel =
    "# hand-written\n"
    "classes\t行\txing2\thang2\n"
    "weight\t行\tdefault=default\txing2\t1\n"
    "weight\t行\tLW0=银行\thang2\t4\n"
    "weight\t行\tLC-1,LC+1=银,_\thang2\t0.5\n"
    "classes\t长\tchang2\tzhang3\n"
    "weight\t长\tLC+1=大\tzhang3\t2\n";

TEST(TrainedPolyphones, BlobsGiveTheTrainedChoice) {
    std::vector<tts::tools::MaxentBlob> blobs;
    std::string error;
    ASSERT_TRUE(tts::voices::parsePolyphoneClassifiers(kModel, inventory(), blobs, &error)) << error;
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].name, "行");
    tts::tools::ByteWriter w;
    ASSERT_TRUE(tts::tools::writeMaxentBlob(w, blobs[0]));
    // The cursor gets only a pointer and a size, so the bytes need a name that outlives it.
    const std::string bytes = w.str();
    tts::Cursor c(bytes.data(), bytes.size());
    MaxentModel m;
    ASSERT_TRUE(m.load_bin(c));
    EXPECT_EQ(m.eval({"LW0=银行", "LC-1,LC+1=银,_", "default=default"}), "hang2");
    // No weight names LW0=行人, so only the default feature counts and xing2 wins by 1 to 0.
    EXPECT_EQ(m.eval({"LW0=行人", "default=default"}), "xing2");
    const auto p = m.eval_all({"LW0=银行", "LC-1,LC+1=银,_", "default=default"});
    ASSERT_EQ(p.size(), 2u);
    // Index 1 is hang2, the second class listed. Its weights add to 4 + 0.5 = 4.5 against 1 for
    // xing2, and the softmax of the two gives about 0.971.
    EXPECT_NEAR(p[1].second, 1.0 / (1.0 + std::exp(1.0 - 4.5)), 1e-6);
}

TEST(TrainedPolyphones, MalformedFilesAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const std::string good = kModel;
    // Cases that start with good add one bad line to a valid model, so nothing earlier can cause
    // the refusal; the others fail on their own opening lines.
    const Case cases[] = {
        {"weight\t行\tLW0=银行\thang2\t4\n", "before its character's classes"},
        {good + "classes\t行\txing2\thang2\n", "named twice"},
        {"classes\t行\txing2\n", "bad classes"},
        {"classes\t行\txing2\thangx\n", "not one syllable"},
        {good + "weight\t行\tLW9=银行\thang2\t1\n", "unknown template"},
        {good + "weight\t行\tLW0银行\thang2\t1\n", "without ="},
        {good + "weight\t行\tLW0=银行\tzhang3\t1\n", "unknown class"},
        {good + "weight\t行\tLW0=" + std::string(128, 'x') + "\thang2\t1\n", "longer than 127"},
        {good + "weight\t行\tLW0=银行\thang2\tabc\n", "bad weight value"},
        {good + "bias\t1\n", "unknown line"},
    };
    for (const Case& k : cases) {
        std::vector<tts::tools::MaxentBlob> blobs;
        std::string error;
        EXPECT_FALSE(tts::voices::parsePolyphoneClassifiers(k.text, inventory(), blobs, &error)) << k.text;
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

}  // namespace
