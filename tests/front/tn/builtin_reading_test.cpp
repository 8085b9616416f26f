// What Chinese readers check first: the spoken form of numbers, dates, times, units and signs
// through the built-in rules, with the type and format each piece was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normalize_line.h"

namespace {

using vyn::tts::Putonghua::CDoNormalization;
using vyn::tts::Putonghua::CTextPiece;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

struct Reading {
    const wchar_t* text;     // as typed (ASCII is folded to full width first)
    const wchar_t* spoken;   // the whole line read
    const wchar_t* type;     // type of the first typed piece
    const wchar_t* format;   // its format
};

// Lines as typed, by what they hold.
const Reading kReadings[] = {
    // Dates and times.
    {L"2011/12/25", L"二零一一年十二月二十五日", L"date", L"ymd"},
    {L"今天是2011/12/25日", L"今天是二零一一年十二月二十五日", L"date", L"ymd"},
    {L"2019-01-01", L"二零一九年一月一日", L"date", L"ymd"},
    {L"12/25/2011", L"二零一一年十二月二十五日", L"date", L"mdy"},
    {L"2019年5月1日", L"二零一九年五月一日", L"number", L"year"},
    {L"2000年2月", L"二零零零年二月", L"number", L"year"},
    {L"80年代", L"八十年代", L"number", L"year"},
    {L"2008-2012年", L"二零零八到二零一二年", L"number", L"year"},
    {L"2011/1/1～2012/1/1", L"二零一一年一月一日到二零一二年一月一日", L"range", L"ymdRange"},
    {L"12:30", L"十二点三十分", L"time", L"time"},
    {L"3:05", L"三点零五分", L"time", L"time"},
    {L"12:30:45", L"十二点三十分四十五秒", L"time", L"time"},
    {L"8:00", L"八点", L"time", L"time"},
    {L"2:00pm", L"下午两点整", L"time", L"time"},
    {L"10:30am", L"上午十点三十分", L"time", L"time"},
    {L"比分3:2", L"比分三比二", L"time", L"proportion"},
    {L"成绩1:30", L"成绩一分三十秒", L"time", L"duration"},
    {L"1'30\"", L"一分三十秒", L"duration", L"duration"},
    {L"星期2", L"星期二", L"number", L"algorismAsEr"},
    // Digits after a date word that hold a month and a day without a separator: the month is 1 to 12
    // and the day the last two digits (３０２ is March 2, never a thirtieth month); before a room word
    // they are a room number.
    {L"截止302", L"截止三月二日", L"number", L"md"},
    {L"截止315", L"截止三月十五日", L"number", L"md"},
    {L"截止113", L"截止一月十三日", L"number", L"md"},
    {L"截止1231", L"截止十二月三十一日", L"number", L"md"},
    {L"截止1105", L"截止十一月五日", L"number", L"md"},
    {L"他住在302房间", L"他住在三零二房间", L"number", L"telegram"},
    {L"会议在1203会议室", L"会议在幺二零三会议室", L"number", L"telegram"},
    // Numbers read by their context.
    {L"他有2个苹果", L"他有两个苹果", L"number", L"liang"},
    {L"2小时", L"两小时", L"number", L"liang"},
    {L"第2名", L"第二名", L"number", L"algorismAsEr"},
    {L"共23人", L"共二十三人", L"number", L"algorism"},
    {L"一共2000元", L"一共两千元", L"number", L"algorism"},
    {L"1,234,567", L"一百二十三万四千五百六十七", L"number", L"algorism"},
    {L"拨打10086", L"拨打幺零零八六", L"number", L"telegram"},
    {L"95588", L"九五五八八", L"number", L"telegram"},
    {L"邮编100084", L"邮编幺零零零八四", L"number", L"telegram"},
    {L"13812345678", L"幺三八幺二三四五六七八", L"number", L"telegram"},
    {L"34567", L"三四五六七", L"number", L"train"},
    // A listed number that is quantified is a count; alone or after a telephone word it is dialled.
    {L"全场10000名观众", L"全场一万名观众", L"number", L"algorism"},
    {L"运送了10010吨", L"运送了一万零一十吨", L"number", L"algorism"},
    {L"这件99元", L"这件九十九元", L"number", L"algorism"},
    {L"10086人工服务", L"幺零零八六人工服务", L"number", L"telegram"},
    {L"电话10000", L"电话幺零零零零", L"number", L"telegram"},
    // An identifier word keeps its number's digits; a date needs a date's evidence.
    {L"编号1001", L"编号幺零零幺", L"number", L"telegram"},
    {L"编号为1212", L"编号为幺二幺二", L"number", L"telegram"},
    {L"会员号是20241001", L"会员号是二零二四幺零零幺", L"number", L"telegram"},
    {L"定于1015", L"定于十月十五日", L"number", L"md"},
    {L"出生于1998", L"出生于一九九八", L"number", L"year"},
    {L"波音747客机", L"波音七四七客机", L"number", L"model"},
    {L"歼-10战斗机", L"歼十战斗机", L"number", L"model"},
    {L"1号线", L"一号线", L"number", L"readOne"},
    {L"第2018期", L"第二零一八期", L"number", L"digitrun"},
    {L"第100期", L"第一百期", L"number", L"digitrun"},
    {L"5+3", L"五加三", L"number", L"expression"},
    {L"气温-5度", L"气温零下五度", L"number", L"measurede"},
    {L"12,3456", L"一二，三四五六", L"numbertwo", L"onebyoneOnebyone"},
    {L"共有12,3456", L"共有十二，三千四百五十六", L"numbertwo", L"algorismAlgorism"},
    // Fractions, percentages and money.
    {L"3/4", L"四分之三", L"fraction", L"fraction"},
    {L"1/2决赛", L"半决赛", L"fraction", L"fraction"},
    {L"50%", L"百分之五十", L"percentage", L"percentage"},
    {L"-12.5%", L"负百分之十二点五", L"percentage", L"percentage"},
    {L"5‰", L"千分之五", L"percentage", L"percentage"},
    {L"20%～30%", L"百分之二十到百分之三十", L"range", L"percentageRange"},
    {L"￥12", L"人民币十二元", L"money", L"money"},
    {L"$100", L"一百美元", L"money", L"money"},
    {L"HK$500", L"港币五百元", L"money", L"money"},
    {L"RMB100", L"人民币一百元", L"money", L"money"},
    {L"$10～$20", L"十美元到二十美元", L"range", L"moneyRange"},
    // Measures, signs and codes.
    {L"3.5kg", L"三点五千克", L"measure", L"measure"},
    {L"气温-5℃", L"气温零下五摄氏度", L"measure", L"measure"},
    {L"室温25℃～30℃", L"室温二十五摄氏度到三十摄氏度", L"measure", L"measure"},
    {L"3m/s", L"三米每秒", L"measure", L"measure"},
    {L"120km/h", L"一百二十公里每小时", L"measure", L"measure"},
    {L"2kg", L"两千克", L"measure", L"measure"},
    {L"5M宽带", L"五兆宽带", L"model", L"model"},
    {L"100m短跑", L"一百米短跑", L"model", L"model"},
    {L"G123次列车", L"Ｇ一二三次列车", L"train", L"train"},
    {L"B2-3出口", L"Ｂ二杠三出口", L"model", L"model"},
    {L"ABC", L"ＡＢＣ", L"model", L"model"},
    {L"2×3", L"二乘以三", L"number", L"expression"},
    {L"行-政", L"行政", L"symbol", L"ignore"},
    {L"甲   乙", L"甲乙", L"kong", L"ignore"},
    {L"他说：“好”", L"他说：“好”", L"puncoriginal", L"str"},
    {L"test@abc.com", L"ｔｅｓｔ艾特ａｂｃ点ｃｏｍ", L"net", L"email"},
    {L"www.example.com", L"ｗｗｗ点ｅｘａｍｐｌｅ点ｃｏｍ", L"net", L"url"},
};

TEST(BuiltinReading, LinesAreReadWithTheTypeAndFormatOfTheirFirstPiece) {
    for (const Reading& r : kReadings) {
        const std::vector<CTextPiece> pieces = tn_test::readPieces(r.text);
        EXPECT_EQ(u8(tn_test::readLine(r.text)), u8(r.spoken)) << u8(r.text);
        for (const CTextPiece& p : pieces) {
            if (p.type.empty()) continue;
            EXPECT_EQ(u8(p.type), u8(r.type)) << u8(r.text);
            EXPECT_EQ(u8(p.format), u8(r.format)) << u8(r.text);
            break;
        }
    }
}

// Say-as types map straight to one format; pieces are read as the SSML segmenter types them.
TEST(BuiltinReading, SayAsTypes) {
    struct Case {
        const wchar_t* type;
        const wchar_t* text;
        const wchar_t* spoken;
    };
    const Case cases[] = {
        {L"sayasnumber", L"1234", L"一千二百三十四"},  {L"sayasdigits", L"1234", L"一二三四"},
        {L"sayastelephone", L"110", L"幺幺零"},        {L"sayasfraction", L"3/4", L"四分之三"},
        {L"sayasscore", L"3:2", L"三比二"},            {L"sayasduration", L"1'30\"", L"一分三十秒"},
        {L"sayasmeasure", L"5kg", L"五千克"},          {L"sayascurrency", L"$5", L"五美元"},
        {L"sayasdate", L"2019/01/01", L"二零一九年一月一日"}, {L"sayasdateymd", L"2019-01-01", L"二零一九年一月一日"},
        {L"sayasdatemd", L"12/25", L"十二月二十五日"},  {L"sayasdateym", L"2019/10", L"二零一九年十月"},
        {L"sayastime", L"12:30", L"十二点三十分"},       {L"sayasnet", L"a.cn", L"ａ点ｃｎ"},
        {L"sayasneturl", L"a.cn", L"ａ点ｃｎ"},          {L"sayasnetemail", L"a@b.cn", L"ａ艾特ｂ点ｃｎ"},
        // Said as a month and a day: with or without a separator; text with no month of 1 to 12 in it
        // is still read field by field.
        {L"sayasdatemd", L"3.15", L"三月十五日"},  {L"sayasdatemd", L"12/1", L"十二月一日"},
        {L"sayasdatemd", L"1/12", L"一月十二日"},  {L"sayasdatemd", L"1225", L"十二月二十五日"},
        {L"sayasdatemd", L"13/5", L"十三月五日"},
    };
    const auto& rules = tn_test::BuiltinRules::get().rules;
    for (const Case& c : cases) {
        std::vector<CTextPiece> pieces(1);
        pieces[0].text = tn_test::fold(c.text);
        pieces[0].type = c.type;
        CDoNormalization::transform(rules, pieces, 0, false);
        EXPECT_EQ(u8(pieces[0].reading), u8(c.spoken)) << u8(c.type) << " " << u8(c.text);
    }
}

TEST(BuiltinReading, ClassifierTypesAndPunctuation) {
    const auto& rules = tn_test::BuiltinRules::get().rules;
    // Pieces given as text and type.
    auto read = [&](std::vector<std::pair<const wchar_t*, const wchar_t*>> given, size_t index) {
        std::vector<CTextPiece> pieces(given.size());
        for (size_t i = 0; i < given.size(); ++i) {
            pieces[i].text = tn_test::fold(given[i].first);
            pieces[i].type = given[i].second;
        }
        CDoNormalization::transform(rules, pieces, static_cast<int>(index), false);
        return std::make_pair(u8(pieces[index].format), u8(pieces[index].reading));
    };
    // Year and month written as a fraction: read as a date near date words, else as a fraction.
    EXPECT_EQ(read({{L"截至", L""}, {L"2019/10", L"dateyma"}}, 1).second, "十分之两千零一十九");
    EXPECT_EQ(read({{L"2019/10", L"dateyma"}, {L"以来", L""}}, 0).first, "ym");
    EXPECT_EQ(read({{L"2019/10", L"dateyma"}, {L"以来", L""}}, 0).second, "二零一九年十月");
    EXPECT_EQ(read({{L"3/4", L"dateymb"}}, 0).first, "expression");
    EXPECT_EQ(read({{L"每片", L""}, {L"3/4", L"dateymb"}, {L"药", L""}}, 1).first, "telegram");
    EXPECT_EQ(read({{L"不到", L""}, {L"3/4", L"dateymc"}}, 1).first, "algorism");
    // Punctuation pieces are read only in the readout mode; their own rules ignore them.
    std::vector<CTextPiece> punct(1);
    punct[0].text = L"，";
    punct[0].type = L"punctuation";
    punct[0].reading = L"kept";
    CDoNormalization::transform(rules, punct, 0, false);
    EXPECT_EQ(u8(punct[0].reading), "kept");
    EXPECT_EQ(punct[0].format, L"");
    punct[0].mode = L"readout";
    CDoNormalization::transform(rules, punct, 0, false);
    EXPECT_EQ(punct[0].format, L"ignore");
    EXPECT_EQ(punct[0].reading, L"");
    // A unit list with a Chinese numeral before it.
    EXPECT_EQ(read({{L"三", L""}, {L"km/h", L"measuretwo"}}, 1).second, "公里每小时");
    EXPECT_EQ(read({{L"km/h", L"measuretwo"}}, 0).first, "readout");
}

// The one-by-one reading with the built-in per-character rules.
TEST(BuiltinReading, OneByOne) {
    const auto& rules = tn_test::BuiltinRules::get().rules;
    struct Case {
        const wchar_t* text;
        int flags;
        const wchar_t* reading;
    };
    const Case cases[] = {{L"123", 0, L"一二三"}, {L"123", 1, L"幺二三"}, {L"200", 8, L"两百"}, {L"5", 8, L"五"},
                          {L"205", 8, L"二零五"}, {L"1/2", 100, L"幺、二"}, {L"", 0, L""},
                          {L"①Ⅱ", 0, L"一二"}, {L"a+b", 0, L"ａ加ｂ"}};
    for (const Case& c : cases)
        EXPECT_EQ(u8(CDoNormalization::readOneByOne(rules, tn_test::fold(c.text), c.flags)), u8(c.reading));
    // keepone reads the first character through readOne.
    std::vector<CTextPiece> pieces(1);
    pieces[0].text = tn_test::fold(L"123");
    pieces[0].type = L"x";
    pieces[0].format = L"keepone";
    CDoNormalization::transform(rules, pieces, 0, false);
    EXPECT_EQ(pieces[0].reading, L"一");
}

}  // namespace
