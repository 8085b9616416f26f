/*
 * Checks two conversions at the edge of the front end: SSML records become a linked list of
 * SSMLInfoStruct nodes, and the English front end's text entries become Xlab records appended to a
 * vector. The list tests read the nodes back through their next pointers and then release them
 * with freeList. The phone test builds its input with output, in the memory layout that
 * process_eng_xlabs reads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front/interface/english_fragments.h"

namespace {

// Reads next before releasing a node, because the node's memory is gone after std::free. A null
// list is accepted and does nothing.
void freeList(SSMLInfoStruct* node) {
    while (node != nullptr) {
        SSMLInfoStruct* next = node->next;
        std::free(node);
        node = next;
    }
}

TEST(SsmlList, OneNodePerRecordWithItsValues) {
    std::vector<vyn::tts::Putonghua::SSMLInfo> records(3);
    for (auto& r : records) {
        r.prosody.rate = L"1.2";
        r.prosody.active = 1;
    }
    records[0].prosody.begin = 1;
    records[1].brk.time = L"300ms";
    records[1].brk.strength = L"strong";
    records[2].actionType = L"动作";
    records[2].actionBegin = 1;
    records[2].actionActive = 1;
    // A non-null junk pointer shows that the call overwrites the caller's pointer. Starting from
    // null, the empty-input check below would pass even if nothing were written.
    SSMLInfoStruct* list = reinterpret_cast<SSMLInfoStruct*>(1);
    front::convert_ssml_info(records, &list);
    ASSERT_NE(list, nullptr);
    SSMLInfoStruct* n = list;
    // The assertion stops the loop before a short list is dereferenced; the null check after it
    // rules out a fourth node.
    for (int i = 0; i < 3; ++i, n = n->next) {
        ASSERT_NE(n, nullptr);
        EXPECT_STREQ(n->rate, "1.2");
        EXPECT_STREQ(n->volume, "");
        EXPECT_EQ(n->prosody_flags[1], 1);
    }
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(list->prosody_flags[0], 1);
    EXPECT_EQ(list->next->prosody_flags[0], 0);
    EXPECT_STREQ(list->next->break_time, "300ms");
    EXPECT_STREQ(list->next->break_strength, "strong");
    EXPECT_STREQ(list->next->next->action_type, "动作");
    EXPECT_EQ(list->next->next->action_flags[0], 1);
    freeList(list);

    SSMLInfoStruct* none = reinterpret_cast<SSMLInfoStruct*>(1);
    front::convert_ssml_info({}, &none);
    EXPECT_EQ(none, nullptr) << "no records, no list: the plain path";
}

// A value holds at most 99 bytes, and a character that would cross that limit is dropped whole.
// Forty 中 need 120 bytes, so 33 of them (99 bytes) stay; with a leading a, 1 + 32 * 3 = 97 stay,
// since one more character would make 100.
TEST(SsmlList, LongValuesAreCutAtACharacterBoundary) {
    struct Case {
        std::wstring value;
        size_t bytes;
    };
    const Case cases[] = {
        {std::wstring(99, L'a'), 99},
        {std::wstring(100, L'a'), 99},
        {std::wstring(500, L'a'), 99},
        {std::wstring(40, L'中'), 99},  // 33 characters of 3 bytes
        {L"a" + std::wstring(40, L'中'), 97},
    };
    for (const Case& c : cases) {
        std::vector<vyn::tts::Putonghua::SSMLInfo> records(1);
        records[0].prosody.pitch = c.value;
        SSMLInfoStruct* list = nullptr;
        front::convert_ssml_info(records, &list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::strlen(list->pitch), c.bytes) << c.value.size();
        EXPECT_EQ(std::string(list->pitch), std::string(list->pitch).substr(0, c.bytes));
        EXPECT_EQ(list->rate[0], '\0') << "the next field is untouched";
        freeList(list);
    }
}

// The English front end's output: count + 4 malloc'ed pointers, the last four null.
char** output(const std::vector<std::string>& entries) {
    // calloc zeroes the slots, so the four beyond the entries stay null without being written.
    auto** out = static_cast<char**>(std::calloc(entries.size() + 4, sizeof(char*)));
    for (size_t i = 0; i < entries.size(); ++i) out[i] = strdup(entries[i].c_str());
    return out;
}

TEST(EnglishPhoneRecords, WordsEndAtWordMarksAndPauses) {
    const std::vector<std::string> entries = {
        "eng_hh ;--;   ;  ;  ;  ;   ;",
        "eng_ax ;--;syl;pw;  ;  ;   ;ssml_rate:fast;",
        "eng_sp ;--;   ;  ;  ;  ;   ;",
        "eng_an_extraordinarily_long_phone_name_that_would_not_fit ;--;syl;pw;pp;ip;sen;",
        "eng_t ;--;   ;  ;  ;  ;   ;",  // after the last word end: belongs to no word
    };
    // The vector starts with one record to show that phones are appended: the first phone lands at
    // index 1, and four kept phones make five records.
    std::vector<front::Xlab> records(1, front::Xlab("sil"));
    auto* tokens = static_cast<int*>(std::malloc(1000 * sizeof(int)));
    EXPECT_EQ(front::process_eng_xlabs(output(entries), static_cast<int>(entries.size()), tokens, records), 1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].phone, "eng_hh");
    EXPECT_EQ(records[2].phone, "eng_ax");
    // The break level follows the deepest mark of the entry: syl and pw give 2, while the entry
    // marked through to sen gives 5.
    EXPECT_EQ(records[2].break_level, 2);
    EXPECT_EQ(records[2].ssml_rate, "fast");
    EXPECT_EQ(records[3].phone, "eng_sp");
    EXPECT_EQ(records[4].phone, "eng_an_extraordinarily_long_phone_name_that_would_not_fit");
    EXPECT_EQ(records[4].break_level, 5);

    std::vector<front::Xlab> none;
    EXPECT_EQ(front::process_eng_xlabs(output({}), 0, nullptr, none), 1);
    EXPECT_TRUE(none.empty());
}

}  // namespace
