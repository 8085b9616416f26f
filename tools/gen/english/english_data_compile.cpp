// english_data_compile: turns the English data generators' text descriptions into the C++ sources of
// the compiled-in tables, through the lexicon and CART writers.
//
//   english_data_compile lexicon DESCRIPTION OUT.cpp HEADER-LINE
//     DESCRIPTION: "entries N", N lines "POS WORD PHONE...", "dropped K", K lines "WORD PHONE..." (words
//     left to the letter-to-sound trees), "index I0 .. I25", "nodes M", M lines "FEATURE VALUE YES NO"
//     (letter-to-sound nodes). Before writing, every entry is looked up in the encoded lexicon and every
//     dropped word is said by the trees; any difference fails.
//   english_data_compile carts OUT.cpp HEADER-LINE TREE-FILE...
//     TREE-FILE: "tree SYMBOL NAMES-SYMBOL" (NAMES-SYMBOL "-": the tree's own names are written),
//     then the nodes in preorder, one a line: "? FEATURE is|less|greater VALUE" or
//     "? FEATURE in V1,V2,..." (a question, followed by its yes subtree, then its no subtree) or
//     "= ANSWER" (a leaf). Blank lines, indentation and lines from "#" on are ignored.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "front-english/cmu_lex_data.h"
#include "front-english/cst_cart.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_lts.h"
#include "writers/english_cart_writer.h"
#include "writers/english_lexicon_writer.h"

namespace {

using namespace tts::tools::english;

// Returns false so that callers can report and leave in one statement, or use it as the right side
// of || in a bool result.
bool fail(const std::string& why) {
    std::cerr << "english_data_compile: " << why << "\n";
    return false;
}

// Binary mode keeps the line ends as they stand in text. A path that cannot be opened leaves the
// stream in a failed state, which the return line turns into the message.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out) || fail("cannot write " + path);
}

// Takes ownership of the list: the strings are copied out and the list is then deleted, so a
// lex_lookup result may be passed here once and not used afterwards. A null list gives an empty
// string.
std::string joined(cst_val* list) {
    std::string out;
    for (const cst_val* v = list; v; v = val_cdr(v)) out += (out.empty() ? "" : " ") + std::string(val_string(val_car(v)));
    delete_val(list);
    return out;
}

// Gives the expected side of the comparisons in verify, so it must space the phones exactly as the
// list overload does.
std::string joined(const std::vector<std::string>& phones) {
    std::string out;
    for (const std::string& p : phones) out += (out.empty() ? "" : " ") + p;
    return out;
}

// Words answered before the entry table (special words and added entries), whose table entries a
// lookup never reaches.
bool answeredEarlier(const std::string& word) {
    // In the table walked below, a headword is compared from its second character on, so a stored
    // "xfoo" answers for the word "foo". The table ends at a null pointer.
    if (word == "audio") return true;
    for (const char* const* const* e = cmu_lex_added_entries; *e; ++e)
        if (word == (*e)[0] + 1) return true;
    return false;
}

// Looks every entry up in the encoded lexicon and says every dropped word with the trees.
bool verify(const EncodedLexicon& lex, const LtsRulesData& lts, const std::vector<LexEntry>& entries,
            const std::vector<LexEntry>& dropped) {
    // The rules and the lexicon record built below hold bare pointers into model, ltsPhones, lts
    // and lex, so these must stay alive and unchanged until the last lookup.
    const std::vector<uint8_t> model = ltsModelBytes(lts.nodes);
    std::vector<const char*> ltsPhones;
    for (const std::string& p : lts.phones) ltsPhones.push_back(p.c_str());
    // The phone list is closed by a null pointer, like the compiled-in table its names were copied
    // from.
    ltsPhones.push_back(nullptr);
    const cst_lts_rules rules = {"cmu", lts.letterIndex.data(), model.data(), ltsPhones.data(), 0, 4, 1, nullptr, 0,
                                 static_cast<int32_t>(lts.letterIndex.size()), static_cast<int32_t>(lts.nodes.size()),
                                 static_cast<int32_t>(lts.phones.size())};
    // Slot 0 stays null and code i goes to slot i + 1, so the first code is found under byte 1 and
    // at most 255 codes fit. The slots borrow the text of the strings instead of copying it.
    auto slots = [](const std::vector<std::string>& codes) {
        std::vector<const char*> s(256, nullptr);
        for (size_t i = 0; i < codes.size(); ++i) s[i + 1] = codes[i].c_str();
        return s;
    };
    const std::vector<const char*> phoneSlots = slots(lex.phoneCodes), keySlots = slots(lex.keyCodes);
    // The braces zero the fields that are not set below.
    cst_lexicon l{};
    l.name = "cmu";
    l.num_entries = lex.numEntries;
    l.data = lex.data.data();
    l.num_bytes = static_cast<int32_t>(lex.data.size());
    l.phone_table = cmu_lex_phone_table;
    // The same count of names that compileLexicon copies for the encoder; the two must change
    // together.
    l.phone_table_size = 56;
    l.phones_huff_table = phoneSlots.data();
    l.entries_huff_table = keySlots.data();
    l.lts_rules = &rules;
    size_t bad = 0;
    // Counts each difference but prints only the first ten, so an error that hits many words does
    // not flood the output while the total stays right.
    auto report = [&](const std::string& what) {
        if (++bad <= 10) std::cerr << "english_data_compile: " << what << "\n";
    };
    for (const LexEntry& e : entries) {
        if (answeredEarlier(e.word)) continue;
        const std::string pos(1, e.pos);
        const std::string got = joined(lex_lookup(&l, e.word.c_str(), pos.c_str(), nullptr));
        if (got != joined(e.phones)) report(pos + " " + e.word + ": looked up as \"" + got + "\"");
        // Matching phones are not enough: the lookup falls back to the letter-to-sound trees,
        // which may happen to say the word correctly, so its presence in the table is tested
        // apart.
        if (!in_lex(&l, e.word.c_str(), pos.c_str())) report(pos + " " + e.word + ": not in the lexicon");
    }
    for (const LexEntry& e : dropped) {
        const std::string got = joined(lex_lookup(&l, e.word.c_str(), nullptr, nullptr));
        if (got != joined(e.phones)) report(e.word + ": said as \"" + got + "\" by the trees");
        // The reverse of the entry test: if the word were found in the table, the phones compared
        // above would not show what the trees say.
        if (in_lex(&l, e.word.c_str(), nullptr)) report(e.word + ": dropped but in the lexicon");
    }
    std::cout << "checked " << entries.size() << " entries and " << dropped.size() << " dropped words: " << bad
              << " differences\n";
    return bad == 0;
}

// Reads line by line because the number of phones varies. The stream must stand at the start of a
// line, and out must come in empty, since its final size is compared with count.
bool readWordLines(std::istream& in, size_t count, bool withPos, std::vector<LexEntry>& out) {
    std::string line;
    for (size_t i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream ls(line);
        LexEntry e;
        // Dropped words carry no part of speech, so the "0" remains and becomes e.pos. With
        // withPos, "n cat k ae t" gives pos "n", the word "cat" and three phones.
        std::string pos = "0", phone;
        if (withPos) ls >> pos;
        ls >> e.word;
        // A blank line is refused here too, because its word stays empty.
        if (pos.size() != 1 || e.word.empty()) return fail("bad entry line: " + line);
        e.pos = pos[0];
        while (ls >> phone) e.phones.push_back(phone);
        out.push_back(std::move(e));
    }
    return out.size() == count || fail("fewer lines than announced");
}

// Reads the sections of the description in their fixed order, encodes the entries and has verify
// look them up again. The source is written only after that succeeds, so a failed check leaves OUT
// as it was.
bool compileLexicon(const std::string& descPath, const std::string& outPath, const std::string& header) {
    std::ifstream in(descPath);
    if (!in) return fail("cannot read " + descPath);
    std::string word;
    size_t count = 0;
    if (!(in >> word >> count) || word != "entries") return fail("expected \"entries N\"");
    std::string line;
    // The >> above stops right behind the number. Without dropping the rest of that line,
    // readWordLines would take it for a first, blank entry.
    std::getline(in, line);
    std::vector<LexEntry> entries, dropped;
    if (!readWordLines(in, count, true, entries)) return false;
    if (!(in >> word >> count) || word != "dropped") return fail("expected \"dropped K\"");
    std::getline(in, line);
    if (!readWordLines(in, count, false, dropped)) return false;
    LtsRulesData lts;
    // The description holds no phone names for the trees; they come from the compiled-in table, in
    // its order and up to its closing null.
    for (const char* const* p = cmu_lts_phone_table; *p; ++p) lts.phones.emplace_back(*p);
    if (!std::getline(in, line)) return fail("expected the letter index");
    {
        // The index does not announce its length, so the end of the line bounds it. Reading
        // numbers from the file stream until one fails would leave that stream failed before the
        // "nodes" section.
        std::istringstream ls(line);
        ls >> word;
        if (word != "index") return fail("expected \"index ...\"");
        unsigned v;
        while (ls >> v) lts.letterIndex.push_back(static_cast<uint16_t>(v));
    }
    if (!(in >> word >> count) || word != "nodes") return fail("expected \"nodes M\"");
    for (size_t i = 0; i < count; ++i) {
        unsigned f, v, yes, no;
        // The limits are those of the types cast to below, one byte for the feature and value and
        // 16 bits for the two links, so the casts lose nothing.
        if (!(in >> f >> v >> yes >> no) || f > 255 || v > 255 || yes > 65535 || no > 65535)
            return fail("bad node " + std::to_string(i));
        lts.nodes.push_back(LtsNode{static_cast<uint8_t>(f), static_cast<uint8_t>(v), static_cast<uint16_t>(yes),
                                    static_cast<uint16_t>(no)});
    }
    std::vector<std::string> phoneTable;
    for (int i = 0; i < 56; ++i) phoneTable.emplace_back(cmu_lex_phone_table[i]);
    EncodedLexicon lex;
    std::string error;
    if (!encodeLexicon(entries, phoneTable, choosePhoneCodes(entries, phoneTable), chooseKeyCodes(entries), lex, &error))
        return fail(error);
    std::cout << "entry table: " << lex.numEntries << " entries, " << lex.data.size() << " bytes; "
              << lts.nodes.size() << " letter-to-sound nodes\n";
    if (!verify(lex, lts, entries, dropped)) return fail("the encoded lexicon does not say every word as given");
    return writeText(outPath, lexiconDataSource(lex, lts, header));
}

// ------------------------------------------------------------------------------------------- trees

const std::map<std::string, const char* const*> kNameArrays = {
    {"us_pos_cart_feature_names", us_pos_cart_feature_names},
    {"us_int_accent_cart_feature_names", us_int_accent_cart_feature_names},
    {"us_int_tone_cart_feature_names", us_int_tone_cart_feature_names},
};

// One tree description during parsing: compileCarts fills it, and at is the next line parseNode
// will take. Empty names mean that the tree brings its own feature names.
struct TreeFile {
    std::string symbol, names;
    std::vector<std::vector<std::string>> lines;  // the node lines, split at blanks
    size_t at = 0;
};

// Consumes one whole subtree starting at t.at and appends its nodes to out in the same preorder. A
// question's yes subtree directly follows it, so only the start of the no subtree has to be
// stored. Each line must hold at least one word, which compileCarts ensures by skipping blank
// ones.
bool parseNode(TreeFile& t, std::vector<CartNodeDesc>& out) {
    if (t.at >= t.lines.size()) return fail(t.symbol + ": the tree ends inside a question");
    const std::vector<std::string>& w = t.lines[t.at++];
    CartNodeDesc d;
    if (w[0] == "=" && w.size() == 2) {
        // The value's kind is left at its default here, as it is for "is" questions.
        d.value.text = w[1];
        out.push_back(d);
        return true;
    }
    if (w[0] != "?" || w.size() != 4) return fail(t.symbol + ": bad node line near node " + std::to_string(out.size()));
    d.feature = w[1];
    const std::string& op = w[2];
    if (op == "is") {
        d.op = CST_CART_OP_IS;
        d.value.text = w[3];
    } else if (op == "in") {
        d.op = CST_CART_OP_IN;
        d.value.kind = CartValue::StringList;
        // The list must be written without blanks: the line was split at blanks, and "a, b" would
        // make five words where four are required.
        std::istringstream ls(w[3]);
        std::string item;
        while (std::getline(ls, item, ',')) d.value.list.push_back(item);
    } else if (op == "less" || op == "greater") {
        d.op = op == "less" ? CST_CART_OP_LESS : CST_CART_OP_GREATER;
        d.value.kind = CartValue::Float;
        d.value.number = std::stof(w[3]);
    } else {
        return fail(t.symbol + ": unknown operator " + op);
    }
    // An index is kept, not a reference, because the recursive calls append to out and may move
    // its nodes.
    const size_t self = out.size();
    out.push_back(d);
    if (!parseNode(t, out)) return false;
    // With the yes subtree finished, the next free position is where the no subtree begins. For a
    // question with two leaves the question is node 0, the yes leaf is node 1 and no becomes 2.
    out[self].no = static_cast<int>(out.size());
    return parseNode(t, out);
}

// Collects the sources of the trees in one text, in the order of the files, and writes it once at
// the end, so an error in any tree file leaves OUT untouched.
bool compileCarts(const std::string& outPath, const std::string& header, const std::vector<std::string>& files) {
    std::string text = header + "\n#include \"front-english/cst_cart.h\"\n";
    for (const std::string& path : files) {
        std::ifstream in(path);
        if (!in) return fail("cannot read " + path);
        TreeFile t;
        std::string line;
        while (std::getline(in, line)) {
            // Without a "#", find returns npos and substr keeps the whole line.
            line = line.substr(0, line.find('#'));
            std::istringstream ls(line);
            std::vector<std::string> words;
            for (std::string w; ls >> w;) words.push_back(w);
            if (words.empty()) continue;
            if (words[0] == "tree") {
                if (words.size() != 3) return fail(path + ": expected \"tree SYMBOL NAMES\"");
                t.symbol = words[1];
                // The empty string skips the name array lookup below and leaves order empty for
                // build.
                t.names = words[2] == "-" ? "" : words[2];
                continue;
            }
            t.lines.push_back(words);
        }
        if (t.symbol.empty()) return fail(path + ": no \"tree\" line");
        std::vector<CartNodeDesc> nodes;
        if (!parseNode(t, nodes)) return false;
        // parseNode returns as soon as the root's subtree is complete, so lines left over belong
        // to no node of the tree.
        if (t.at != t.lines.size()) return fail(path + ": lines after the tree's last leaf");
        std::vector<std::string> order;
        if (!t.names.empty()) {
            // The file gives the name of a C++ array, which cannot be reached by name at run time,
            // so a further array can be used only after it is added to kNameArrays.
            auto it = kNameArrays.find(t.names);
            if (it == kNameArrays.end()) return fail(path + ": unknown feature name array " + t.names);
            for (const char* const* p = it->second; *p; ++p) order.emplace_back(*p);
        }
        CartTable table;
        std::string error;
        if (!table.build(nodes, &error, order)) return fail(path + ": " + error);
        std::cout << t.symbol << ": " << nodes.size() << " nodes\n";
        text += "\n" + cartTreeSource(table, t.symbol, t.names);
    }
    return writeText(outPath, text);
}

}  // namespace

// The mode word and the number of arguments are checked together: lexicon takes exactly three
// more, carts at least one tree file. The status is 0 on success, 1 when a step failed and 2 for a
// bad command line.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "lexicon") return compileLexicon(args[1], args[2], args[3]) ? 0 : 1;
    if (args.size() >= 4 && args[0] == "carts")
        return compileCarts(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end())) ? 0 : 1;
    std::cerr << "usage: english_data_compile lexicon DESCRIPTION OUT.cpp HEADER\n"
                 "       english_data_compile carts OUT.cpp HEADER TREE-FILE...\n";
    return 2;
}
