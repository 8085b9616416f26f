// Values, feature lists, items, relations and utterances: conversions, ownership and navigation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "front-english/cst_features.h"
#include "front-english/cst_string.h"
#include "front-english/cst_utterance.h"
#include "front-english/ssml_info.h"

namespace {

// Runs f and returns the message of the analysis error it raised ("" when none).
template <class F>
std::string errorOf(F&& f) {
    // Raising an error also writes to stderr, so the output is captured to keep the test log
    // clean. The capture must be closed on both paths, because the test library allows only one at
    // a time; callers that capture stderr themselves therefore must not wrap this call.
    testing::internal::CaptureStderr();
    std::string msg;
    try {
        f();
    } catch (const cst_fatal_error& e) {
        msg = e.message;
    }
    testing::internal::GetCapturedStderr();
    return msg;
}

cst_val* strList(std::initializer_list<const char*> items) {
    // cons_val puts each new element in front, so "a", "b" is first built as (b a) and then
    // reversed. The caller deletes the returned list.
    cst_val* l = nullptr;
    for (const char* s : items) l = cons_val(string_val(s), l);
    return val_reverse(l);
}

// Strings are read as far as they form a number: "12abc" gives 12, "  -4x" gives -4 and "abc"
// gives 0. Floats are cut toward zero, so -3.9 becomes -3 and not -4.
TEST(Values, ConversionsFollowTheirKind) {
    struct Case {
        cst_val* v;
        int asInt;
        float asFloat;
    } cases[] = {
        {string_val("12abc"), 12, 12.0f}, {string_val("abc"), 0, 0.0f},   {float_val(3.9f), 3, 3.9f},
        {float_val(-3.9f), -3, -3.9f},    {string_val("2.5"), 2, 2.5f},    {int_val(7), 7, 7.0f},
        {string_val("  -4x"), -4, -4.0f},
        {string_val("99999999999"), 2147483647, 99999999999.0f},  // beyond int32: saturates
    };
    for (auto& c : cases) {
        EXPECT_EQ(val_int(c.v), c.asInt);
        EXPECT_FLOAT_EQ(val_float(c.v), c.asFloat);
        delete_val(c.v);
    }
}

// 400 nines exceed the range of a float and become infinity. 3e38 still fits a float but not an
// int, so the conversion stops at the largest int instead of running into undefined behaviour.
TEST(Values, HugeNumbersStayDefined) {
    const std::string digits(400, '9');
    cst_val* s = string_val(digits.c_str());
    EXPECT_TRUE(std::isinf(val_float(s)));
    cst_val* f = float_val(3e38f);
    EXPECT_EQ(val_int(f), 2147483647);
    delete_val(s);
    delete_val(f);
}

// The number in the message is the type of the value: 1 for an int, 15 for the function value, and
// -1 when there is no value at all. A missing feature therefore reports -1, just like a null
// pointer. The texts are compared in full, so changing a message means changing it here too.
TEST(Values, WrongKindIsAnAnalysisErrorThatNamesTheType) {
    cst_val* i = int_val(1);
    cst_val* typed = uttfunc_val(nullptr);
    cst_features* f = new_features();
    EXPECT_EQ(errorOf([&] { val_string(i); }), "VAL: tried to access string in 1 typed val\n");
    EXPECT_EQ(errorOf([&] { val_int(typed); }), "VAL: tried to access int in 15 typed val\n");
    EXPECT_EQ(errorOf([&] { feat_int(f, "missing"); }), "VAL: tried to access int in -1 typed val\n");
    EXPECT_EQ(errorOf([&] { val_cart(i); }), "VAL: tried to access cart in 1 type val\n");
    EXPECT_EQ(errorOf([&] { val_car(i); }), "VAL: tried to access car in 1 typed val\n");
    EXPECT_EQ(errorOf([&] { set_cdr(i, nullptr); }), "VAL: tried to set cdr of non-consp cell\n");
    EXPECT_EQ(errorOf([&] { val_void(nullptr); }), "VAL: tried to access void in -1 typed val\n");
    testing::internal::CaptureStderr();
    // cst_protect turns the raised error into a false result, so nothing is thrown here. The
    // message still goes to stderr, hence the capture around it.
    EXPECT_FALSE(cst_protect([&] { val_float(typed); }));
    testing::internal::GetCapturedStderr();
    delete_val(i);
    delete_val(typed);
    delete_features(f);
}

// Kinds are compared first, so int 1 differs from float 1.0 and "5" from int 5. Lists are equal
// when their elements are and their lengths match; null equals only null.
TEST(Values, EqualityIsByKindAndContents) {
    cst_val* i1 = int_val(1);
    cst_val* f1 = float_val(1.0f);
    cst_val* s5 = string_val("5");
    cst_val* i5 = int_val(5);
    cst_val* ab1 = string_val("ab");
    cst_val* ab2 = string_val("ab");
    cst_val* l1 = strList({"a", "b"});
    cst_val* l2 = strList({"a", "b"});
    cst_val* l3 = strList({"a"});
    EXPECT_EQ(val_equal(i1, f1), 0);
    EXPECT_EQ(val_equal(s5, i5), 0);
    EXPECT_EQ(val_equal(ab1, ab2), 1);
    EXPECT_EQ(val_equal(l1, l2), 1);
    EXPECT_EQ(val_equal(l3, l1), 0);
    EXPECT_EQ(val_equal(i1, nullptr), 0);
    EXPECT_EQ(val_equal(nullptr, nullptr), 1);
    cst_val* three = string_val("3");
    cst_val* ten = string_val("10");
    // The order is numeric even for strings: 3 is less than 10, although "10" sorts before "3" as
    // text.
    EXPECT_EQ(val_less(three, ten), 1);
    EXPECT_EQ(val_greater(three, ten), 0);
    for (cst_val* v : {i1, f1, s5, i5, ab1, ab2, l1, l2, l3, three, ten}) delete_val(v);
}

TEST(Values, SmallNumbersAreSharedConstants) {
    // Numbers outside 0 to 24 are moved to the nearest end, so 30 and 24 give the very same object
    // and -1 gives 0.
    EXPECT_EQ(val_int_n(30), val_int_n(24));
    EXPECT_EQ(val_int(val_int_n(-1)), 0);
    EXPECT_STREQ(val_string(val_string_n(-2)), "0");
    EXPECT_STREQ(val_string(val_string_n(17)), "17");
    EXPECT_STREQ(val_string(val_string_n(99)), "24");
    // Deleting a constant does nothing, however often.
    for (int i = 0; i < 3; ++i) delete_val(const_cast<cst_val*>(val_string_n(3)));
    // A count of -1 marks a constant, and delete_val must leave it unchanged; if it counted down,
    // shared constants would be damaged for later users.
    EXPECT_EQ(val_string_n(3)->refcount, -1);
    EXPECT_STREQ(val_string(val_string_n(3)), "3");
}

TEST(Values, ListOperations) {
    cst_val* l = cons_val(string_val("a"), cons_val(int_val(1), cons_val(string_val("b"), nullptr)));
    // Only the strings are joined; the int between them is skipped. The result belongs to the
    // caller, even for an empty list, and is released with cst_free.
    char* s = cst_implode(l);
    EXPECT_STREQ(s, "ab");
    cst_free(s);
    s = cst_implode(nullptr);
    EXPECT_STREQ(s, "");
    cst_free(s);
    EXPECT_EQ(val_length(l), 3);
    cst_val* one = int_val(1);
    // Membership goes by equality, not by address: this int is a different object from the one in
    // the list.
    EXPECT_EQ(val_member(one, l), 1);
    delete_val(one);
    delete_val(l);

    cst_val* pairs = cons_val(cons_val(string_val("a"), cons_val(int_val(1), nullptr)),
                              cons_val(cons_val(string_val("b"), cons_val(int_val(2), nullptr)), nullptr));
    // Returns the whole entry (b 2), not just its value, so the 2 is the second element. The entry
    // still belongs to the list and must not be deleted on its own.
    const cst_val* b = val_assoc_string("b", pairs);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(val_int(val_car(val_cdr(b))), 2);
    EXPECT_EQ(val_assoc_string("c", pairs), nullptr);
    delete_val(pairs);

    cst_val* r = val_reverse(strList({"x", "y", "z"}));
    EXPECT_STREQ(val_string(val_car(r)), "z");
    EXPECT_EQ(val_member_string("y", r), 1);
    delete_val(r);
}

TEST(Values, SharedAtomLivesUntilItsLastHolder) {
    // A new atom starts with no holders. Each of the two lists and the feature list adds one,
    // giving 3, and each deletion takes one away.
    cst_val* v = string_val("shared");
    cst_val* l1 = cons_val(v, nullptr);
    cst_val* l2 = cons_val(v, nullptr);
    cst_features* f = new_features();
    feat_set(f, "x", v);
    EXPECT_EQ(v->refcount, 3);
    delete_val(l1);
    delete_features(f);
    EXPECT_STREQ(val_string(val_car(l2)), "shared");
    delete_val(l2);  // the last holder frees it (ASan checks)

    // set_car lowers the old car's count without freeing it, as the token rules rely on.
    cst_val* e = string_val("e");
    cst_val* cell = cons_val(e, nullptr);
    cst_val* wrapped = cons_val(e, nullptr);  // e now has two holders
    // The count of e goes from 2 to 1 here. If the new car did not already hold e, the count would
    // reach 0 with nothing left to delete it.
    set_car(cell, wrapped);                   // cell lets go of e; wrapped keeps it
    EXPECT_EQ(e->refcount, 1);
    delete_val(cell);  // deletes wrapped, and e with it
}

TEST(Features, SetReplaceRemoveAndLinkedLookup) {
    cst_features* base = new_features();
    cst_features* f = new_features();
    // Lookups in f try its own entries first and go on to base only when a name is missing there.
    feat_link_into(base, f);
    feat_set_string(base, "name", "base");
    feat_set_string(f, "name", "own");
    EXPECT_STREQ(feat_string(f, "name"), "own");
    EXPECT_EQ(feat_remove(f, "name"), 1);
    EXPECT_STREQ(feat_string(f, "name"), "base");
    EXPECT_EQ(feat_remove(f, "name"), 0);  // never removes from the linked list
    EXPECT_STREQ(feat_string(base, "name"), "base");

    cst_val* first = string_val("first");
    // Without this extra hold, storing "second" would free the value and the count could not be
    // read afterwards. The count runs 1, then 2 when stored, then 1 again when replaced.
    val_inc_refcount(first);  // the test keeps its own hold
    feat_set(f, "k", first);
    feat_set(f, "k", string_val("second"));
    EXPECT_EQ(feat_length(f), 1);
    EXPECT_STREQ(feat_string(f, "k"), "second");
    EXPECT_EQ(first->refcount, 1);  // back where it was before it was stored
    delete_val(first);

    // Setting a feature to the value it holds keeps it alive.
    feat_set(f, "k", feat_val(f, "k"));
    EXPECT_STREQ(feat_string(f, "k"), "second");

    testing::internal::CaptureStderr();
    // A null value is refused with a message and the old value stays in place.
    feat_set(f, "k", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cst_features: trying to set a NULL val for feature \"k\"\n");
    EXPECT_STREQ(feat_string(f, "k"), "second");

    EXPECT_EQ(get_param_int(f, "nothing", 7), 7);
    EXPECT_STREQ(get_param_string(f, "nothing", "d"), "d");
    const char* owned = feat_own_string(f, "made-up-name");
    feat_set_int(f, owned, 3);
    EXPECT_EQ(feat_int(f, "made-up-name"), 3);

    cst_features* copy = new_features();
    // The two entries are "k" and "made-up-name". "name" was removed from f, and entries reached
    // through the link to base are not copied.
    EXPECT_EQ(feat_copy_into(f, copy), 2);
    EXPECT_STREQ(feat_string(copy, "k"), "second");
    cst_val* fv = features_val(copy);  // owns the list: deleting the value deletes it
    delete_val(fv);
    // f goes before base, because f still links to it.
    delete_features(f);
    delete_features(base);
}

// A small tree: Token t1 with daughters w1 w2 w3; Word relation sharing their contents.
struct Tree {
    // Members are initialised in the order they are declared, so the utterance must come before
    // the relations and the relations before t1.
    cst_utterance* u = new_utterance();
    cst_relation* tok = utt_relation_create(u, "Token");
    cst_relation* word = utt_relation_create(u, "Word");
    cst_item* t1 = relation_append(tok, nullptr);
    cst_item* d[3];
    cst_item* w[3];
    Tree() {
        for (int i = 0; i < 3; ++i) {
            d[i] = item_add_daughter(t1, nullptr);
            item_set_string(d[i], "name", std::string(1, char('a' + i)).c_str());
            // Appending with an existing item makes a new item that shares its contents: w[i] and
            // d[i] are separate nodes with the same features.
            w[i] = relation_append(word, d[i]);
        }
    }
    // Deleting the utterance takes its relations and items along, so tests delete items only to
    // check deletion itself.
    ~Tree() { delete_utterance(u); }
};

TEST(Items, NavigationAndSharedContents) {
    Tree t;
    EXPECT_EQ(item_parent(t.d[2]), t.t1);
    EXPECT_EQ(item_parent(t.t1), nullptr);
    EXPECT_EQ(item_nth_daughter(t.t1, 0), t.d[0]);
    // A negative index gives the first daughter, while one past the last gives null.
    EXPECT_EQ(item_nth_daughter(t.t1, -3), t.d[0]);
    EXPECT_EQ(item_nth_daughter(t.t1, 2), t.d[2]);
    EXPECT_EQ(item_nth_daughter(t.t1, 4), nullptr);
    EXPECT_EQ(item_last_daughter(t.t1), t.d[2]);
    item_set_string(t.w[1], "pos", "n");
    EXPECT_STREQ(item_feat_string(t.d[1], "pos"), "n");
    // Equality is about shared contents: the two pointers differ, since each belongs to its own
    // relation.
    EXPECT_EQ(item_equal(t.w[1], t.d[1]), 1);
    EXPECT_EQ(item_as(t.w[1], "Token"), t.d[1]);
    EXPECT_EQ(item_as(t.d[1], "Word"), t.w[1]);
    EXPECT_EQ(item_utt(t.w[0]), t.u);
    EXPECT_STREQ(relation_name(nullptr), "NoName");
    // An item of the same relation is refused.
    EXPECT_EQ(item_append(t.w[0], t.w[2]), nullptr);
    // The refusal is printed to stderr. The daughter is already in the Token relation, and a
    // second place there would break its links.
    testing::internal::CaptureStderr();
    cst_item* other = relation_append(t.tok, nullptr);
    EXPECT_EQ(item_add_daughter(other, t.d[0]), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "item_add_daughter: already in relation\n");
}

TEST(Items, DeletionRelinksAndKeepsSharedContents) {
    Tree t;
    // Removing the first daughter makes the parent point to the next one, which has to take over
    // the link upward. The word w[0] stays alive, but no longer has a counterpart in Token.
    delete_item(t.d[0]);
    EXPECT_EQ(item_daughter(t.t1), t.d[1]);
    EXPECT_EQ(item_parent(t.d[1]), t.t1);
    EXPECT_EQ(item_as(t.w[0], "Token"), nullptr);

    // Prepending before a first daughter moves the parent link.
    cst_item* n = item_prepend(t.d[1], nullptr);
    EXPECT_EQ(item_daughter(t.t1), n);
    EXPECT_EQ(item_parent(t.d[1]), t.t1);
    // Only the first daughter stores the upward link; item_parent reaches it from the others
    // through their siblings. Code that reads the field directly gets null for any later daughter.
    EXPECT_EQ(t.d[1]->up, nullptr);

    // Deleting the Token relation leaves the words and their contents alive.
    utt_relation_delete(t.u, "Token");
    EXPECT_EQ(utt_relation_present(t.u, "Token"), 0);
    EXPECT_STREQ(item_feat_string(t.w[2], "name"), "c");
    EXPECT_EQ(item_as(t.w[2], "Token"), nullptr);

    // The only item of a relation.
    cst_relation* r = utt_relation_create(t.u, "Solo");
    cst_item* only = relation_append(r, nullptr);
    // With one item, both ends of the relation must be cleared, or the tail would point to freed
    // memory.
    delete_item(only);
    EXPECT_EQ(relation_head(r), nullptr);
    EXPECT_EQ(relation_tail(r), nullptr);

    // Creating a relation again replaces the first one and its items.
    cst_relation* w2 = utt_relation_create(t.u, "Word");
    EXPECT_EQ(relation_head(w2), nullptr);
    EXPECT_EQ(utt_relation(t.u, "Word"), w2);
    EXPECT_EQ(errorOf([&] { utt_relation(t.u, "Nope"); }), "Relation: Nope not present in utterance\n");
}

TEST(Utterance, OwnsItsSsmlListAndKeptValues) {
    cst_utterance* u = new_utterance();
    SSMLInfoStruct* a = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
    a->next = static_cast<SSMLInfoStruct*>(std::calloc(1, sizeof(SSMLInfoStruct)));
    EXPECT_EQ(get_len(a), 2);
    // The feature stores the pointer itself, not a copy, as the next check shows. From here the
    // list belongs to the utterance, and deleting it separately would free it twice.
    feat_set(u->features, "input_ssml", ssml_info_val(a));
    EXPECT_EQ(val_ssml_info(feat_val(u->features, "input_ssml")), a);
    // The value is handed over and lives as long as the utterance, so the test does not delete it.
    EXPECT_NE(utt_keep_value(u, float_val(0.5f)), nullptr);
    EXPECT_EQ(u->phrase_break_flags[CST_UTT_MAX_PHRASE_BREAKS - 1], 0);
    delete_utterance(u);  // frees the list once (ASan checks)
    EXPECT_EQ(get_len(nullptr), 0);
    delete_ssml_info(nullptr);
}

TEST(Utterance, ManyUtterancesBuiltAndFreed) {
    for (int n = 0; n < 200; ++n) {
        Tree t;
        cst_relation* syl = utt_relation_create(t.u, "SylStructure");
        for (cst_item* w : t.w) {
            // The new item shares the word's contents, and its three daughters exist only in this
            // relation.
            cst_item* s = relation_append(syl, w);
            for (int k = 0; k < 3; ++k) item_set_int(item_add_daughter(s, nullptr), "k", k);
        }
        // Deletes an item together with its daughters while the word stays in Token and Word; the
        // teardown that follows must then free the rest exactly once.
        delete_item(relation_head(syl));
    }
}

TEST(Strings, HelpersAndUtf8) {
    struct Sub {
        const char* s;
        int start, len;
        const char* want;
    } subs[] = {{"abcdef", 2, 3, "cde"}, {"abcdef", 4, 10, "ef"}};
    // A length past the end is cut off: from index 4, ten characters of "abcdef" give "ef".
    for (auto& c : subs) {
        char* r = cst_substr(c.s, c.start, c.len);
        EXPECT_STREQ(r, c.want);
        cst_free(r);
    }
    char* b = cst_string_before("a.b.c", ".");
    EXPECT_STREQ(b, "a");
    cst_free(b);
    // Without a match the result is null, not the whole string, so callers must check before using
    // it.
    EXPECT_EQ(cst_string_before("a.b.c", "x"), nullptr);
    char* d = cst_downcase("AbC-1\xc3\x89");
    // Only ASCII letters are lowered; the two bytes of the accented capital pass through
    // unchanged.
    EXPECT_STREQ(d, "abc-1\xc3\x89");
    cst_free(d);
    // The null entry ends the table; the search relies on it, as no length is passed.
    const char* const table[] = {"a", "b", nullptr};
    EXPECT_EQ(cst_member_string("b", table), 1);
    EXPECT_EQ(cst_member_string("", table), 0);

    EXPECT_EQ(utf8_sequence_length(0x41), 1);
    EXPECT_EQ(utf8_sequence_length(static_cast<char>(0x9F)), 1);
    EXPECT_EQ(utf8_sequence_length(static_cast<char>(0xC3)), 2);
    EXPECT_EQ(utf8_sequence_length(static_cast<char>(0xE2)), 3);
    EXPECT_EQ(utf8_sequence_length(static_cast<char>(0xF0)), 4);

    // Splits by character, not by byte: the six bytes give strings of 1, 2 and 3 bytes.
    cst_val* chars = cst_utf8_explode("a\xc3\xa9\xe2\x82\xac");
    ASSERT_EQ(val_length(chars), 3);
    EXPECT_EQ(std::strlen(val_string(val_car(val_cdr(chars)))), 2u);
    EXPECT_EQ(std::strlen(val_string(val_car(val_cdr(val_cdr(chars))))), 3u);
    delete_val(chars);

    struct Ord {
        const char* s;
        int want;
    } ords[] = {{"A", 0x41}, {"\xc3\xa9", 0xE9}, {"\xc1\x81", -1}, {"\xed\xa0\x80", -1}, {"AB", -1}, {"\xc3", -1}};
    // -1 covers more than bad bytes: an overlong form of "A", a surrogate, a sequence cut short,
    // and also a string of more than one character.
    for (auto& o : ords) EXPECT_EQ(cst_utf8_ord_string(o.s), o.want) << o.s;

    // Room for the longest sequence, four bytes, and the terminator that utf8_chr adds; the
    // returned length leaves the terminator out.
    char buf[5];
    EXPECT_EQ(utf8_chr(0x20AC, buf), 3);
    EXPECT_STREQ(buf, "\xe2\x82\xac");
    EXPECT_EQ(utf8_chr(0x1F600, buf), 4);
    EXPECT_STREQ(buf, "\xf0\x9f\x98\x80");
    cst_val* cp = int_val(0xE9);
    cst_val* ch = cst_utf8_chr(cp);
    cst_val* back = cst_utf8_ord(ch);
    EXPECT_EQ(val_int(back), 0xE9);
    // Both conversions return new values, so they are deleted along with the input.
    for (cst_val* v : {cp, ch, back}) delete_val(v);
}

}  // namespace
