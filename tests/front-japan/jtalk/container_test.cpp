// Dictionary containers: what the decoder gives back, what it refuses, and that a refused load keeps
// the language's current images.
#include <gtest/gtest.h>
#include <zstd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "front-japan/jtalk/container_decoder.h"
#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/japanese_images.h"
#include "front-japan/korea/src/image_set.h"
#include "jk_fixture.h"
#include "writers/byte_writer.h"

namespace {

using jtalk::ContainerParts;
using KrMeCab::Language;

std::string bytes_of(char c, std::size_t n) { return std::string(n, c); }

// Parts of every length: decoded whole, each part stays where it lies, moves down or up to an aligned
// start, or takes a buffer of its own; read piece by piece (a frame that does not give its content
// size), each lies aligned in one buffer.
TEST(JkContainer, PartsReadBackEqualAndAligned) {
  // The 16-byte header of a four-part container puts part one at offset 16, a multiple of 8, but
  // b, after the 4 bytes of a, at 20. With five parts the header takes 20 bytes, so even part one
  // starts off an 8-byte boundary. d is left empty.
  const std::string a = "char", b = bytes_of('m', 7), c = bytes_of('s', 1001), d, e = bytes_of('g', 3);
  std::string big(300001, '\0');
  // The bytes change with the position, so a part copied to or from the wrong offset compares
  // unequal; one repeated byte would hide that.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string one = "1", two = "22", five = "55555";
  struct Case {
    std::vector<std::string_view> parts;
  } cases[] = {{{a, b, c, d}},          {{a, b, c, d, e}},         {{d, d, d, d}},
               {{one, one, one, one}},  {{one, two, five, b, e}},  {{e, big, one, five}},
               {{big, e, big, two, one}}};
  for (const Case& k : cases) {
    const std::vector<char> sized = jktest::container(k.parts);
    const std::vector<char> sizeless = jktest::without_size(sized);
    // Without this check, a helper that kept the size would let both rounds test the same decoding
    // path unnoticed.
    ASSERT_EQ(ZSTD_getFrameContentSize(sizeless.data(), sizeless.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    // Pointers spare a copy of the containers and let the address tell which form is in hand.
    for (const std::vector<char>* bytes : {&sized, &sizeless}) {
      const char* form = bytes == &sized ? "with its size" : "without its size";
      ContainerParts out;
      std::string error;
      ASSERT_TRUE(jtalk::decode_container(bytes->data(), bytes->size(), k.parts.size(), &out, &error))
          << form << ": " << error;
      ASSERT_EQ(out.parts.size(), k.parts.size());
      for (std::size_t i = 0; i < k.parts.size(); ++i) {
        EXPECT_EQ(out.parts[i], k.parts[i]) << form << ", part " << i;
        // An empty part is held to the same alignment as the others.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(out.parts[i].data()) % 8, 0u) << form << ", part " << i;
      }
    }
  }
}

TEST(JkContainer, BytesAfterThePartsInsideTheFrameAreAllowed) {
  tts::tools::ByteWriter w;
  // The lengths add up to 6, so the parts use up abbccc and the 8 bytes after it belong to none of
  // them. Bytes after the end of the frame are another matter and are refused.
  w.u32(1).u32(2).u32(3).u32(0).bytes("abbccc").bytes("trailing");
  for (const std::vector<char>& bytes : {jktest::frame(w.str()), jktest::frame_without_size(w.str())}) {
    ContainerParts out;
    std::string error;
    ASSERT_TRUE(jtalk::decode_container(bytes.data(), bytes.size(), 4, &out, &error)) << error;
    EXPECT_EQ(out.parts[2], "ccc");
  }
}

TEST(JkContainer, FileRoundTripEmptyAndMissingFile) {
  const std::string c = bytes_of('x', 300000);
  const std::vector<char> bytes = jktest::container({"a", c, "s", "u"});
  // The same path is overwritten step by step, so the order matters: with size, without size,
  // empty, and then removed to get the missing file.
  const std::string path = testing::TempDir() + "jk_container_round_trip.bin";
  ASSERT_TRUE(tts::tools::writeFile(path, bytes));
  ContainerParts out;
  std::string error;
  ASSERT_TRUE(jtalk::decode_container_file(path.c_str(), 4, &out, &error)) << error;
  EXPECT_EQ(out.parts[1], c);
  ASSERT_TRUE(tts::tools::writeFile(path, jktest::without_size(bytes)));
  // A fresh result, so that parts[1] cannot be left over from the file read before.
  ContainerParts sizeless;
  ASSERT_TRUE(jtalk::decode_container_file(path.c_str(), 4, &sizeless, &error)) << error;
  EXPECT_EQ(sizeless.parts[1], c);
  ASSERT_TRUE(tts::tools::writeFile(path, {}));
  EXPECT_FALSE(jtalk::decode_container_file(path.c_str(), 4, &out, &error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
  std::remove(path.c_str());
  EXPECT_FALSE(jtalk::decode_container_file(path.c_str(), 4, &out, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// The lengths are signed and not checked against `body`, so that callers can build headers that
// are negative or reach past the data.
std::string header(std::initializer_list<std::int32_t> lengths, std::string_view body) {
  tts::tools::ByteWriter w;
  for (const std::int32_t n : lengths) w.i32(n);
  w.bytes(body);
  return w.str();
}

struct Damaged {
  const char* name;
  std::vector<char> bytes;
  const char* message;  // part of the error line
};

// Works on its own copy, so the caller's container stays whole. `n` must not exceed the size, as
// the unsigned subtraction would wrap.
std::vector<char> cut(std::vector<char> bytes, std::size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

// Even a zero byte counts as data after the frame and is not taken for padding.
std::vector<char> with_byte_after(std::vector<char> bytes) {
  bytes.push_back('\0');
  return bytes;
}

// Damage to the frame, the header and the lengths, tried with and without a content size. The
// expected message can differ between the two: with a size, a part that is too long reaches past a
// known total (past), while without one the data runs out under it (ends before).
std::vector<Damaged> damaged_containers() {
  const std::vector<char> good = jktest::container({"abc", "defg", "hi", "j"});
  const std::vector<char> sizeless = jktest::without_size(good);
  std::vector<char> two_frames = good;
  two_frames.insert(two_frames.end(), good.begin(), good.end());
  const std::string raw = header({1, 2, 3, 4}, "abbcccdddd");
  // Past the most a container may hold: a frame that announces it, one that does not and goes on
  // decoding, and a header whose parts reach past it.
  const unsigned long long past_the_bound = jtalk::kMaxContainerBytes + 1 - raw.size();
  // raw is 16 bytes of header and 10 of body, and past_the_bound is the padding that brings it to
  // one byte over the limit. Lengths 1, 2, 3 and 5 ask for 11 bytes where 10 are there. 0x7fffffff
  // twice plus 2 is exactly 2^32, which a 32-bit sum would turn into 0 and so take for a fit.
  return {
      {"empty", {}, "empty"},
      {"not zstd", std::vector<char>(raw.begin(), raw.end()), "ZSTD_decompressStream() error"},
      {"truncated frame", cut(good, 3), "truncated"},
      {"a byte after the frame", with_byte_after(good), "follow"},
      {"a second frame", two_frames, "follow"},
      {"negative length", jktest::frame(header({1, -2, 0, 0}, "ab")), "negative"},
      {"part past the data", jktest::frame(header({1, 2, 3, 5}, "abbcccdddd")), "past"},
      {"lengths past 2^31", jktest::frame(header({0x7fffffff, 0x7fffffff, 2, 0}, "ab")), "past"},
      {"shorter than the header", jktest::frame("abc"), "header"},
      {"no size: truncated frame", cut(sizeless, 3), "truncated"},
      {"no size: a byte after the frame", with_byte_after(sizeless), "follow"},
      {"no size: shorter than the header", jktest::frame_without_size("abc"), "ends before"},
      {"no size: part past the data", jktest::frame_without_size(header({1, 2, 3, 5}, "abbcccdddd")), "ends before"},
      {"no size: negative length", jktest::frame_without_size(header({1, -2, 0, 0}, "ab")), "negative"},
      {"no size: parts past the bound", jktest::frame_without_size(header({0x7fffffff, 0x7fffffff, 2, 0}, "ab")),
       "may hold"},
      {"no size: decodes past the bound", jktest::zero_padded_frame(raw, past_the_bound, false), "may hold"},
      {"announces more than the bound", jktest::zero_padded_frame(raw, past_the_bound, true), "may hold"},
  };
}

// In memory and from a file alike.
TEST(JkContainer, DamagedContainersFailWithALine) {
  const std::string path = testing::TempDir() + "jk_container_damaged.bin";
  for (const Damaged& d : damaged_containers()) {
    ContainerParts out;
    std::string error;
    EXPECT_FALSE(jtalk::decode_container(d.bytes.data(), d.bytes.size(), 4, &out, &error)) << d.name;
    EXPECT_NE(error.find(d.message), std::string::npos) << d.name << ": " << error;
    // A failed decode must not hand out a buffer, even where decoding had already begun.
    EXPECT_FALSE(out.owner) << d.name;
    ASSERT_TRUE(tts::tools::writeFile(path, d.bytes));
    // Otherwise a message left by the in-memory decode could satisfy the check on the file.
    error.clear();
    EXPECT_FALSE(jtalk::decode_container_file(path.c_str(), 4, &out, &error)) << d.name << " (file)";
    EXPECT_NE(error.find(d.message), std::string::npos) << d.name << " (file): " << error;
    EXPECT_FALSE(out.owner) << d.name << " (file)";
  }
  std::remove(path.c_str());
}

// Loads go through image validation, so these use the installed dictionary.
class JkLoad : public testing::Test {
 protected:
  void SetUp() override { JK_REQUIRE_NAIST(); }
  // The loaded images outlive the test body, so they are released here, which also happens when an
  // ASSERT has ended the test early.
  void TearDown() override { freedict_jp(); }
};

TEST_F(JkLoad, RefusedLoadKeepsTheCurrentImages) {
  const std::vector<char>& naist = jktest::naist_container();
  ASSERT_TRUE(loadmem_jp(naist.data(), static_cast<long>(naist.size())));
  // Held for the whole test, so that equal pointers later show the very same set still installed
  // and not an equal one loaded again.
  const auto before = KrMeCab::current_images(Language::Japanese);
  ASSERT_TRUE(before);
  std::vector<Damaged> cases = damaged_containers();
  // This container is well formed and decodes, but its parts are not dictionary images, so the
  // refusal has to come from validation. The message is empty because the loop below does not read
  // it.
  cases.push_back({"damaged images", jktest::container({"abc", "defg", "hi", "j"}), ""});
  for (const Damaged& d : cases) {
    EXPECT_FALSE(loadmem_jp(d.bytes.data(), static_cast<long>(d.bytes.size()))) << d.name;
    EXPECT_EQ(KrMeCab::current_images(Language::Japanese), before) << d.name;
  }
  // The bytes are good here, so the refusal is due to the length alone.
  EXPECT_FALSE(loadmem_jp(naist.data(), -1));
  EXPECT_FALSE(loadmem_jp(naist.data(), 0));
  EXPECT_FALSE(loaddict_jp("/nonexistent/japanese.front"));
  EXPECT_EQ(KrMeCab::current_images(Language::Japanese), before);
}

TEST_F(JkLoad, AccessorsShowTheLatestLoadAndReleaseEmptiesThem) {
  std::string charbin, matrix;
  ASSERT_TRUE(jktest::read_file(std::string(jktest::kNaistDir) + "/char.bin", &charbin));
  ASSERT_TRUE(jktest::read_file(std::string(jktest::kNaistDir) + "/matrix.bin", &matrix));
  const std::vector<char>& naist = jktest::naist_container();
  ASSERT_TRUE(loadmem_jp(naist.data(), static_cast<long>(naist.size())));
  // Holding this set keeps its memory in use, so the second load cannot land on the same address
  // and the inequality below does show a new set.
  const auto first = KrMeCab::current_images(Language::Japanese);
  ASSERT_TRUE(loadmem_jp(naist.data(), static_cast<long>(naist.size())));
  EXPECT_NE(KrMeCab::current_images(Language::Japanese), first);
  EXPECT_EQ(getcharlen_jp(), static_cast<int>(charbin.size()));
  // Built with an explicit length, since binary data may hold zero bytes that would end a C string
  // early.
  EXPECT_EQ(std::string(getcharbin_jp(), charbin.size()), charbin);
  // The matrix length counts 16-bit entries and not bytes, hence the half.
  EXPECT_EQ(getmatrixlen_jp(), static_cast<int>(matrix.size() / 2));
  EXPECT_GT(getsyslen_jp(), 0);
  EXPECT_GT(getunklen_jp(), 0);
  freedict_jp();
  EXPECT_EQ(getsysdict_jp(), nullptr);
  EXPECT_EQ(getcharlen_jp(), 0);
  freedict_jp();  // releasing what is not loaded does nothing
  EXPECT_EQ(first.use_count(), 1);  // the replaced set lives only in its last holder
}

// A Korean container has five parts, and the model, the last one, is one byte under the minimum
// here. The final check expects no images at all, which holds as long as nothing in the same
// process has left Korean ones loaded, because a refused load does not remove them.
TEST(JkLoadKorean, ShortModelPartFailsTheLoad) {
  const std::string model = bytes_of('\0', kKoreanModelMinBytes - 1);
  const std::vector<char> bytes = jktest::container({"a", "bb", "c", "d", model});
  EXPECT_FALSE(loadmem_kr(bytes.data(), static_cast<long>(bytes.size())));
  EXPECT_FALSE(KrMeCab::current_images(Language::Korean));
}

}  // namespace
