/*
 * Builds tiny classifier models as blob bytes or as text, loads them and compares weights,
 * probabilities and the chosen label with values worked out by hand. Most blob tests start from
 * one example blob, write it to bytes, sometimes alter it, and read it back through a cursor into
 * a fresh model. Another runs the blob check and the full reading side by side on damaged input
 * and requires the same verdict. The text form and the field splitter come last.
 */
#include "front/g2p/maxent_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "front/utils/maxent_blob.h"
#include "writers/maxent_blob_writer.h"

namespace {

using tts::tools::ByteWriter;
using tts::tools::MaxentBlob;

std::string blobBytes(const MaxentBlob& b) {
    ByteWriter w;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void; a
    // failed write is recorded and the bytes are still returned.
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, b));
    return w.str();
}

// The name "ab", one feature LC-1=c weighing 0.5 for x1 and -0.5 for y2.
MaxentBlob exampleBlob() {
    MaxentBlob b;
    b.name = "ab";
    b.classes = {"x1", "y2"};
    // Template 1 with the value "c" becomes the key "LC-1=c"; each pair is an index into the
    // labels above and its weight.
    b.features.push_back({1, "c", {{0, 0.5f}, {1, -0.5f}}});
    return b;
}

TEST(Maxent, ExampleBlobReadsAndEvaluates) {
    const std::string bytes = blobBytes(exampleBlob());
    tts::Cursor c(bytes);
    MaxentModel m;
    ASSERT_TRUE(m.load_bin(c));
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(m.name(), "ab");
    EXPECT_EQ(m.classes(), (std::vector<std::string>{"x1", "y2"}));
    EXPECT_DOUBLE_EQ(m.weight("LC-1=c", "x1"), 0.5);
    EXPECT_DOUBLE_EQ(m.weight("LC-1=c", "y2"), -0.5);
    const auto p = m.eval_all({"LC-1=c"});
    ASSERT_EQ(p.size(), 2u);
    // Softmax of the scores 0.5 and -0.5: 1 / (1 + e^-1) = 0.731059, and the other class gets the
    // rest.
    EXPECT_NEAR(p[0].second, 0.731059, 1e-6);
    EXPECT_NEAR(p[1].second, 0.268941, 1e-6);
    EXPECT_EQ(m.eval({"LC-1=c"}), "x1");
    EXPECT_NEAR(m.eval({"LC-1=c"}, "y2"), 0.268941, 1e-6);
    EXPECT_EQ(m.eval({"LC-1=c"}, "z3"), 0.0);
    // No features, or unknown ones: uniform; equal probabilities choose the first label.
    for (const auto& features : {std::vector<std::string>{}, std::vector<std::string>{"LC+1=q"}}) {
        const auto u = m.eval_all(features);
        EXPECT_DOUBLE_EQ(u[0].second, 0.5);
        EXPECT_EQ(m.eval(features), "x1");
    }
}

TEST(Maxent, BlobFieldsAtTheirLimits) {
    MaxentBlob b = exampleBlob();
    b.name = "abcdefghijklmnopqrst";  // 20 bytes, no terminator
    b.features.push_back({1, "c", {{0, 2.0f}}});  // the same key again: the later weight wins
    b.features.push_back({5, "w", {}});           // an empty class list adds nothing
    const std::string bytes = blobBytes(b);
    tts::Cursor c(bytes);
    MaxentModel m;
    ASSERT_TRUE(m.load_bin(c));
    EXPECT_EQ(m.name(), "abcdefghijklmnopqrst");
    EXPECT_DOUBLE_EQ(m.weight("LC-1=c", "x1"), 2.0);
    EXPECT_DOUBLE_EQ(m.weight("LW-1=w", "x1"), 0.0);
}

TEST(Maxent, DamagedBlobsAreRefusedAndLeaveTheModelAlone) {
    const std::string good = blobBytes(exampleBlob());
    // Offsets: name 0..19, F at 20, template 28, length 29, value 30, C at 31, ...
    struct Case {
        const char* what;
        size_t at;
        char byte;
    };
    // The third offset adds up to 61: from 31 it passes the label count, two eight-byte lengths
    // with their two-byte labels, the list's length byte and the first index. A 2 there is one
    // past the valid indexes 0 and 1. Byte 27 is the top byte of the little-endian feature count.
    const Case cases[] = {
        {"template index 41", 28, 41},
        {"negative value length", 29, static_cast<char>(-1)},
        {"class index past the labels", static_cast<size_t>(31 + 8 + 8 + 2 + 8 + 2 + 1 + 1), 2},
        {"huge feature count", 27, 0x7f},
        {"negative label length", 46, static_cast<char>(0xff)},
    };
    for (const Case& k : cases) {
        std::string bytes = good;
        bytes[k.at] = k.byte;
        // Bytes 39 to 46 hold the first label's length; filling all eight makes it exactly -1
        // while the blob keeps its size.
        if (k.at == 46) bytes.replace(39, 8, std::string(8, static_cast<char>(0xff)));
        tts::Cursor c(bytes);
        MaxentModel m;
        EXPECT_FALSE(m.load_bin(c)) << k.what;
        EXPECT_TRUE(m.empty()) << k.what;
        EXPECT_TRUE(m.eval_all({"LC-1=c"}).empty()) << k.what;
    }
    // The full length is left out because it loads; each shorter prefix, the empty one included,
    // must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        tts::Cursor c(good.data(), cut);
        MaxentModel m;
        EXPECT_FALSE(m.load_bin(c)) << "cut at " << cut;
        EXPECT_TRUE(m.empty());
    }
}

// The load's check and the reading agree on every damaged byte and every cut: class lists of 0 to 17
// indexes (sixteen are checked at once where sixteen bytes remain), up to 137 labels with those of
// earlier blobs, lists near the blob's end.
TEST(Maxent, CheckAgreesWithTheReadingOnEveryDamage) {
    const std::vector<std::string> names(feature_str.begin(), feature_str.end());
    struct Case {
        size_t labels, earlier;
    };
    for (const Case k : {Case{0, 0}, Case{1, 0}, Case{20, 0}, Case{127, 0}, Case{127, 10}, Case{0, 3}}) {
        const std::vector<std::string> earlier(k.earlier, "e");
        util::maxent::BlobFormat format;
        format.maxLabelLength = 4096;
        format.earlierClasses = &earlier;
        const size_t all = k.labels + k.earlier;
        MaxentBlob b;
        b.name = "n";
        for (size_t i = 0; i < k.labels; ++i) b.classes.push_back("c" + std::to_string(i));
        int templ = 0;
        for (const int n : {0, 1, 5, 16, 17, 2, 16, 1}) {
            tts::tools::MaxentFeature f;
            f.templ = templ % 41;
            f.value = std::string(static_cast<size_t>(templ % 4), 'v');
            ++templ;
            // Without labels the lists stay empty, which also avoids a modulo by zero. With 20
            // labels the indexes start 3, 0, 17, from 3, 40 and 77 modulo 20. The limit of 128
            // keeps them at 127 or less.
            for (int j = 0; j < n && all > 0; ++j)
                f.weights.push_back({static_cast<int>((static_cast<size_t>(j) * 37 + 3) % std::min<size_t>(all, 128)), 0.25f});
            b.features.push_back(f);
        }
        const std::string good = blobBytes(b);
        // A failed ASSERT_EQ leaves only this lambda, so the loops go on to the next damage.
        // Outputs are compared only when both sides accept; then the cursors must also stop at the
        // same place.
        auto expectAgree = [&](const std::string& bytes, const std::string& what) {
            tts::Cursor checked(bytes), read(bytes);
            std::string name;
            std::vector<std::string> classes;
            util::maxent::Blob blob;
            const bool ok = util::maxent::checkBlob(checked, names.size(), format, name, classes);
            ASSERT_EQ(ok, util::maxent::readBlob(read, names, format, blob)) << what;
            if (!ok) return;
            EXPECT_EQ(checked.position(), read.position()) << what;
            EXPECT_EQ(name, blob.name) << what;
            EXPECT_EQ(classes, blob.classes) << what;
        };
        SCOPED_TRACE("labels " + std::to_string(k.labels) + " after " + std::to_string(k.earlier));
        expectAgree(good, "undamaged");
        for (size_t cut = 0; cut < good.size(); ++cut) expectAgree(good.substr(0, cut), "cut at " + std::to_string(cut));
        // The values include 16 and 17, list lengths at and just past a block of sixteen, 19 and
        // 20, the last valid and first invalid index for twenty labels, and bytes that are
        // negative when read as signed.
        for (size_t at = 0; at < good.size(); ++at)
            for (const int v : {0x00, 0x01, 0x02, 0x10, 0x11, 0x13, 0x14, 0x7e, 0x7f, 0x80, 0x81, 0x88, 0xfe, 0xff}) {
                std::string bytes = good;
                bytes[at] = static_cast<char>(v);
                expectAgree(bytes, "byte " + std::to_string(at) + " = " + std::to_string(v));
            }
    }
}

TEST(Maxent, LargeScoresStayFinite) {
    MaxentBlob b = exampleBlob();
    b.features[0].weights = {{0, 1000.f}, {1, 999.f}};
    const std::string bytes = blobBytes(b);
    tts::Cursor c(bytes);
    MaxentModel m;
    ASSERT_TRUE(m.load_bin(c));
    // A feature given twice counts twice, so the scores are 2000 and 1998. Raising e to either
    // overflows a double, which ends near e^709; only their difference of 2 matters, giving about
    // 0.880797.
    const auto p = m.eval_all({"LC-1=c", "LC-1=c"});
    EXPECT_NEAR(p[0].second, 1.0 / (1.0 + std::exp(-2.0)), 1e-12);
    EXPECT_NEAR(p[0].second + p[1].second, 1.0, 1e-12);
}

TEST(Maxent, ChoiceComparesWithThePreviousClass) {
    std::string first;
    MaxentModel m;
    // weights chosen so that the probabilities are 0.6, 0.1 and 0.3
    m.load_modelstr("header\nmodel\n1\nf=1\n3\na1\nb2\nc3\n3 0 1 2 \n3\n" + std::to_string(std::log(0.6)) + "\n" +
                        std::to_string(std::log(0.1)) + "\n" + std::to_string(std::log(0.3)) + "\n",
                    first);
    EXPECT_EQ(first, "header");
    EXPECT_NEAR(m.eval({"f=1"}, "a1"), 0.6, 1e-5);
    // The highest probability does not decide here: a class is taken when it beats the one just
    // before it. 0.1 does not beat 0.6, but 0.3 beats 0.1, so c3 is chosen over a1. A plain
    // maximum would change the labels.
    EXPECT_EQ(m.eval({"f=1"}), "c3");
}

TEST(Maxent, TextFormFromAFile) {
    const std::string path = testing::TempDir() + "/maxent_text_form.txt";
    {
        // The inner block closes the stream, so the text is written out before load opens the
        // file. One line stands before the feature count here, but two in the strings given to
        // load_modelstr.
        std::ofstream out(path);
        out << "model\n1\nLC-1=c\n2\nx1\ny2\n2 0 1 \n2\n0.5\n-0.5\n";
    }
    MaxentModel m;
    ASSERT_TRUE(m.load(path));
    EXPECT_NEAR(m.eval({"LC-1=c"}, "x1"), 0.731059, 1e-6);
    MaxentModel missing;
    EXPECT_FALSE(missing.load(path + ".none"));
    EXPECT_TRUE(missing.empty());
}

TEST(Maxent, TextFormClassLists) {
    struct Case {
        const char* list;
        std::vector<std::string> weighted;
    };
    const Case cases[] = {
        {"2 0 1 ", {"a1", "b2"}},  // every number followed by a blank: read whole
        {"2 0 1", {"a1"}},         // the last field is not read
        {"2  1 ", {"a1", "b2"}},   // an empty field reads as class 0
    };
    for (const Case& k : cases) {
        MaxentModel m;
        std::string first;
        m.load_modelstr(std::string("x\ny\n1\nf=1\n2\na1\nb2\n") + k.list + "\n2\n1.5\n2.5\n", first);
        for (const std::string& label : k.weighted) EXPECT_NE(m.weight("f=1", label), 0.0) << k.list << " " << label;
        EXPECT_EQ(m.classes().size(), 2u);
    }
    // A text cut short keeps what was complete.
    MaxentModel cut;
    std::string first;
    cut.load_modelstr("x\ny\n1\nf=1\n2\na1\n", first);
    EXPECT_EQ(cut.classes(), (std::vector<std::string>{"a1"}));
}

TEST(Maxent, Split) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> fields;
    };
    // The separator is matched as a whole, so ", " does not split "b,c". Empty fields are kept,
    // which makes an empty text one empty field.
    const Case cases[] = {
        {"a  b", " ", {"a", "", "b"}},
        {"a, b,c", ", ", {"a", "b,c"}},
        {"", " ", {""}},
        {" a ", " ", {"", "a", ""}},
        {"abc", "", {}},  // refused
    };
    for (const Case& k : cases) EXPECT_EQ(split(k.text, k.sep), k.fields) << "[" << k.text << "]";
}

}  // namespace
