/*
 * Checks the shared helpers: the string buffer, path and CSV handling, charset names, the
 * fingerprint and error reporting. The tests call them directly and compare with written-out
 * results; only the directory test creates files, inside a temporary directory. Some helpers keep
 * state between calls, and the tests rely on it: a fixed-size StringBuffer stays failed after its
 * first overflow, and a whatlog gathers the text of successive failed checks.
 */
#include "front-japan/korea/src/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dict_fixture.h"

namespace KrMeCab {
namespace {

TEST(KrmecabUtils, OwningBufferGrowsByDoublingAndKeepsOneByteFree) {
  StringBuffer b;
  EXPECT_EQ(b.capacity(), 0u);
  b.write('x');
  EXPECT_EQ(b.capacity(), 16384u);  // 8192 first, then doubled past size + len
  const std::string chunk(16382, 'y');
  // 1 + 16382 = 16383 bytes leave exactly one free, so the buffer does not grow until the next
  // byte.
  b.write(chunk.data(), chunk.size());
  EXPECT_EQ(b.size(), 16383u);
  EXPECT_EQ(b.capacity(), 16384u);
  b.write('z');
  EXPECT_EQ(b.capacity(), 32768u);
  // The text is read as a C string below, so the caller writes the terminator itself.
  b.write('\0');
  ASSERT_NE(b.str(), nullptr);
  EXPECT_EQ(std::string(b.str()).size(), 16384u);
  EXPECT_EQ(b.str()[0], 'x');
  EXPECT_EQ(b.str()[16383], 'z');
}

// A buffer over the caller's storage cannot grow, so ten bytes hold at most nine. After a failed
// write str() gives null, and clear() does not lift the failure.
TEST(KrmecabUtils, WrappingBufferFailsForGoodOnceAWriteDoesNotFit) {
  char storage[10];
  StringBuffer b(storage, sizeof storage);
  b.write("123456789");
  EXPECT_FALSE(b.error());
  EXPECT_EQ(b.size(), 9u);
  b.write('0');  // would leave no byte free
  EXPECT_TRUE(b.error());
  EXPECT_EQ(b.str(), nullptr);

  char small[10];
  StringBuffer c(small, sizeof small);
  c.write("0123456789abc");
  c.clear();
  c.write('a');  // fits, but the buffer already failed
  EXPECT_EQ(c.size(), 0u);
  EXPECT_EQ(c.str(), nullptr);
}

TEST(KrmecabUtils, NumbersAreWrittenInPlainForms) {
  StringBuffer b;
  // INT64_MIN is the edge case, as its positive counterpart does not fit in int64_t. Floats get
  // six decimals.
  b.write_int(0).write(' ').write_int(-12).write(' ').write_int(INT64_MIN).write(' ').write_uint(UINT64_MAX);
  b.write(' ').write_float(0.5).write(' ').write_float(-3.25).write('\0');
  EXPECT_STREQ(b.str(), "0 -12 -9223372036854775808 18446744073709551615 0.500000 -3.250000");
}

TEST(KrmecabUtils, FileNameHelpers) {
  EXPECT_EQ(create_filename("dic", "dicrc"), "dic/dicrc");
  EXPECT_EQ(create_filename("dic/", "dicrc"), "dic/dicrc");
  EXPECT_EQ(create_filename("", "dicrc"), "dicrc");

  // A name without a slash gives a dot as its directory; otherwise the text before the last slash
  // is kept, which is empty for /name.
  const std::vector<std::pair<std::string, std::string>> removed = {
      {"Krmecabrc", "."}, {"", "."}, {"a/b/c", "a/b"}, {"/name", ""}, {"dir/", "dir"}};
  for (const auto& c : removed) {
    std::string s = c.first;
    remove_filename(&s);
    EXPECT_EQ(s, c.second) << c.first;
  }
  const std::vector<std::pair<std::string, std::string>> paths = {{"a/b/c.csv", "c.csv"}, {"name", "."}};
  for (const auto& c : paths) {
    std::string s = c.first;
    remove_pathname(&s);
    EXPECT_EQ(s, c.second) << c.first;
  }

  std::string r = "$(rcpath)/dic";
  replace_string(&r, "$(rcpath)", ".");
  EXPECT_EQ(r, "./dic");
  std::string two = "x$(rcpath)y$(rcpath)";
  // Only the first occurrence is replaced.
  replace_string(&two, "$(rcpath)", "/p");
  EXPECT_EQ(two, "x/py$(rcpath)");
  std::string none = "abc";
  replace_string(&none, "zz", "y");
  EXPECT_EQ(none, "abc");
}

TEST(KrmecabUtils, CharsetNamesDecodeCaseInsensitively) {
  // Case, hyphens and underscores make no difference. A null, empty or unknown name such as latin1
  // falls back to UTF8.
  const std::vector<std::pair<const char*, int>> cases = {
      {"UTF-8", UTF8},       {"Utf_8", UTF8},      {"EUC-JP", EUC_JP}, {"euc", EUC_JP},
      {"Shift_JIS", CP932},  {"CP932", CP932},     {"utf16", UTF16},   {"UTF-16LE", UTF16LE},
      {"utf_16be", UTF16BE}, {"ASCII", ASCII},     {"latin1", UTF8},   {"", UTF8},
      {nullptr, UTF8},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_charset(c.first), c.second) << (c.first ? c.first : "null");
  // Only the ASCII letters change; the three bytes of the Korean syllable in between must pass
  // through untouched.
  std::string text = "AbC-\xea\xb0\x80Z";
  EXPECT_TRUE(toLower(&text));
  EXPECT_EQ(text, "abc-\xea\xb0\x80z");
}

// Blanks and tabs before a field are skipped. A quoted field may hold commas and writes a quote as
// two. Once max - 1 fields are split off, the last one takes the remaining text, commas included.
TEST(KrmecabUtils, CsvFieldsFollowQuotesAndTheFieldLimit) {
  struct Case {
    std::string line;
    std::size_t max;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"a,b,c", 64, {"a", "b", "c"}},
      {"", 64, {}},
      {"  a,\tb", 64, {"a", "b"}},
      {"a,b,", 64, {"a", "b"}},               // a text ending right after a comma ends there
      {"a,,b", 64, {"a", "", "b"}},
      {"\"x,y\",z", 64, {"x,y", "z"}},
      {"\"say \"\"hi\"\"\"tail,z", 64, {"say \"hi\"", "z"}},  // after the closing quote: dropped
      {"a,b,c,d", 3, {"a", "b", "c,d"}},       // the last allowed field keeps the rest
      {"a,b", 1, {"a,b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_csv(c.line, c.max), c.fields) << c.line;

  std::string quoted = "plain";
  escape_csv_element(&quoted);
  EXPECT_EQ(quoted, "plain");
  quoted = "a,\"b\"";
  escape_csv_element(&quoted);
  EXPECT_EQ(quoted, "\"a,\"\"b\"\"\"");
  // Splitting the escaped text gives the one original field back, so the two helpers must agree on
  // quoting.
  EXPECT_EQ(split_csv(quoted, 64), std::vector<std::string>{"a,\"b\""});
}

TEST(KrmecabUtils, FingerprintIsTheLowHalfOfTheMurmurDigest) {
  // Reference digests from an independent MurmurHash3 x86 128-bit implementation (the npm package
  // murmurhash3js-revisited 3.0.0, hash128 with seed 0xfd14deff): h1 | h2 << 32.
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"", 0x33f7cce071e8dba6ull},
      {"a", 0xa7dd853f01592fa7ull},
      {"hello", 0xf91dfcb9a02ede3cull},
      {"0123456789abcdef", 0x02ace3e136825755ull},     // one whole block
      {"0123456789abcdefXYZ", 0x11200fbcf13ddebfull},  // a block and a tail
      {"\xed\x95\x99\xea\xb5\x90\xec\x97\x90 \xea\xb0\x80\xeb\x8b\xa4", 0x464e01ba5e3586d3ull},
  };
  for (const auto& c : cases) EXPECT_EQ(fingerprint(c.first), c.second) << c.first;
}

TEST(KrmecabUtils, GlobalErrorKeepsAtMost255Bytes) {
  KrsetGlobalError(std::string(300, 'e').c_str());
  EXPECT_EQ(std::string(KrgetGlobalError()), std::string(255, 'e'));
  KrsetGlobalError("short");
  EXPECT_STREQ(KrgetGlobalError(), "short");
}

TEST(KrmecabUtils, FailedCheckWritesSourceLineAndCondition) {
  whatlog what;
  // The macro returns from the function it stands in when the condition is false, so it is wrapped
  // in a lambda to keep the test running.
  auto check = [&what](int value) -> bool {
    KRMECAB_CHECK_FALSE(what, "src/front-japan/korea/src/sample", 12, value > 3) << "too small: " << value;
    return true;
  };
  EXPECT_TRUE(check(5));
  EXPECT_STREQ(what.str(), "");
  EXPECT_FALSE(check(1));
  EXPECT_FALSE(check(2));  // messages of several failures follow each other
  EXPECT_STREQ(what.str(),
               "src/front-japan/korea/src/sample(12) [value > 3] too small: 1"
               "src/front-japan/korea/src/sample(12) [value > 3] too small: 2");

  whatlog pointer_what;  // a function returning a pointer gets null
  // The same macro serves both return types: the declared type turns its result into null here and
  // into false above.
  auto find = [&pointer_what](const char* text) -> const char* {
    KRMECAB_CHECK_FALSE(pointer_what, "src/x", 3, text && *text) << "empty";
    return text;
  };
  EXPECT_STREQ(find("a"), "a");
  EXPECT_EQ(find(""), nullptr);
  EXPECT_STREQ(pointer_what.str(), "src/x(3) [text && *text] empty");
}

TEST(KrmecabUtils, CsvDictionariesOfADirectory) {
  krmecab_test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const char* name : {"a.csv", "B.CSV", "x.cs", ".csv", "notes.txt"})
    ASSERT_TRUE(krmecab_test::write_file(dir.file(name), "x"));
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(enum_csv_dictionaries(dir.path().c_str(), &files, &error));
  // Directory order is not fixed, so the names are sorted first; B comes before a in byte order. A
  // bare .csv is not taken as a dictionary.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{dir.file("B.CSV"), dir.file("a.csv")}));
  EXPECT_TRUE(file_exists(dir.file("a.csv").c_str()));
  EXPECT_FALSE(file_exists(dir.file("missing").c_str()));

  // A failed call also empties the list, which still held two names.
  EXPECT_FALSE(enum_csv_dictionaries(dir.file("missing").c_str(), &files, &error));
  EXPECT_EQ(error, "no such directory: " + dir.file("missing"));
  EXPECT_TRUE(files.empty());
}

}  // namespace
}  // namespace KrMeCab
