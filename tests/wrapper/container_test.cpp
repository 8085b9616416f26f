// Acoustic model containers: validation, information block and opening a voice, over containers made
// by the container writer.
#include "ttsengine.h"

#include "fake_stages.h"
#include "voice_fixture.h"
#include "wrapper/acoustic_container.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using tts::tools::ContainerParts;
using tts::tools::writeContainer;

// Only the version differs between the information blocks built here, as it is the member that
// validation depends on.
std::string info(const std::string& version) {
    return tts::tools::informationBlock("voice", "id-1", version, "test voice");
}

// Builds a container that is valid by default, so a test can spoil one field at a time. With n
// bytes of information the layout is: length at 0, information at 4, a 128-byte checksum at 4 + n,
// the payload length at 132 + n and the payload at 140 + n. The payload is the model type, the
// language and then the model data.
std::vector<char> container(const std::string& information, uint8_t type = 0, char language = 'c',
                            std::string data = fakes::neuralModelData({})) {
    ContainerParts parts;
    parts.information = information;
    parts.modelType = type;
    parts.language = language;
    parts.modelData = std::move(data);
    return writeContainer(parts);
}

// Container with `rest` bytes after the information block, all zero.
std::vector<char> truncatedAfterInfo(size_t rest, uint8_t firstChecksumByte = 0) {
    const std::string information = info("1.0");
    tts::tools::ByteWriter w;
    w.i32(static_cast<int32_t>(information.size())).bytes(information).zeros(rest);
    std::vector<char> b = w.take();
    // The first byte after the information is column 0 of the checksum, when there is room for
    // one.
    if (rest > 0) b[4 + information.size()] = static_cast<char>(firstChecksumByte);
    return b;
}

std::vector<char> withPayloadLength(std::vector<char> b, size_t infoSize, int64_t length) {
    // Writes the length as 8 little-endian bytes. The checksum covers the payload alone, so it
    // still matches and the length check is what fails.
    for (int i = 0; i < 8; ++i) b[132 + infoSize + i] = static_cast<char>((static_cast<uint64_t>(length) >> (8 * i)) & 0xff);
    return b;
}

// Takes ints because values such as 0xff would be a narrowing error in a braced list of char.
std::vector<char> raw(std::initializer_list<int> bytes) {
    std::vector<char> b;
    for (int v : bytes) b.push_back(static_cast<char>(v));
    return b;
}

// One buffer and the code checkModelFile must return for it: 0 for a usable voice, 1 for the
// information block or its version, 2 for the checksum, 3 for the model type, 4 for the language,
// 5 for model data that cannot be loaded and 10 for the payload length.
struct CheckCase {
    const char* name;
    std::vector<char> buffer;
    int expected;
};

std::vector<CheckCase> checkCases() {
    // Versions from 1 up to but not including 2 are accepted. The cases show that the leading
    // number counts, so 1.5.3 passes and blanks before it are skipped, while hexadecimal, a
    // leading letter or a value beyond float are refused.
    const std::string good = info("1.0");
    // The 300 extra bytes make the payload long enough to have a byte 200, and trailing data does
    // not disturb loading.
    std::vector<char> flipped = container(good, 0, 'c', fakes::neuralModelData({}) + std::string(300, 'x'));
    flipped[140 + good.size() + 200] ^= 0x01;
    std::vector<char> longN = container(good);
    // Byte 1 of the little-endian length becomes 0x7f, which makes it at least 32512: still
    // positive, but far past the end of the buffer.
    longN[1] = static_cast<char>(0x7f);
    std::vector<char> negativeN = container(good);
    // The top bit of byte 3 is the sign bit of the 32-bit length.
    negativeN[3] = static_cast<char>(0x80);
    std::vector<char> zeroN = raw({0, 0, 0, 0});
    zeroN.resize(200, 0);
    // Each case fails at the first check it does not meet. An empty payload sums to zero in every
    // column, so 128 zero bytes pass the checksum and fail on the missing length with 10, while
    // 127 bytes or a non-zero first byte give 2. The true payload length is 4 + 8 bytes of model
    // data plus 2 for type and language; one more or one less is refused alike.
    return {
        {"good neural voice", container(good), 0},
        {"good HMM voice", container(good, 1, 'c', fakes::hmmData()), 0},
        {"every language", container(good, 0, 'k'), 0},
        {"version 1.5.3", container(info("1.5.3")), 0},
        {"version with leading blanks", container(info("  1.2")), 0},
        {"version just below 2", container(info("1.999")), 0},
        {"version 2.0", container(info("2.0")), 1},
        {"version 0.9", container(info("0.9")), 1},
        {"empty version", container(info("")), 1},
        {"version starting with a letter", container(info("v1.0")), 1},
        {"hexadecimal version", container(info("0x1")), 1},
        {"version out of float range", container(info("1e60")), 1},
        {"no version member", container(R"({"name":"a","id":"b","description":"c"})"), 1},
        {"version text running to the end of the block", container(R"({"version":"1.5)"), 0},
        {"three bytes", raw({5, 0, 0}), 1},
        {"information length zero", zeroN, 1},
        {"information length negative", negativeN, 1},
        {"information length past the end", longN, 1},
        {"127 bytes after the information", truncatedAfterInfo(127), 2},
        {"128 bytes, zero checksum", truncatedAfterInfo(128), 10},
        {"135 bytes, zero checksum", truncatedAfterInfo(135), 10},
        {"130 bytes, non-zero checksum", truncatedAfterInfo(130, 7), 2},
        {"one payload byte flipped", flipped, 2},
        {"payload length one too large", withPayloadLength(container(good), good.size(), 4 + 8 + 2 + 1), 10},
        {"payload length one too small", withPayloadLength(container(good), good.size(), 4 + 8 + 2 - 1), 10},
        {"model type 2", container(good, 2), 3},
        {"model type 255", container(good, 255), 3},
        {"language r", container(good, 0, 'r'), 4},
        {"language 0", container(good, 0, '\0'), 4},
        {"network data unreadable", container(good, 0, 'c', fakes::neuralModelData({}).substr(0, 10)), 5},
        {"header records past the data", container(good, 0, 'c', std::string("\x05\x00\x00\x00\x01\x00", 6)), 5},
        {"no header at all", container(good, 0, 'c', ""), 5},
        {"HMM data unreadable", container(good, 1, 'c', "HMM"), 5},
    };
}

class ContainerTest : public VoiceFixture {};

TEST_F(ContainerTest, CheckModelFileTable) {
    for (CheckCase& c : checkCases()) {
        EXPECT_EQ(checkModelFile(c.buffer.data(), static_cast<long>(c.buffer.size())), c.expected) << c.name;
    }
}

TEST_F(ContainerTest, PayloadOfOneByteIsAPayloadLengthFailure) {
    // A consistent payload holding the model type only.
    const std::string information = info("1.0");
    // Checksum and length agree with this payload, but it has no room for the language byte, so 10
    // also covers a payload that is too short. It is assembled by hand because the container
    // writer adds both bytes.
    const std::string payload(1, '\0');
    const auto sum = tts::tools::containerChecksum(payload);
    tts::tools::ByteWriter w;
    w.i32(static_cast<int32_t>(information.size())).bytes(information).bytes(sum.data(), sum.size()).i64(1).bytes(payload);
    std::vector<char> b = w.take();
    EXPECT_EQ(checkModelFile(b.data(), static_cast<long>(b.size())), 10);
}

TEST_F(ContainerTest, WithoutStagesTheTestBuildFails) {
    // An empty factory leaves nothing to build a voice with. Validation ends with a trial load, so
    // even good containers then give 5, for both model types.
    tts::registerStages({});
    std::vector<char> neural = container(info("1.0"));
    std::vector<char> hmm = container(info("1.0"), 1, 'c', fakes::hmmData());
    EXPECT_EQ(checkModelFile(neural.data(), static_cast<long>(neural.size())), 5);
    EXPECT_EQ(checkModelFile(hmm.data(), static_cast<long>(hmm.size())), 5);
}

TEST_F(ContainerTest, ChecksumMatchesAnIndependentColumnSum) {
    const std::string information = info("1.0");
    std::string data;
    // Since 37 is odd, the bytes run through all 256 values before repeating, so neighbouring
    // columns get different contents and a shifted column would show.
    for (int i = 0; i < 1000; ++i) data += static_cast<char>((i * 37 + 11) & 0xff);
    const std::vector<char> b = container(information, 1, 'e', data);
    const size_t n = information.size();
    ASSERT_EQ(b.size(), 140 + n + 2 + data.size());
    const char* payload = b.data() + 140 + n;
    const size_t payloadSize = b.size() - 140 - n;
    for (size_t i = 0; i < 128; ++i) {
        unsigned sum = 0;
        // Column i adds payload bytes i, i + 128, i + 256 and so on. The 1002 bytes here give 8
        // bytes to columns 0 to 105 and 7 to the rest, so uneven columns are covered as well.
        for (size_t k = i; k < payloadSize; k += 128) sum += static_cast<unsigned char>(payload[k]);
        EXPECT_EQ(static_cast<unsigned char>(b[4 + n + i]), sum % 256) << i;
    }
    // Short payload: columns past its end are 0.
    const auto shortSum = tts::container::checksum("ab");
    EXPECT_EQ(shortSum[0], 'a');
    EXPECT_EQ(shortSum[1], 'b');
    EXPECT_EQ(shortSum[2], 0);
}

TEST_F(ContainerTest, FlippedByteIsNamedByItsColumn) {
    const std::string information = info("1.0");
    std::vector<char> b = container(information, 0, 'c', fakes::neuralModelData({}) + std::string(300, 'x'));
    const size_t at = 140 + information.size() + 300;  // payload byte 300, column 44
    // Byte 300 falls into column 300 - 2 x 128 = 44. The message prints checksum bytes as signed
    // numbers, hence the signed char.
    const int stored = static_cast<signed char>(b[4 + information.size() + 44]);
    b[at] = static_cast<char>(b[at] + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(checkModelFile(b.data(), static_cast<long>(b.size())), 2);
    const std::string out = testing::internal::GetCapturedStderr();
    // Raising one byte by 1 raises its column sum by 1, so the message shows the stored value and
    // then that value plus one. The cast wraps 127 to -128, as the byte itself does.
    const std::string expected = "hash check failed 44 " + std::to_string(stored) + " " +
                                 std::to_string(static_cast<signed char>(stored + 1)) + "\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(ContainerTest, InformationBlock) {
    // Broken JSON on purpose: the block must come back as it is, without being parsed.
    const std::string information = R"({"name":"n", not json)";
    std::vector<char> good = container(information);
    EXPECT_EQ(getModelFileInformation(good.data(), static_cast<long>(good.size())), information);

    // The answer when the length cannot be used: fewer than 4 bytes, a negative length, one past
    // the end (9 with 2 bytes left) or no buffer. A length of zero is valid here and gives an
    // empty string, although checkModelFile refuses it.
    const std::string empty = R"({"name":"","id":"","version":"","description":""})";
    std::vector<char> three = raw({1, 0, 0});
    std::vector<char> negative = raw({0xff, 0xff, 0xff, 0xff, 'x'});
    std::vector<char> tooLong = raw({9, 0, 0, 0, 'a', 'b'});
    std::vector<char> zero = raw({0, 0, 0, 0});
    EXPECT_EQ(getModelFileInformation(three.data(), 3), empty);
    EXPECT_EQ(getModelFileInformation(negative.data(), 5), empty);
    EXPECT_EQ(getModelFileInformation(tooLong.data(), 6), empty);
    EXPECT_EQ(getModelFileInformation(nullptr, 0), empty);
    EXPECT_EQ(getModelFileInformation(zero.data(), 4), "");
}

TEST_F(ContainerTest, BufferFormRefusesWhatItCannotOpen) {
    std::string front = fakes::frontModel();
    const std::string information = info("1.0");
    std::vector<char> good = container(information);

    // Ends after the first payload byte, so the model type is there but the language is not.
    std::vector<char> shortBuffer(good.begin(), good.begin() + static_cast<long>(141 + information.size()));
    EXPECT_EQ(addNewModel(front.data(), 4, shortBuffer.data(), static_cast<long>(shortBuffer.size())), nullptr);
    std::vector<char> typeTwo = container(information, 2);
    EXPECT_EQ(addNewModel(front.data(), 4, typeTwo.data(), static_cast<long>(typeTwo.size())), nullptr);
    std::vector<char> badNets = container(information, 0, 'c', fakes::neuralModelData({}).substr(0, 6));
    EXPECT_EQ(addNewModel(front.data(), 4, badNets.data(), static_cast<long>(badNets.size())), nullptr);
    std::string badFront = "XXXX";
    EXPECT_EQ(addNewModel(badFront.data(), 4, good.data(), static_cast<long>(good.size())), nullptr);
    // In the refused calls one half of the voice may be fine, such as the acoustic model beside a
    // bad front model. The counters show that whatever was built was released again.
    EXPECT_EQ(record->liveVocoders.load(), 0);
    EXPECT_EQ(record->frontEnds.load(), 0);

    // The same front and acoustic buffers open normally after the failures, so a refused call
    // leaves nothing behind that blocks the next one.
    void* h = addNewModel(front.data(), 4, good.data(), static_cast<long>(good.size()));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(getInformation(h), information);
    finalize(h);
    EXPECT_EQ(record->liveVocoders.load(), 0);
    EXPECT_EQ(record->frontEnds.load(), 0);
}

TEST_F(ContainerTest, PathForm) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tts_container_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string frontPath = (dir / "front.bin").string();
    const std::string acousticPath = (dir / "voice.bin").string();
    const std::string missing = (dir / "missing.bin").string();
    std::string front = fakes::frontModel();
    ASSERT_TRUE(tts::tools::writeFile(frontPath, std::vector<char>(front.begin(), front.end())));
    ASSERT_TRUE(tts::tools::writeFile(acousticPath, container(info("1.0"))));

    // Capturing starts before the failing calls, as the path form reports the file it could not
    // read on stderr and returns null.
    testing::internal::CaptureStderr();
    EXPECT_EQ(addNewModel(missing.c_str(), acousticPath.c_str()), nullptr);
    EXPECT_EQ(addNewModel(frontPath.c_str(), missing.c_str()), nullptr);
    // A directory opens but cannot be read whole.
    EXPECT_EQ(addNewModel(frontPath.c_str(), dir.string().c_str()), nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Failed to open front model file [" + missing + "]"), std::string::npos);
    EXPECT_NE(out.find("Failed to open acoustic model file [" + missing + "]"), std::string::npos);
    EXPECT_NE(out.find("Failed to open acoustic model file [" + dir.string() + "]"), std::string::npos);

    void* h = addNewModel(frontPath.c_str(), acousticPath.c_str());
    ASSERT_NE(h, nullptr);
    char pcm[64];
    int len = sizeof pcm;
    // Asking for audio shows that the voice read from files works, not just that it opened.
    synthesis(h, "a b", pcm, len);
    EXPECT_GT(len, 0);
    finalize(h);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Fails for one particular text and otherwise returns two labels, so the same voice can be driven
// through a failure and then through a normal utterance.
class ThrowingFrontEnd : public tts::FrontEnd {
public:
    void analyze(const std::string& text, char, std::vector<std::string>& labels) override {
        if (text == "boom") throw std::runtime_error("analysis failed");
        labels = {"a", "b"};
    }
};

TEST_F(ContainerTest, StageExceptionsNeverLeaveTheLibrary) {
    std::string front = fakes::frontModel();
    std::vector<char> neural = container(info("1.0"));

    // A loader that throws on its thread fails the load.
    tts::StageFactory throwing = fakes::makeFactory(record);
    throwing.frontEnd = [](tts::FrontEndKind, tts::Cursor, char) -> std::unique_ptr<tts::FrontEnd> {
        throw std::runtime_error("front model broken");
    };
    tts::registerStages(throwing);
    EXPECT_EQ(addNewModel(front.data(), 4, neural.data(), static_cast<long>(neural.size())), nullptr);
    // A fresh factory, so that the network loader is the one stage that fails this time.
    throwing = fakes::makeFactory(record);
    throwing.neuralModels = [](tts::Cursor, const tts::NeuralModelShape&) -> std::unique_ptr<tts::NeuralModels> {
        throw std::bad_alloc();
    };
    tts::registerStages(throwing);
    // The exception becomes the same code 5 as unreadable network data.
    EXPECT_EQ(checkModelFile(neural.data(), static_cast<long>(neural.size())), 5);

    // An analysis that throws ends that call with nothing written; the voice keeps working.
    tts::StageFactory analysis = fakes::makeFactory(record);
    analysis.frontEnd = [](tts::FrontEndKind, tts::Cursor, char) -> std::unique_ptr<tts::FrontEnd> {
        return std::make_unique<ThrowingFrontEnd>();
    };
    tts::registerStages(analysis);
    // Type 0 opens a neural voice and type 1 an HMM voice; both must survive the failing analysis.
    for (uint8_t type : {0, 1}) {
        std::vector<char> acoustic = container(info("1.0"), type, 'c', type ? fakes::hmmData() : fakes::neuralModelData({}));
        void* h = addNewModel(front.data(), 4, acoustic.data(), static_cast<long>(acoustic.size()));
        ASSERT_NE(h, nullptr);
        char out[64];
        int len = sizeof out;
        synthesis(h, "boom", out, len);
        EXPECT_EQ(len, 0) << int(type);
        len = sizeof out;
        // Empty text asks for the rest of the current utterance. The failed call must not have
        // left one, so the length is 0 again.
        synthesis(h, "", out, len);
        EXPECT_EQ(len, 0) << int(type);
        EXPECT_FALSE(readUtterance(h, "fine", 64).empty()) << int(type);
        finalize(h);
    }
    EXPECT_EQ(record->liveVocoders.load(), 0);
}

TEST_F(ContainerTest, NetworkFailingMidUtteranceDropsTheUtterance) {
    std::string front = fakes::frontModel();
    tts::StageFactory failing = fakes::makeFactory(record);
    failing.neuralModels = [](tts::Cursor, const tts::NeuralModelShape& shape) -> std::unique_ptr<tts::NeuralModels> {
        auto models = std::make_unique<fakes::FakeModels>(shape, 48);
        models->aco().failAtCall = 3;  // the fourth acoustic segment
        return models;
    };
    tts::registerStages(failing);
    std::vector<char> acoustic = container(info("1.0"));
    void* h = addNewModel(front.data(), 4, acoustic.data(), static_cast<long>(acoustic.size()));
    ASSERT_NE(h, nullptr);
    std::string text;
    // Twenty labels of 10 make the utterance long enough to reach the fourth acoustic segment,
    // where the network fails after earlier ones have succeeded.
    for (int i = 0; i < 20; ++i) text += "x:10 ";
    std::vector<int> chunks;
    readUtterance(h, text.c_str(), 1600, &chunks);
    // At least two reads took place and the last one gave nothing, so the failure ends the
    // utterance like a normal end instead of leaving the reader in a loop.
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(chunks.back(), 0);
    // Further requests for the rest must stay empty: the dropped utterance is not resumed at a
    // later segment.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readUtterance(h, "", 1600), std::vector<short>{});
    finalize(h);
}

}  // namespace
