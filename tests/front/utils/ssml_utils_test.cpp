/*
 * Checks the per-character SSML records and the helpers that turn them back into markup. Each
 * record describes one character, so texts and record vectors are matched by character count, not
 * by bytes. Rebuilding walks the text and the records together from a position the caller keeps,
 * opening and closing elements according to the begin and active flags, and moves that position
 * forward so that the next piece of text can continue there. Failing calls are expected to leave
 * their outputs alone, and diagnostics are read back from captured stderr.
 */
#include "front/utils/ssml_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/utils/core_types.h"
#include "front/utils/ssml_info.h"

using vyn::tts::Putonghua::SSMLInfo;

namespace {

core_type::phoneme ph(const char* text, uint8_t tone) {
    core_type::phoneme p;
    p.text = text;
    p.tone = tone;
    return p;
}

TEST(FrontRecords, FreshRecordsAreEmptyAndCopiesAreDeep) {
    // Const without an initialiser, which the language accepts only while the type supplies its
    // own defaults.
    const SSMLInfo fresh;
    EXPECT_TRUE(fresh.sayas.interpret.empty() && fresh.prosody.rate.empty() && fresh.brk.time.empty());
    EXPECT_EQ(fresh.wSpare + fresh.sEnd + fresh.actionSpare + fresh.textRun + fresh.sayas.spare + fresh.phoneme.active, 0);
    const core_type::word w0;
    EXPECT_EQ(w0.char_count + w0.boundary + w0.pron_fixed + w0.spare, 0);
    EXPECT_TRUE(w0.syllables.empty() && w0.phonemes.empty());
    const core_type::fragment f0;
    EXPECT_EQ(f0.is_english + f0.offset, 0);

    SSMLInfo a;
    a.sayas = {L"sayasdigits", L"", 1, 0, 0};
    a.phoneme.py = L"hang2";
    a.phoneme.active = 1;
    a.prosody.rate = L"fast";
    a.brk = {L"500ms", L"strong"};
    a.wRole = L"r";
    a.actionType = L"t";
    a.sEnd = 1;
    SSMLInfo b = a;
    EXPECT_EQ(b, a);
    // One string is edited in place and another is appended to, so sharing of either buffer with a
    // would show.
    b.phoneme.py[0] = L'x';
    b.brk.time += L"0";
    EXPECT_EQ(a.phoneme.py, L"hang2");
    EXPECT_EQ(a.brk.time, L"500ms");
    EXPECT_NE(b, a);

    core_type::word w;
    w.text = "银行";
    w.char_count = 2;
    w.syllables = {{12, 2, {ph("h", 0), ph("ang", 2)}}};
    w.phonemes = {ph("h", 0), ph("ang", 2)};
    core_type::word copy = w;
    copy.syllables[0].phonemes[1].text = "eng";
    EXPECT_EQ(w.syllables[0].phonemes[1].text, "ang");
    // Undoing the change must make the words equal again, so equality goes by value down to the
    // nested phonemes.
    copy.syllables[0].phonemes[1].text = "ang";
    EXPECT_EQ(copy, w);

    core_type::fragment f;
    f.ssml = {a, b};
    const core_type::fragment g = f;
    EXPECT_EQ(g, f);
}

TEST(SsmlUtils, CheckLengthCountsCharactersAndReportsAMismatch) {
    const std::vector<SSMLInfo> three(3), two(2);
    // Nine bytes of UTF-8 but three characters, which is what has to equal the three records.
    EXPECT_TRUE(check_length(three, std::string("你好吗")));
    EXPECT_TRUE(check_length(three, std::wstring(L"abc")));
    EXPECT_TRUE(check_length({}, std::string()));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(check_length(two, std::string("你好吗")));
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("src/front/utils/ssml_utils.cpp"), std::string::npos) << line;
    EXPECT_NE(line.find("check_length()"), std::string::npos) << line;
    const std::string tail = "length of syls_string:3 is not equal to length of syls_ssml_info.\n\n";
    ASSERT_GE(line.size(), tail.size());
    // Only the ending is compared in full, including its two line feeds; the text before it is
    // merely searched for the path and the function name.
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(check_length(three, std::wstring(L"ab")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("syls_string:2 "), std::string::npos);
}

// Records for a text, one per character, set by a small per-character recipe.
std::vector<SSMLInfo> records(size_t n) { return std::vector<SSMLInfo>(n); }

TEST(SsmlUtils, RebuildsMarkupFromRecords) {
    struct Case {
        const char* what;
        std::vector<SSMLInfo> recs;
        const wchar_t* text;
        const wchar_t* markup;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing set", records(3), L"abc", L"abc"});
    {
        auto r = records(4);
        // The active flag covers b and c while begin is set on b alone. The element therefore
        // opens before b and closes after c, because d is no longer active.
        for (size_t i = 1; i < 3; ++i) r[i].prosody.active = 1;
        r[1].prosody.begin = 1;
        r[1].prosody.rate = r[2].prosody.rate = L"slow";
        cases.push_back({"prosody run with a rate", r, L"abcd", L"a<prosody rate=\"slow\">bc</prosody>d"});
    }
    {
        auto r = records(2);
        // The initialiser runs volume, pitch, rate, whereas the markup puts rate first.
        r[0].prosody = {L"loud", L"high", L"fast", 1, 1, 0};
        r[1].prosody = r[0].prosody;
        r[1].prosody.begin = 0;
        cases.push_back({"prosody attributes in rate, volume, pitch order", r, L"xy",
                         L"<prosody rate=\"fast\" volume=\"loud\" pitch=\"high\">xy</prosody>"});
    }
    {
        auto r = records(3);
        // Breaks have no flags: a non-empty time or strength is enough to write one. When both are
        // set, strength is printed first.
        r[0].brk.time = L"300ms";
        r[1].brk.strength = L"weak";
        r[2].brk = {L"1s", L"strong"};
        cases.push_back({"breaks after their characters", r, L"abc",
                         L"a<break time =\"300ms\"/>b<break strength =\"weak\"/>c<break strength =\"strong\" time =\"1s\"/>"});
    }
    {
        auto r = records(4);
        for (auto& x : r) x.sActive = x.wActive = 1;
        r[0].sBegin = r[0].wBegin = 1;
        // The word stays active across all four characters, so this begin flag alone makes the
        // first word close before the next one opens.
        r[2].wBegin = 1;  // a second word starts inside the same sentence
        r[2].wRole = L"n";
        r[1].phoneme = {L"hang2", L"h a N", 1, 1, 0};
        cases.push_back({"nested elements close innermost first", r, L"银行你好",
                         L"<s><w>银<phoneme py=\"hang2\" ph=\"h a N\">行</phoneme></w><w role =\"n\">你好</w></s>"});
    }
    {
        auto r = records(2);
        r[0].sBegin = 1;  // a begin flag without the active flag opens and never closes
        r[1].phoneme.active = 1;  // active without a begin flag after the first character: closed only
        cases.push_back({"flags as they stand", r, L"ab", L"<s>ab</phoneme>"});
    }
    for (const auto& c : cases) {
        int pos = 0;
        // The preloaded bracket shows that the wide form appends to its output.
        std::wstring out = L"[";
        EXPECT_TRUE(concat_ssml_info(c.recs, pos, c.text, out)) << c.what;
        EXPECT_EQ(out, L"[" + std::wstring(c.markup)) << c.what;
        // The position moves by the characters of the text, not by the length of the markup
        // written.
        EXPECT_EQ(pos, static_cast<int>(std::wstring(c.text).size())) << c.what;
    }
}

TEST(SsmlUtils, RebuildingContinuesAtPosAndRefusesTextTheRecordsDoNotCover) {
    auto r = records(5);
    for (size_t i = 1; i < 4; ++i) r[i].wActive = 1;
    r[1].wBegin = 1;
    int pos = 0;
    std::wstring out;
    // The text ends at b while the next record is still active, so the word is closed there and
    // each piece of markup is balanced on its own.
    ASSERT_TRUE(concat_ssml_info(r, pos, L"ab", out));
    ASSERT_TRUE(concat_ssml_info(r, pos, L"cde", out));  // the word is reopened on the new text's first character
    EXPECT_EQ(out, L"a<w>b</w><w>cd</w>e");
    EXPECT_EQ(pos, 5);

    // A negative position, one where two characters would need records 4 and 5 of a vector ending
    // at 4, and one beyond the end. All are refused before the output or the position changes.
    for (int bad : {-1, 4, 6}) {
        int p = bad;
        std::wstring o = L"keep";
        EXPECT_FALSE(concat_ssml_info(r, p, L"xy", o)) << bad;
        EXPECT_EQ(o, L"keep");
        EXPECT_EQ(p, bad);
    }

    // UTF-8 form: characters, not bytes, meet records; the output is replaced.
    auto u = records(3);
    u[1].wActive = u[1].wBegin = 1;
    pos = 0;
    std::string narrow = "old";
    ASSERT_TRUE(concat_ssml_info(u, pos, std::string("你好吗"), narrow));
    EXPECT_EQ(narrow, "你<w>好</w>吗");
    EXPECT_EQ(pos, 3);
    narrow = "old";
    // The position is already 3, the number of records, so even one more character has none to
    // match.
    EXPECT_FALSE(concat_ssml_info(u, pos, std::string("x"), narrow));
    EXPECT_EQ(narrow, "old");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(print_concat_ssml_info(u, std::string("你好吗")));
    const std::string line = testing::internal::GetCapturedStderr();
    const std::string tail = "concat_ssml_info:你<w>好</w>吗\n\n";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

TEST(SsmlUtils, IntegrateAppendsFragmentsInOrder) {
    std::vector<SSMLInfo> recs(1);
    recs[0].wRole = L"kept";
    EXPECT_TRUE(integrate_ssml({}, recs));
    EXPECT_EQ(recs.size(), 1u);

    std::vector<core_type::fragment> frags(3);
    frags[0].ssml.resize(2);
    frags[0].ssml[1].actionType = L"a";
    frags[2].ssml.resize(1);
    frags[2].ssml[0].actionType = L"c";
    EXPECT_TRUE(integrate_ssml(frags, recs));
    // The record already there, two from the first fragment, none from the empty middle one and
    // one from the last: 1 + 2 + 0 + 1. Hence recs[2] is the first fragment's second record.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].wRole, L"kept");
    EXPECT_EQ(recs[2].actionType, L"a");
    EXPECT_EQ(recs[3].actionType, L"c");
}

}  // namespace
