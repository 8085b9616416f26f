/*
 * Checks file access through CFile and the text layer CTextFile on real files in a temporary
 * directory. The fixture makes a fresh directory for each test, writes or reads raw bytes with
 * standard streams, and compares them with what the classes under test see. Opening settles the
 * encoding and the byte order mark length, and reading and writing then convert from the current
 * position. Failure cases check that outputs stay unchanged and that a handle is dropped after
 * close.
 */
#include "front/tn/engine/cmn/cmn_textfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using vyn::cmn::CFile;
using vyn::cmn::CTextFile;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/textfile_test_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable array, and dir_ can
        // be set only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the file goes first; a test that creates other
        // files must delete them itself.
        std::remove(path().c_str());
        rmdir(dir_.c_str());
    }
    std::string path() const { return dir_ + "/f.txt"; }
    std::wstring wpath() const {
        const std::string p = path();
        // Widening byte by byte is right only because the path is plain ASCII.
        return std::wstring(p.begin(), p.end());
    }
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the next open.
    void put(const std::string& bytes) const { std::ofstream(path(), std::ios::binary) << bytes; }
    std::string get() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::wstring readAll(vyn::str::EEncoding enc, CTextFile& f) const {
        // The filler shows that a successful read replaces the output, even when the text is
        // empty.
        std::wstring out = L"untouched";
        // EXPECT is used because the ASSERT macros need a function returning void.
        EXPECT_TRUE(f.open(wpath().c_str(), L"rb", enc));
        EXPECT_TRUE(f.readString(out));
        return out;
    }

    std::string dir_;
};

TEST_F(TextFileTest, DetectsMarksOnRead) {
    struct Case {
        std::string bytes;
        // given is passed to open and want is what encoding() reports afterwards; they differ only
        // for eFromBOM, which takes the encoding from the mark or falls back to eCP1250.
        vyn::str::EEncoding given, want;
        int bom;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF\xE4\xB8\xAD" "a", vyn::str::eFromBOM, vyn::str::eUTF8, 3, L"\u4e2da"},
        {"\xEF\xBB\xBF\xE4\xB8\xAD" "a", vyn::str::eUTF8, vyn::str::eUTF8, 3, L"\u4e2da"},
        {std::string("\xFF\xFE", 2), vyn::str::eFromBOM, vyn::str::eUTF16LE, 2, L""},
        {std::string("\xFF\xFE" "a\0", 4), vyn::str::eFromBOM, vyn::str::eUTF16LE, 2, L"a"},
        {std::string("\xFE\xFF\0a", 4), vyn::str::eFromBOM, vyn::str::eUTF16BE, 2, L"a"},
        {"\xA3\xF3" "dz", vyn::str::eFromBOM, vyn::str::eCP1250, 0, L"\u0141\u00f3dz"},  // no mark
        {"\xFF\xFE" "ab", vyn::str::eUTF8, vyn::str::eUTF8, 2, L"ab"},  // given encoding wins, mark skipped
        {"", vyn::str::eFromBOM, vyn::str::eCP1250, 0, L""},
        {"a", vyn::str::eUTF8, vyn::str::eUTF8, 0, L"a"},
        {"ab\xFF" "cd", vyn::str::eUTF8, vyn::str::eUTF8, 0, L"ab"},  // wrong encoding: text before it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        put(c.bytes);
        CTextFile f;
        EXPECT_EQ(readAll(c.given, f), c.text);
        EXPECT_EQ(f.encoding(), c.want);
        EXPECT_EQ(f.bomLength(), c.bom);
    }
}

TEST_F(TextFileTest, WritesMarkAndRoundTrips) {
    const std::wstring text = L"\u6c49\u5b57 text \U0001F600\n";
    const std::vector<std::pair<vyn::str::EEncoding, std::string>> marks = {
        {vyn::str::eUTF8, "\xEF\xBB\xBF"},
        {vyn::str::eUTF16LE, "\xFF\xFE"},
        {vyn::str::eUTF16BE, "\xFE\xFF"},
    };
    for (const auto& [enc, mark] : marks) {
        SCOPED_TRACE(vyn::str::encodingName(enc));
        {
            // The inner scope destroys the writer, so its data is flushed and closed before the
            // file is read back.
            CTextFile f;
            ASSERT_TRUE(f.open(wpath().c_str(), L"wb", enc));
            EXPECT_EQ(f.bomLength(), static_cast<int>(mark.size()));
            EXPECT_TRUE(f.writeString(text.c_str()));
        }
        EXPECT_EQ(get().substr(0, mark.size()), mark);
        CTextFile r;
        EXPECT_EQ(readAll(vyn::str::eFromBOM, r), text);
        EXPECT_EQ(r.encoding(), enc);
    }
    {
        CTextFile f;
        ASSERT_TRUE(f.open(wpath().c_str(), L"wb", vyn::str::eCP1250));
        // eCP1250 has no mark, so the file holds just the two converted bytes, and writing an
        // empty string succeeds without adding any.
        EXPECT_EQ(f.bomLength(), 0);
        EXPECT_TRUE(f.writeString(L"\u0141a"));
        EXPECT_TRUE(f.writeString(L""));
    }
    EXPECT_EQ(get(), "\xA3" "a");
}

TEST_F(TextFileTest, ReadsFromTheCurrentPosition) {
    put("\xEF\xBB\xBF" "abcdef");
    CTextFile f;
    ASSERT_TRUE(f.open(wpath().c_str(), L"rb", vyn::str::eFromBOM));
    // Opening leaves the position just after the 3-byte mark.
    EXPECT_EQ(f.tell(), 3);
    // Seek offsets count from the start of the file, mark included: 5 - 3 = 2 letters are skipped,
    // leaving cdef.
    ASSERT_TRUE(f.seek(5, SEEK_SET));
    std::wstring out;
    ASSERT_TRUE(f.readString(out));
    EXPECT_EQ(out, L"cdef");
}

TEST_F(TextFileTest, FailuresLeaveOutputUnchanged) {
    CTextFile f;
    EXPECT_FALSE(f.open(wpath().c_str(), L"rb", vyn::str::eUTF8));  // missing file
    std::wstring out = L"keep";
    EXPECT_FALSE(f.readString(out));
    EXPECT_FALSE(f.writeString(L"x"));
    EXPECT_EQ(out, L"keep");

    put("abc");
    CTextFile bad;
    // Opening succeeds even with an unknown encoding; the failure appears only when text is read.
    ASSERT_TRUE(bad.open(wpath().c_str(), L"rb", static_cast<vyn::str::EEncoding>(9)));
    EXPECT_FALSE(bad.readString(out));
    EXPECT_EQ(out, L"keep");
}

TEST_F(TextFileTest, OpenLogsTheMarkLength) {
    put("\xEF\xBB\xBF" "x");
    CTextFile f;
    // Capture has to start before open, which writes the first of the expected messages.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(f.open(wpath().c_str(), L"rb", vyn::str::eFromBOM));
    std::wstring out;
    ASSERT_TRUE(f.readString(out));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("src/front/tn/engine/cmn/cmn_textfile"), std::string::npos) << log;
    // The messages are matched literally, numbers included, so a change to the logged text must be
    // repeated here. The final 3 is the mark length.
    EXPECT_NE(log.find("open(),114: textfileopen 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("readString(),144: textfile readstring 1\n"), std::string::npos)
        << log;
}

TEST_F(TextFileTest, PlainFileWithoutHandle) {
    CFile f;
    char buf[4];
    EXPECT_FALSE(f.opened());
    EXPECT_FALSE(f.seek(0, SEEK_SET));
    // Without a handle tell gives 0, the same as at the start of an open file; use opened() to
    // tell them apart.
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.read(buf, 1, 4), 0u);
    EXPECT_EQ(f.write("ab", 1, 2), 0u);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(vyn::cmn::wfopen(nullptr, L"r"), nullptr);

    put("xyz");
    ASSERT_TRUE(f.open(wpath().c_str(), L"rb"));
    ASSERT_TRUE(f.open(wpath().c_str(), L"rb"));  // reopening closes the first handle
    EXPECT_EQ(f.write(nullptr, 1, 2), 0u);
    // Four items are asked for but the file holds three, so the short count is returned.
    EXPECT_EQ(f.read(buf, 1, 4), 3u);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.opened());
    EXPECT_TRUE(f.close());
}

// A close whose flush fails reports it and still drops the handle: the stream is gone either way, so
// neither a second close nor the destructor may touch it again.
TEST_F(TextFileTest, FailedCloseDropsTheHandle) {
    CFile f;
    // On Linux /dev/full opens normally but fails when data reaches it, which gives a close that
    // fails on demand.
    if (!f.open(L"/dev/full", L"wb")) GTEST_SKIP() << "/dev/full is not available";
    EXPECT_EQ(f.write("x", 1, 1), 1u);  // buffered; the flush at close fails
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.opened());
    EXPECT_TRUE(f.close());
}

TEST_F(TextFileTest, WideFileNames) {
    // This is the UTF-8 spelling of the wide name opened below, so finding the file under it
    // proves how the name was converted.
    const std::string name = dir_ + "/\xE4\xB8\xAD.txt";
    {
        CTextFile f;
        ASSERT_TRUE(f.open((std::wstring(dir_.begin(), dir_.end()) + L"/\u4e2d.txt").c_str(), L"wb",
                           vyn::str::eUTF8));
        EXPECT_TRUE(f.writeString(L"ok"));
    }
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xEF\xBB\xBF" "ok");
    // TearDown knows only f.txt, and its rmdir would fail with this file still present.
    std::remove(name.c_str());
}

}  // namespace
