/*
 * Checks the step from a word list in print form to JPCommon nodes, and from those nodes to
 * labels. labelsOfList loads the list, converts it with njd2jpcommon and passes the nodes to
 * labelsOf, which makes the labels with the stub in place of the English front end. The texts that
 * reach the stub show how letter words were gathered. The stub's texts and phones are static, so a
 * test that reads them resets the stub first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"
#include "label_fixture.h"

namespace {

using jpcommon_test::EnglishStub;
using jpcommon_test::field;
using jpcommon_test::phones;
using Phones = std::vector<std::string>;

// Copies the labels out, so the result outlives jp. With no label the feature pointer may be null,
// but the size is then 0 and the loop doesn't touch it.
std::vector<std::string> labelsOf(JPCommon& jp) {
    JPCommon_make_label_with(&jp, EnglishStub::parse);
    std::vector<std::string> out;
    const std::string* feature = JPCommon_get_label_feature(&jp);
    for (int i = 0; i < JPCommon_get_label_size(&jp); ++i) out.push_back(feature[i]);
    return out;
}

std::vector<std::string> labelsOfList(const std::string& printForm) {
    NJD njd;
    NJD_load(&njd, printForm);
    JPCommon jp;
    JPCommon_initialize(&jp);
    njd2jpcommon(&jp, &njd);
    return labelsOf(jp);
}

TEST(JtalkMakeLabel, ConvertsFullWidthAscii) {
    EXPECT_EQ(convert_fullwidth_ascii("Ｈｅｌｌｏ　ｗｏｒｌｄ！～"), "Hello world!~");
    EXPECT_EQ(convert_fullwidth_ascii("ａ型，１．５"), "a型,1.5");
    // These stay because they have no ASCII partner in the full-width block: 。 and 、 are CJK
    // punctuation, and ￥ lies beyond ～, the last character that is mapped.
    EXPECT_EQ(convert_fullwidth_ascii("かな。、￥"), "かな。、￥");
    EXPECT_EQ(convert_fullwidth_ascii("\xEF\xBC"), "\xEF\xBC");  // cut short at the end: copied as it is
    EXPECT_EQ(convert_fullwidth_ascii(nullptr), "");
}

TEST(JtalkMakeLabel, LetterWordsAreSpokenAsEnglish) {
    EnglishStub::reset({"eng_x"});
    const std::vector<std::string> labels = labelsOfList(njd_test::lines({
        "ありがとう,感動詞,*,*,*,*,*,ありがとう,アリガトウ,アリガトー,2/4,*,0",
        "。,記号,句点,*,*,*,*,。,、,、,0/0,*,0",
        "Ｈｅｌｌｏ,フィラー,*,*,*,*,*,Ｈｅｌｌｏ,エイチイーエルエルオー,エイチイーエルエルオー,0/10,*,0",
        "，,記号,読点,*,*,*,*,，,、,、,0/0,*,0",
        "ｗｏｒｌｄ,フィラー,*,*,*,*,*,ｗｏｒｌｄ,ダブリューオーアールエルディー,ダブリューオーアールエルディー,0/13,*,0",
    }));
    // The comma after Ｈｅｌｌｏ goes into its text and also ends it, so the stub is asked twice and
    // eng_x appears twice below. The 。 has no letters before it and joins no text.
    EXPECT_EQ(EnglishStub::texts(), (std::vector<std::string>{"Hello,", "world"}));
    // The English phones join ありがとう; the two pauses stay pending and are never spoken.
    EXPECT_EQ(phones(labels), (Phones{"sil", "a", "r", "i", "g", "a", "t", "o", "o", "eng_x", "eng_x", "sil"}));
    // Five morae of アリガトー and one for each of the two English phones.
    EXPECT_EQ(field(labels[1], "/K:"), "1+1-7");
    EXPECT_EQ(field(labels[1], "/C:"), "09_xx+xx");
}

TEST(JtalkMakeLabel, RunsOfLetterWordsAreOneText) {
    EnglishStub::reset({"eng_x"});
    labelsOfList(njd_test::lines({
        "ａ,フィラー,*,*,*,*,*,ａ,エー,エー,0/2,*,0",
        "です,助動詞,*,*,*,特殊・デス,基本形,です,デス,デス,1/2,*,1",
        "ＡＢ,フィラー,*,*,*,*,*,ＡＢ,エービー,エービー,0/4,*,0",
        "Ｃ型,フィラー,*,*,*,*,*,Ｃ型,シー,シー,0/2,*,0",
        "．,記号,*,*,*,*,*,．,、,、,0/0,*,0",
    }));
    // です breaks the run, leaving ａ alone, which is spoken as "er". ＡＢ and Ｃ型 follow each other
    // directly and are joined without a space; a word with letters counts even with a kanji in it.
    // The mark ends the run as a comma, though it is written ．.
    EXPECT_EQ(EnglishStub::texts(), (std::vector<std::string>{"er", "ABC型,"}));
}

TEST(JtalkMakeLabel, NamesAreConverted) {
    NJD njd;
    NJD_load(&njd, njd_test::lines({
                       "行っ,動詞,自立,*,*,五段・カ行促音便,連用タ接続,行く,イッ,イッ,0/2,*,-1",
                       "た,助動詞,*,*,*,特殊・タ,基本形,た,タ,タ,0/1,*,1",
                       "田中,名詞,固有名詞,人名,姓,*,*,田中,タナカ,タナカ,0/3,C2,0",
                       "する,動詞,自立,*,*,サ変・−スル,基本形,する,スル,スル,0/2,*,0",
                       "謎,謎詞,*,*,*,謎型,謎形,謎,ナゾ,ナゾ,0/2,*,0",
                   }));
    JPCommon jp;
    JPCommon_initialize(&jp);
    testing::internal::CaptureStderr();
    njd2jpcommon(&jp, &njd);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> rows;
    for (const JPCommonNode* n = jp.head; n; n = n->next)
        rows.push_back(std::string(n->string) + " " + n->pron + "," + n->pos + "," + n->ctype + "," + n->cform + "," +
                       std::to_string(n->acc) + "," + std::to_string(n->chain_flag));
    // The detailed names shrink to the coarser set that the label writer knows, while accent and
    // chain flag pass through unchanged, -1 included. Unknown names don't drop the word: the part
    // of speech becomes その他, type and form become *.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "行っ イッ,動詞,五段,連用形,0,-1",
                        "た タ,助動詞,助動詞,基本形,0,1",
                        "田中 タナカ,名詞-固有名詞,*,*,0,0",
                        "する スル,動詞,サ行変格,基本形,0,0",
                        "謎 ナゾ,その他,*,*,0,0",
                    }));
    // All three warnings arrive in one captured string, so each is searched for by itself and
    // their order is left open.
    EXPECT_NE(err.find("WARING: convert_pos() in njd2jpcommon: 謎詞 * * * are not appropriate POS.\n"),
              std::string::npos);
    EXPECT_NE(err.find("WARING: convert_ctype() in njd2jpcommon: 謎型 is not appropriate conjugation type.\n"),
              std::string::npos);
    EXPECT_NE(err.find("WARING: convert_cform() in njd2jpcommon: 謎形 is not appropriate conjugation form.\n"),
              std::string::npos);
}

TEST(JtalkMakeLabel, LongLetterRunsGrow) {
    EnglishStub::reset({"eng_x"});
    std::string list;
    for (int i = 0; i < 200; ++i) list += "ａｂｃｄｅ,フィラー,*,*,*,*,*,ａｂｃｄｅ,エー,エー,0/2,*,0\n";
    labelsOfList(list);
    ASSERT_EQ(EnglishStub::texts().size(), 1u);
    // 200 words of five letters, each letter three bytes in full width and one after conversion.
    EXPECT_EQ(EnglishStub::texts()[0].size(), 1000u);
}

TEST(JtalkMakeLabel, RefreshEmptiesTheBuilder) {
    EnglishStub::reset();
    JPCommon jp;
    JPCommon_initialize(&jp);
    EXPECT_EQ(JPCommon_get_label_size(&jp), 0);
    EXPECT_EQ(JPCommon_get_label_feature(&jp), nullptr);
    // Allocated with new and not deleted here: once pushed, the node is reached through jp and
    // goes with the refresh.
    auto* node = new JPCommonNode;
    JPCommonNode_set_pron(node, "カ");
    JPCommonNode_set_pos(node, "名詞-普通名詞");
    JPCommonNode_set_ctype(node, "*");
    JPCommonNode_set_cform(node, "*");
    node->string = "蚊";
    JPCommon_push(&jp, node);
    EXPECT_EQ(labelsOf(jp).size(), 4u);
    // Four again, not eight: making labels replaces the earlier result instead of adding to it.
    EXPECT_EQ(labelsOf(jp).size(), 4u);  // made again from the same nodes
    JPCommon_refresh(&jp);
    EXPECT_EQ(jp.head, nullptr);
    EXPECT_EQ(JPCommon_get_label_size(&jp), 0);
}

}  // namespace
