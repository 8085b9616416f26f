// Network configuration directories: the conf grammar, weight files, failures, and equality with the
// network buffer that netwriter makes from the same directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "inference/cpu-layers/LstmSVDLayer.h"
#include "inference/cpu-layers/MultiLstmLayer.h"
#include "inference/net_config.h"
#include "net_test_util.h"
#include "writers/byte_writer.h"

namespace fs = std::filesystem;
using tts::tools::NetworkWriter;

namespace {

// Checks that a directory holding a conf file and raw weight files loads into the network its
// lines describe, and that malformed input is refused. The fixture gives each test its own
// temporary directory. A test first writes the weight files and conf into it, then calls build,
// which reads them from there. Results are mostly compared with a reference network assembled in
// memory by NetworkWriter or made by the netwriter program, often bit for bit, so a change in
// parsing, file sizing or weight order shows up as different output.
class ConfigDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/netconfXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    void text(const std::string& name, const std::string& content) {
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    }
    // Writes the values as raw 4-byte floats with no header, so a reader can judge the element
    // count only from the file length. A failed ASSERT_TRUE returns from this helper alone; the
    // calling test is marked failed but keeps running.
    void floats(const std::string& name, const std::vector<float>& v) {
        std::vector<char> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        ASSERT_TRUE(tts::tools::writeFile(dir + "/" + name, b));
    }
    void lstmFiles(const std::string& name, const tts::tools::LstmWeights& l) {
        floats(name + ".bin", l.weights);
        floats(name + ".bias.bin", l.bias);
    }
    bool build(InferenceNet& net) { return net.initNet(0, 1, 32, dir.c_str()); }

    std::string dir;
};

// Eight weights and two biases fit a layer with 4 inputs and 2 outputs: 4 * 2 = 8.
const std::vector<float> kW8 = {1, -2, 3, 4, 5, 6, -7, 8}, kB2 = {0.25f, -1};

TEST_F(ConfigDir, FourLineConfBuildsOneFullyConnectedLayerWhateverTheBlanks) {
    floats("fc1.bin", kW8);
    floats("fc1.bias.bin", kB2);
    InferenceNet ref;
    ASSERT_TRUE(nettest::load(ref, NetworkWriter(0).input(4).fc(0, 2, kW8, kB2).bytes()));
    // Two frames of four inputs each, matching the 1, 2 passed to run below.
    const std::vector<float> x = {1, 2, 3, 4, 0, 0, 1, 0};
    // The last text has neither a NAME nor a VERSION line, so a load must not depend on them.
    const char* const confs[] = {
        "NAME x\nVERSION 1\nINPUT 4\nFC 2 fc1\n",
        "NAME x\n\n   \nVERSION 1\nINPUT 4\nFC 2 fc1",  // blank lines, blanks only, no final newline
        "NAME x\nVERSION 1\n  INPUT   4\n   FC  2    fc1   \n",
        "ID 3 whatever\nINPUT 4\nFC 2 fc1 extra tokens are ignored\n",
    };
    for (const char* c : confs) {
        text("conf", c);
        InferenceNet net;
        ASSERT_TRUE(build(net)) << c;
        ASSERT_EQ(net.layers.size(), 1u);
        EXPECT_EQ(net.layers[0]->type, 0);
        EXPECT_EQ(net.getInDim(), 4);
        EXPECT_EQ(nettest::run(net, x, 1, 2), nettest::run(ref, x, 1, 2)) << c;
    }
}

TEST_F(ConfigDir, BadConfsFailTheLoadInsteadOfEndingTheProcess) {
    floats("fc1.bin", kW8);
    floats("fc1.bias.bin", kB2);
    // Three floats where FC 2 on 4 inputs needs eight; the bias file is the right size, so only
    // the weights can cause the failure.
    floats("short.bin", {1, 2, 3});
    floats("short.bias.bin", kB2);
    // Both pairs have valid sizes for the MULTILSTM cases, which leaves the conf line as the only
    // fault. With 5 inputs and 2 outputs, m needs (5 + 2) * 4 * 2 = 56 weights and 4 * 2 = 8
    // biases; m1 takes those 2 outputs and needs (2 + 2) * 4 * 2 = 32.
    floats("m.bin", std::vector<float>(7 * 8, 0.1f));
    floats("m.bias.bin", std::vector<float>(8, 0));
    floats("m1.bin", std::vector<float>(4 * 8, 0.1f));
    floats("m1.bias.bin", std::vector<float>(8, 0));
    const struct {
        const char* conf;
        const char* message;  // expected on standard output, or empty
    } cases[] = {
        {"INPUT 4\nFC\t2 fc1\n", ""},  // a tab does not separate: fc1 is read as the dimension
        {"INPUT 4\nBOGUS 2 fc1\n", "error layer name BOGUS\n"},
        {"INPUT 4\nFC 2 missing\n", "ERROR: Cannot open file "},
        {"INPUT 4\nFC 2 short\n", "ERROR: Short file "},
        {"FC 2 fc1\n", ""},  // no INPUT before the first layer
        {"INPUT 99999999999\n", ""},
        {"INPUT 5\nMULTILSTM 2 m x1 m1\n", ""},
        {"INPUT 5\nMULTILSTM 2 m 2 m1 \n", ""},  // blanks after the last name read one more (empty) int
        {"INPUT 4\nZONEOUTLSTM 2 z\n", ""},  // no rate
    };
    for (const auto& c : cases) {
        text("conf", c.conf);
        InferenceNet net;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(build(net)) << c.conf;
        const std::string out = testing::internal::GetCapturedStdout();
        // Only the start is compared, because the rest can hold the temporary path. An empty
        // message matches any output, so those cases check just the failed load and the empty
        // layer list.
        EXPECT_EQ(out.substr(0, std::strlen(c.message)), c.message) << c.conf;
        EXPECT_TRUE(net.layers.empty());
    }
    InferenceNet net;
    // The loop left its last conf behind; it has to go for the open itself to fail.
    fs::remove(dir + "/conf");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(build(net));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error can't open conf file, input dir " + dir + "/conf\n");
}

TEST_F(ConfigDir, VectorAndReluLinesReadTheirFiles) {
    // The fifth value lies beyond the dimension 4 given in the conf and must not affect the
    // result. No file is written for r, so the RELU line has to load without one.
    floats("scale.bin", {1, 2, 3, 4, 99});
    text("conf", "INPUT 4\nADDVECTOR 4 scale\nRELU 4 r\nMULVECTOR 4 scale\n");
    InferenceNet net;
    ASSERT_TRUE(build(net));
    // Traced: adding gives {-4, 2, 4, 5}, the RELU line turns -4 into 0, and multiplying by {1, 2,
    // 3, 4} gives {0, 4, 12, 20}.
    EXPECT_EQ(nettest::run(net, {-5, 0, 1, 1}, 1, 1), (std::vector<float>{0, 4, 12, 20}));
}

TEST_F(ConfigDir, MultiLstmLineNamesOneFilePairPerSubLstm) {
    const std::vector<tts::tools::LstmWeights> subs = {nettest::randomLstm(3, 4, 1), nettest::randomLstm(4, 5, 2),
                                                       nettest::randomLstm(5, 6, 3)};
    lstmFiles("m", subs[0]);
    lstmFiles("m1", subs[1]);
    lstmFiles("m2", subs[2]);
    // The number after a file name is that sub-LSTM's output width, while the last one takes the
    // leading number. Here m maps 3 to 4, m1 maps 4 to 5 and m2 maps 5 to 6.
    text("conf", "INPUT 3\nMULTILSTM 6 m 4 m1 5 m2\n");
    InferenceNet net, ref;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(build(net));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("multi layer"), std::string::npos);
    EXPECT_NE(log.find("integer opt 6"), std::string::npos);
    // Three separate LSTM layers serve as the reference: stacking inside one layer must not change
    // a single bit.
    ASSERT_TRUE(nettest::load(ref, NetworkWriter(0).input(3).lstm(subs[0]).lstm(subs[1]).lstm(subs[2]).bytes()));
    const std::vector<float> xs = nettest::randomFloats(3 * 12, 4);
    EXPECT_TRUE(nettest::sameBits(nettest::run(net, xs, 1, 12), nettest::run(ref, xs, 1, 12)));
}

TEST_F(ConfigDir, SvdFactorsAreSizedFromTheirFiles) {
    // K is in + h = 5, the input joined with the previous output, and G is 4 * h = 8, one column
    // per gate and output.
    const int in = 3, h = 2, K = 5, G = 8;
    floats("s.bias.bin", nettest::randomFloats(G, 1));
    // The conf gives no rank, so it has to come from the file lengths: 17 floats / 5 gives 3 with
    // 2 left over, and the second factor's 24 / 8 gives 3 as well.
    std::vector<float> f1 = nettest::randomFloats(K * 3 + 2, 2);  // a tail that is not a whole row is ignored
    floats("s.svd1.bin", f1);
    floats("s.svd2.bin", nettest::randomFloats(3 * G, 3));
    text("conf", "INPUT 3\nLSTMSVD 2 s\n");
    InferenceNet net;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(build(net));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "svd1 row 5, col 3\nsvd2 row 3, col 8\n");
    auto* l = dynamic_cast<LstmSVDLayer*>(net.layers[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->svd1.shape, (std::vector<int>{K, 3}));
    EXPECT_EQ(l->svd2.shape, (std::vector<int>{3, G}));
    // With both factors the input reaches the gates.
    const std::vector<float> a = nettest::run(net, nettest::randomFloats(in * 4, 5), 1, 4);
    // Clears the recurrent state of the first run. Otherwise the outputs could differ through that
    // state even if the input were ignored.
    net.resetLayers();
    EXPECT_FALSE(nettest::sameBits(a, nettest::run(net, nettest::randomFloats(in * 4, 6), 1, 4)));
    (void)h;
}

TEST_F(ConfigDir, FileSizes) {
    text("empty", "");
    // An empty file and a missing one must stay distinguishable: 0 against -1.
    EXPECT_EQ(get_file_size((dir + "/empty").c_str()), 0);
    EXPECT_EQ(get_file_size((dir + "/none").c_str()), -1);
}

TEST_F(ConfigDir, NetwriterMakesTheSameNetworkAsTheDirectory) {
#ifndef NETWRITER_PATH
    GTEST_SKIP() << "netwriter was not built";
#else
    floats("fc.bin", nettest::randomFloats(6 * 8, 1));
    floats("fc.bias.bin", nettest::randomFloats(8, 2));
    lstmFiles("l", nettest::randomLstm(8, 5, 3));
    lstmFiles("z", nettest::randomLstm(5, 4, 4));
    lstmFiles("m", nettest::randomLstm(4, 3, 5));
    lstmFiles("m1", nettest::randomLstm(3, 6, 6));
    floats("v.bin", nettest::randomFloats(6, 7));
    floats("s.bin", nettest::randomFloats(6 * 3, 8));
    floats("s.bias.bin", nettest::randomFloats(3, 9));
    // Each line's width is the next line's input width, and the files above are sized to match: 6,
    // 8, 5, 4, then 3 and 6 inside MULTILSTM, 6, 6 and 3. Changing one width means resizing the
    // files of that layer and of the one after it.
    text("conf",
         "NAME t\nINPUT 6\nFCRELU 8 fc\nLSTM 5 l\nZONEOUTLSTM 4 z 0.25\nMULTILSTM 6 m 3 m1\nMULVECTOR 6 v\n"
         "RELU 6 r\nFCSIGMOID 3 s\n");
    InferenceNet fromDir;
    ASSERT_TRUE(build(fromDir));
    const std::string out = dir + "/net.bin";
    // The output path comes before the conf directory, and a nonzero status from the command stops
    // the test before a stale or absent file is read.
    ASSERT_EQ(std::system((std::string(NETWRITER_PATH) + " " + out + " " + dir).c_str()), 0);
    std::vector<char> bytes;
    ASSERT_TRUE(tts::tools::readFile(out, bytes));
    InferenceNet fromBuf;
    ASSERT_TRUE(nettest::load(fromBuf, bytes));
    const std::vector<float> xs = nettest::randomFloats(6 * 10, 10);
    EXPECT_TRUE(nettest::sameBits(nettest::run(fromDir, xs, 1, 10), nettest::run(fromBuf, xs, 1, 10)));
    // The compressed form loads and stays close (16-bit weights move some 8-bit input codes by one).
    ASSERT_EQ(std::system((std::string(NETWRITER_PATH) + " -c " + out + " " + dir).c_str()), 0);
    // The -c run wrote to the same path, so the bytes are read again to replace the uncompressed
    // form.
    ASSERT_TRUE(tts::tools::readFile(out, bytes));
    InferenceNet packed;
    ASSERT_TRUE(nettest::load(packed, bytes));
    const std::vector<float> a = nettest::run(fromDir, xs, 1, 10), b = nettest::run(packed, xs, 1, 10);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 0.05);
#endif
}

}  // namespace
