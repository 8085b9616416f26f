// Number readings of the built Mandarin front end over the hand-checked table number_readings.tsv, the
// trained number classifier over the same table, and the number classifiers' file as the voice builder
// reads it (malformed files refused with their line; the built front model carries the classifiers).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/interface/front_container.h"
#include "front/interface/interface.h"
#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/gen_feature.h"
#include "front/tn/maxent_tn.h"
#include "front/tn/t2s_model.h"
#include "front/tn/text_normalize.h"
#include "front/tn/text_segment.h"
#include "front/tn/tn_model.h"
#include "front_model_builder.h"
#include "mandarin_dictionary.h"
#include "writers/byte_writer.h"
#include "writers/maxent_blob_writer.h"

namespace {

using vyn::tts::Putonghua::CTextNormalize;
using vyn::tts::Putonghua::CTextPiece;

// Checks how numbers in Mandarin text are read: by the whole built front end, by the trained
// classifier alone, and by the voice's rule texts together with small classifiers made in the
// test. A table of sentences with number, reading and class serves the first two. Rules split a
// sentence into pieces with a type and a format, and a digit string whose format stays "none" is
// the classifier's to decide. The remaining tests cover the classifier file's parser and its way
// into a front model. Tests that need a built voice or the trained classifier file are skipped
// when it is absent.
struct Row {
    std::string sentence, number, reading, cls, note;
    int line = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It relies on readTable() having moved a later "known miss" to the front of the note.
    bool knownMiss() const { return note.rfind("known miss", 0) == 0; }
};

// Returns the well-formed rows. Blank lines and # lines are passed over but still counted, so a
// reported number is the line in the file. A row with a wrong field count fails the test and is
// left out, and reading goes on. A file that cannot be opened simply gives no rows.
std::vector<Row> readTable() {
    std::ifstream in(std::string(TTS_ZH_NUMBERS_DIR) + "/number_readings.tsv");
    std::vector<Row> rows;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        // A tab at the very end yields no further field, so a row with an empty note has four
        // fields and is refused; the note has to hold something.
        for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
        if (f.size() != 5) {
            ADD_FAILURE() << "number_readings.tsv line " << n << ": " << f.size() << " fields, not 5";
            continue;
        }
        Row r{f[0], f[1], f[2], f[3], f[4], n};
        // A note may say something else first: "price; known miss: unit" becomes "known miss:
        // unit", which knownMiss() then recognises.
        const size_t noteAt = r.note.find(';');
        if (noteAt != std::string::npos && r.note.find("known miss", noteAt) != std::string::npos)
            r.note = r.note.substr(r.note.find("known miss", noteAt));
        rows.push_back(std::move(r));
    }
    return rows;
}

// ASCII signs and digits in full width, as the driver's converter writes them.
std::string fullWidth(const std::string& utf8) {
    std::wstring w = vyn::str::mbstowcs(utf8, vyn::str::eUTF8);
    // The full-width forms lie 0xFEE0 above ASCII: '4' is 0x34 and becomes U+FF14. The blank,
    // 0x20, lies below the range and stays as it is, as do Chinese characters.
    for (wchar_t& c : w)
        if (c >= 0x21 && c <= 0x7E) c = static_cast<wchar_t>(c + 0xFEE0);
    return vyn::str::wcstombs(w, vyn::str::eUTF8);
}

TEST(ZhNumberReadings, TableIsWhole) {
    const std::vector<Row> rows = readTable();
    // This is where a missing or truncated table shows, since the other tests would loop over few
    // rows or none.
    ASSERT_GE(rows.size(), 40u);
    size_t n = 0, c = 0, t = 0;
    for (const Row& r : rows) {
        // The later tests look for the number as a piece of its sentence, so it has to occur there
        // literally.
        EXPECT_NE(r.sentence.find(r.number), std::string::npos) << "line " << r.line;
        EXPECT_TRUE(r.cls == "N" || r.cls == "C" || r.cls == "T" || r.cls == "-") << "line " << r.line;
        n += r.cls == "N";
        c += r.cls == "C";
        t += r.cls == "T";
    }
    EXPECT_GT(n, 5u);
    EXPECT_GT(c, 5u);
    EXPECT_GT(t, 5u);
}

TEST(ZhNumberReadings, BuiltFrontEndReadsEveryRow) {
    const std::string path = std::string(TTS_VOICES_DIR) + "/mandarin.front";
    if (!std::ifstream(path).good()) GTEST_SKIP() << "no built Mandarin voice at " << path;
    text_analyzer ta(path.c_str(), nullptr);
    ASSERT_TRUE(ta.ok());
    size_t right = 0, misses = 0, total = 0;
    for (const Row& r : readTable()) {
        std::string text = r.sentence;
        std::vector<core_type::fragment> fragments;
        std::vector<core_type::norm_piece> pieces;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, pieces, labels, 'c', alignment);
        // The pieces hold the converted text, so the table's number must be widened before the two
        // can be equal.
        const std::string number = fullWidth(r.number);
        // Starts as a list of all pieces, so that a row whose number was split or merged fails
        // with a message showing what the front end made of the sentence.
        std::string got = "(no piece " + r.number + " among";
        for (const core_type::norm_piece& p : pieces) got += " [" + p.text + ": " + p.norm_text + "]";
        got += ")";
        // If several pieces have the same text, the last one gives the reading.
        for (const core_type::norm_piece& p : pieces)
            if (p.text == number) got = p.norm_text;
        ++total;
        // A known miss never fails the test. It is printed with its present reading, and with a
        // hint to drop the note once that reading is right. It adds to the total but not to the
        // right ones.
        if (r.knownMiss()) {
            ++misses;
            std::cout << "line " << r.line << " (" << r.note << "): " << got << "\n";
            if (got == r.reading) std::cout << "line " << r.line << " is now read right: drop its known-miss note\n";
            continue;
        }
        EXPECT_EQ(got, r.reading) << "line " << r.line << ": " << r.sentence;
        right += got == r.reading;
    }
    std::cout << "number readings right: " << right << " of " << total << " (known misses: " << misses << ")\n";
}

// The half-width ¥, £ and ¢ are read as their full-width forms, by the money rules, not dropped.
TEST(ZhNumberReadings, HalfWidthCurrencySignsReadAsMoney) {
    const std::string path = std::string(TTS_VOICES_DIR) + "/mandarin.front";
    if (!std::ifstream(path).good()) GTEST_SKIP() << "no built Mandarin voice at " << path;
    text_analyzer ta(path.c_str(), nullptr);
    ASSERT_TRUE(ta.ok());
    const std::pair<const char*, const char*> cases[] = {
        {"售价¥299", "售价人民币两百九十九元"}, {"售价£15", "售价十五英镑"}, {"找零¢50", "找零五十美分"}};
    for (const auto& [sentence, reading] : cases) {
        std::string text = sentence;
        std::vector<core_type::fragment> fragments;
        std::vector<core_type::norm_piece> pieces;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, pieces, labels, 'c', alignment);
        std::string got;
        // Pieces without a reading of their own contribute their text, so the whole sentence is
        // compared. That also shows the unit being moved: in ¥299 the sign stands before the
        // digits, but 元 is read after them.
        for (const core_type::norm_piece& p : pieces) got += p.norm_text.empty() ? p.text : p.norm_text;
        EXPECT_EQ(got, reading) << sentence;
    }
}

// The trained "number1" classifier from its file, as the voice builder writes it into the front model.
bool loadNumberClassifier(MaxentModel_TN& model, std::string& error) {
    std::string text;
    if (!tts::voices::readTextFile(std::string(TTS_VOICES_DATA) + "/" + tts::voices::kTrainedNumbersFile, text, &error))
        return false;
    std::vector<tts::tools::MaxentBlob> blobs;
    if (!tts::voices::parseNumberClassifiers(text, blobs, &error)) return false;
    for (const auto& blob : blobs) {
        // Other classifiers in the file are passed over; the first blob named number1 decides the
        // result.
        if (blob.name != "number1") continue;
        tts::tools::ByteWriter w;
        if (!tts::tools::writeMaxentBlob(w, blob)) return false;
        const std::string bytes = w.str();
        model.load_bin(bytes.data(), bytes.size());
        // A model that comes out of loading without classes counts as a failure.
        return !model.outcomes.empty();
    }
    error = "no number1 classifier";
    return false;
}

TEST(ZhNumberReadings, TrainedClassifierOnTheTable) {
    MaxentModel_TN model;
    std::string error;
    // Only an absent file skips the test; one that is there but cannot be parsed fails at the
    // assertion below.
    if (!std::ifstream(std::string(TTS_VOICES_DATA) + "/" + tts::voices::kTrainedNumbersFile).good())
        GTEST_SKIP() << "no trained number classifiers in " << TTS_VOICES_DATA;
    ASSERT_TRUE(loadNumberClassifier(model, error)) << error;
    // The order matters as well as the names: with no weight for any predicate the model answers
    // its first class, here N.
    EXPECT_EQ(model.outcomes, (std::vector<std::string>{"N", "C", "T"}));
    // The classes that some predicate speaks for: those the training data held.
    std::set<std::string> trained;
    for (const auto& w : model.weights)
        if (w.second > 0) trained.insert(w.first.substr(w.first.rfind('_') + 1));

    // The built-in rules serve to split the sentences and to type the neighbouring pieces; the
    // type and format of the number itself are replaced below.
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    {
        const std::wstring t = vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinNormalizationRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(t);
        rules.initialize(in);
        const std::wstring s = vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> sin(s);
        symbols.initialize(sin);
    }
    size_t asked = 0, right = 0, trainedAsked = 0, trainedRight = 0;
    std::string wrong;
    for (const Row& r : readTable()) {
        // A dash means that the row has no class to compare, so it does not enter the counts.
        if (r.cls == "-") continue;
        std::vector<CTextPiece> pieces;
        vyn::tts::Putonghua::CTextSegment segmenter;
        segmenter.segmentText(vyn::str::mbstowcs(fullWidth(r.sentence), vyn::str::eUTF8), pieces, rules, symbols);
        const std::wstring number = vyn::str::mbstowcs(fullWidth(r.number), vyn::str::eUTF8);
        // The piece count stands for "not found"; a later piece with the same text replaces an
        // earlier one.
        size_t at = pieces.size();
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].text == number) at = i;
        // Ends the test at the first row whose number is not a piece, since the index is used
        // right below.
        ASSERT_LT(at, pieces.size()) << "line " << r.line << ": no piece " << r.number;
        // Gives the piece the type and format that the voice's rules leave on an undecided digit
        // string, whatever the built-in rules chose, so the classifier is asked about every row
        // with a class.
        pieces[at].type = L"numberX";
        pieces[at].format = L"none";
        vyn::tts::Putonghua::Number1TN features;
        features.init_word_lst(pieces, static_cast<int>(at));
        // The qualified call runs the base class's own version, and the next line runs that of
        // Number1TN. Both need the word list set just before, and the predicates are collected
        // only after them.
        features.GenFeature::init_feat_dict();
        features.init_feat_dict();
        std::vector<std::string> predicates = features.get_contexts();
        const std::string got = model.eval(predicates);
        ++asked;
        // Two scores are kept: one over all rows asked, which is only printed, and one over rows
        // whose class has a positive weight, which has to pass. A T row in a model without
        // positive T weights thus lowers the first score and leaves the second alone.
        const bool taught = trained.count(r.cls) > 0;
        trainedAsked += taught;
        trainedRight += taught && got == r.cls;
        if (got == r.cls)
            ++right;
        else
            wrong += "  line " + std::to_string(r.line) + " " + r.number + ": " + got + " for " + r.cls + "\n";
    }
    std::cout << "number1 classes right: " << right << " of " << asked << " (of the classes it was trained on: "
              << trainedRight << " of " << trainedAsked << ")\n" << wrong;
    // Well above the most frequent class alone (a damaged export answers one class for every row) over
    // the classes the corpus taught it; the corpus holds no number with a telephone or room word.
    EXPECT_GE(static_cast<double>(trainedRight), 0.8 * static_cast<double>(trainedAsked)) << wrong;
}

// The Mandarin voice's own rule texts, parsed as the normaliser parses a front model's texts.
struct VoiceRules {
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    // Has to succeed before pieces() is used, as it fills both rule sets. If either file cannot be
    // read it returns false with the reason, before anything is parsed.
    bool read(std::string& error) {
        std::string norm, sym;
        const std::string dir = std::string(TTS_VOICES_DATA) + "/";
        if (!tts::voices::readTextFile(dir + tts::voices::kVoiceNormalizationRulesFile, norm, &error) ||
            !tts::voices::readTextFile(dir + tts::voices::kVoiceSymbolRulesFile, sym, &error))
            return false;
        const std::wstring t = vyn::str::mbstowcs(norm, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(t);
        rules.initialize(in);
        const std::wstring s = vyn::str::mbstowcs(sym, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> sin(s);
        symbols.initialize(sin);
        return true;
    }
    // The sentence is widened before it is split, so callers have to compare piece texts in full
    // width too.
    std::vector<CTextPiece> pieces(const std::string& sentence) const {
        std::vector<CTextPiece> out;
        vyn::tts::Putonghua::CTextSegment segmenter;
        segmenter.segmentText(vyn::str::mbstowcs(fullWidth(sentence), vyn::str::eUTF8), out, rules, symbols);
        return out;
    }
};

// The voice types plain digit strings "numberX": a word or a shape that decides keeps its reading,
// and only a string nothing decides is left "none", for the classifier.
TEST(ZhVoiceRuleTexts, OnlyUndecidedDigitStringsAreLeftToTheClassifier) {
    VoiceRules v;
    std::string error;
    ASSERT_TRUE(v.read(error)) << error;
    // Every interpret result names a format ("none" included), as in the built-in texts.
    for (const auto& [type, list] : v.rules.interpretRules) {
        for (const auto& rule : list) {
            // These three results are accepted without an entry among the formats; any other has
            // to name one that exists.
            if (rule.result == L"str" || rule.result == L"w" || rule.result == L"m") continue;
            EXPECT_EQ(v.rules.formatRules.count(rule.result), 1u) << vyn::str::wcstombs(rule.result, vyn::str::eUTF8);
        }
    }
    struct Case {
        const char* sentence;
        const char* number;
        const wchar_t* type;
        const wchar_t* format;
    };
    // Only 4096 and 42 end up as "none". Context takes a string away from the classifier: 1001
    // after 编号 is a telegram here, while the next test leaves 1001 after 大小是 open. Shape does so
    // too: a single 5 is an algorism, and 05 with its leading zero is telegramAsYi. The last two
    // rows have other types, so the classifier for plain digit strings does not apply to them.
    const Case cases[] = {
        {"缓冲区大小是4096", "4096", L"numberX", L"none"},
        {"答案是42", "42", L"numberX", L"none"},
        {"全场10000名观众", "10000", L"numberX", L"algorism"},
        {"请拨打10010咨询", "10010", L"numberX", L"telegram"},
        {"10010", "10010", L"numberX", L"telegram"},
        {"编号1001", "1001", L"numberX", L"telegram"},
        {"他出生于1998", "1998", L"numberX", L"year"},
        {"号码62751234", "62751234", L"numberX", L"telegram"},
        {"序列12345678", "12345678", L"numberX", L"telegram"},  // seven digits or more: by shape
        {"选05", "05", L"numberX", L"telegramAsYi"},
        {"选5", "5", L"numberX", L"algorism"},
        {"约等于3.14", "3.14", L"number", L"algorism"},  // not a plain digit string
        {"下降了-3.5%", "-3.5%", L"percentage", L"percentage"},
    };
    for (const Case& c : cases) {
        const std::vector<CTextPiece> pieces = v.pieces(c.sentence);
        const std::wstring number = vyn::str::mbstowcs(fullWidth(c.number), vyn::str::eUTF8);
        const CTextPiece* found = nullptr;
        for (const CTextPiece& p : pieces)
            if (p.text == number) found = &p;
        // Stops the test when there is no such piece, because the pointer is followed in the next
        // lines.
        ASSERT_NE(found, nullptr) << c.sentence;
        EXPECT_EQ(found->type, c.type) << c.sentence;
        EXPECT_EQ(found->format, c.format) << c.sentence;
    }
}

// What the classifier answers is what the voice says; a piece it leaves open (no classifier, or a
// label of no reading) is still read, by the shape of its digits.
TEST(ZhVoiceRuleTexts, TheClassifierChoosesTheReading) {
    VoiceRules v;
    std::string error;
    ASSERT_TRUE(v.read(error)) << error;
    // Builds a classifier with a fixed answer by way of the real parser and writer. Its single
    // weight sits on default=default and not on a neighbouring word, so the given class wins in
    // whatever sentence it is asked about.
    auto classifier = [](const char* cls) {
        std::vector<tts::tools::MaxentBlob> blobs;
        std::string e;
        const std::string text = std::string("classes\tnumber1\tN\tC\tT\nweight\tnumber1\tdefault=default\t") + cls + "\t5\n";
        EXPECT_TRUE(tts::voices::parseNumberClassifiers(text, blobs, &e)) << e;
        tts::tools::ByteWriter w;
        // A failed parse above does not stop the lambda, so at() is used: with no blob it throws
        // instead of reading past the end.
        EXPECT_TRUE(tts::tools::writeMaxentBlob(w, blobs.at(0)));
        const std::string bytes = w.str();
        MaxentModel_TN m;
        m.load_bin(bytes.data(), bytes.size());
        return m;
    };
    struct Case {
        const char* label;  // nullptr: no classifier
        const char* sentence;
        const char* reading;
    };
    // The same 1001 is read as a quantity for N, digit by digit for C, and digit by digit with 幺
    // for the ones under T. Without a classifier the length decides: 42 is a quantity, the four
    // digits of 5678 and 1001 are read singly, and the six of 100200 singly with 幺.
    const Case cases[] = {
        {"N", "缓冲区大小是1001", "缓冲区大小是一千零一"},
        {"C", "缓冲区大小是1001", "缓冲区大小是一零零一"},
        {"T", "缓冲区大小是1001", "缓冲区大小是幺零零幺"},
        {"T", "全场10000名观众", "全场一万名观众"},  // decided by the rules: the classifier is not asked
        {nullptr, "缓冲区大小是1001", "缓冲区大小是一零零一"},
        {nullptr, "答案是42", "答案是四十二"},
        {nullptr, "值为5678", "值为五六七八"},
        {nullptr, "值为100200", "值为幺零零二零零"},
    };
    for (const Case& c : cases) {
        std::vector<CTextPiece> pieces = v.pieces(c.sentence);
        CTextNormalize::Classifiers classifiers;
        // Without a label the map stays empty, which is the case of a voice that has no
        // classifier.
        if (c.label != nullptr) classifiers["number1"] = classifier(c.label);
        std::vector<core_type::norm_piece> normPieces;
        std::string out;
        CTextNormalize::Alignment alignment;
        CTextNormalize normaliser;
        normaliser.doNormalize(pieces, normPieces, out, v.rules, classifiers, alignment);
        EXPECT_EQ(out, fullWidth(c.reading)) << (c.label ? c.label : "no classifier") << " " << c.sentence;
    }
}

TEST(ZhNumberClassifierFile, MalformedFilesAreRefusedWithTheirLine) {
    const std::string good =
        "# hand-written\n"
        "classes\tnumber1\tN\tC\tT\n"
        "weight\tnumber1\tC+1=年\tC\t2.5\n"
        "weight\tnumber1\tLEFT_HAS_WORD4=T\tT\t3\n";
    std::vector<tts::tools::MaxentBlob> blobs;
    std::string error;
    ASSERT_TRUE(tts::voices::parseNumberClassifiers(good, blobs, &error)) << error;
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0].features.size(), 2u);
    EXPECT_EQ(blobs[0].features[0].templ, 5);  // C+1
    EXPECT_EQ(blobs[0].features[1].templ, 45);  // LEFT_HAS_WORD4

    struct Case {
        std::string text;
        const char* reason;
    };
    // Each case adds one bad line to the good text, except the first, which stands alone so that
    // its weight comes before any classes line. A weight counts as a duplicate by predicate and
    // class together: C+1=年 for C is refused although its value differs from the 2.5 already
    // given. The reasons are matched as parts of the message, so its wording around them may
    // change.
    const Case cases[] = {
        {"weight\tnumber1\tC+1=年\tC\t1\n", "line 1: weight before"},
        {good + "classes\tnumber1\tN\tC\n", "line 5: number1 named twice"},
        {good + "classes\tnumber9\tN\tC\n", "unknown classifier"},
        {good + "classes\ttime\tT\tT\n", "listed twice"},
        {good + "classes\ttime\tT\t\n", "empty class"},
        {good + "classes\ttime\n", "bad classes"},
        {good + "weight\tnumber1\tC+9=x\tN\t1\n", "unknown template C+9"},
        {good + "weight\tnumber1\tC+1\tN\t1\n", "predicate without ="},
        {good + "weight\tnumber1\tC+1=" + std::string(128, 'x') + "\tN\t1\n", "longer than 127"},
        {good + "weight\tnumber1\tC+1=年\tP\t1\n", "unknown class P"},
        {good + "weight\tnumber1\tC+1=年\tN\tx\n", "bad weight value"},
        {good + "weight\tnumber1\tC+1=年\tN\n", "bad weight"},
        {good + "weight\tnumber1\tC+1=年\tC\t1\n", "line 5: weight listed twice"},
        {good + "bias\t1\n", "line 5: unknown line"},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(tts::voices::parseNumberClassifiers(k.text, blobs, &error)) << k.text;
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
    }
}

TEST(ZhNumberClassifierFile, FrontModelCarriesTheClassifiers) {
    tts::voices::MandarinDictionary dict;
    dict.numberModel =
        "classes\tnumber1\tN\tC\tT\n"
        "weight\tnumber1\tC+1=年\tC\t2.5\n"
        "classes\ttime\tT\tP\tD\n"
        "weight\ttime\tLEFT_HAS_WORD3=T\tP\t4\n";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(tts::voices::buildFrontModel(dict, false, bytes, &error)) << error;
    front::FrontContainer container;
    ASSERT_TRUE(container.open(bytes.data(), bytes.size()));
    tts::Cursor cursor = container.blocks();
    // Both models read from the one cursor, the converter first. It is not used afterwards and
    // stands here to keep that order.
    t2s::t2s_model converter(cursor);
    tn::tn_model normaliser(&cursor, container.version().c_str());
    ASSERT_TRUE(normaliser.ok());
    ASSERT_EQ(normaliser.classifiers.size(), 2u);
    // Looking up a name in the map would create an empty model for one that is absent; the count
    // checked above and the answers below show that both are the loaded ones.
    MaxentModel_TN& number1 = normaliser.classifiers["number1"];
    // Only C+1=年 has a weight in this model, 2.5 for C, so C beats N and T, which have none;
    // default=default adds nothing.
    std::vector<std::string> year = {"C+1=年", "default=default"};
    EXPECT_EQ(number1.eval(year), "C");
    std::vector<std::string> none = {"C+1=元"};
    EXPECT_EQ(number1.eval(none), "N");  // no weight: the first class
    std::vector<std::string> score = {"LEFT_HAS_WORD3=T"};
    EXPECT_EQ(normaliser.classifiers["time"].eval(score), "P");

    // The voice's texts are packed with the classifiers, both of them or neither.
    dict.symbolRules = "x";
    EXPECT_FALSE(tts::voices::buildFrontModel(dict, false, bytes, &error));
    EXPECT_NE(error.find("pairs"), std::string::npos) << error;
    // With the unpaired text still set, the next build could fail for that reason and not for the
    // number line under test.
    dict.symbolRules.clear();

    // Becomes the fifth line of the number text; Q is not among the classes T, P and D listed for
    // time. The builder has to pass on the parser's line number and name the text it came from.
    dict.numberModel += "weight\ttime\tC-1=x\tQ\t1\n";
    EXPECT_FALSE(tts::voices::buildFrontModel(dict, false, bytes, &error));
    EXPECT_NE(error.find("numbers line 5"), std::string::npos) << error;
}

}  // namespace
