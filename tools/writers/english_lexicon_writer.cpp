/*
 * Compresses a pronunciation lexicon into one byte stream and writes it, with the LTS data, as a
 * binary container or as C++ source. chooseKeyCodes and choosePhoneCodes derive code tables from
 * the entries; encodeLexicon cuts keys and phones with the tables it is given and keeps copies of
 * them beside the stream, so that both writers output matching tables and data. An empty code
 * table means that the bytes are stored uncoded.
 */
#include "writers/english_lexicon_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "writers/byte_writer.h"

namespace tts::tools::english {

namespace {

// The pos character leads the key, so one word with two pos values has two different keys.
std::string keyOf(const LexEntry& e) { return std::string(1, e.pos) + e.word; }

// Gives the first match, or -1 if there is none. Both callers turn down 0 as well, so the table's
// first slot never stands for an entry's phone.
int phoneNumber(const std::vector<std::string>& table, const std::string& name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name) return static_cast<int>(i);
    return -1;
}

// Greedy longest-match cut of `text` into codes (1-based code numbers).
bool cutIntoCodes(const std::string& text, const std::vector<std::string>& codes, std::vector<int>& out) {
    // With the codes a, b, ab the text "aba" becomes 3, 1. The cut never goes back on a choice, so
    // success is certain only if every single symbol of the text has a code, as chooseCodes
    // arranges.
    out.clear();
    for (size_t at = 0; at < text.size();) {
        int best = -1;
        size_t bestLen = 0;
        for (size_t c = 0; c < codes.size(); ++c) {
            const std::string& piece = codes[c];
            // The strict comparison also passes over empty pieces, so each round moves forward,
            // and gives equal pieces the lowest number.
            if (piece.size() > bestLen && text.compare(at, piece.size(), piece) == 0) {
                best = static_cast<int>(c) + 1;
                bestLen = piece.size();
            }
        }
        if (best < 0) return false;
        out.push_back(best);
        at += bestLen;
    }
    return true;
}

// Most frequent pieces of 2..maxLen symbols over the texts, added greedily by bytes saved.
std::vector<std::string> chooseCodes(const std::vector<std::string>& texts, size_t maxLen, size_t maxCodes) {
    std::map<std::string, size_t> singles;
    std::map<std::string, size_t> pieces;
    for (const std::string& t : texts) {
        for (size_t i = 0; i < t.size(); ++i) {
            ++singles[t.substr(i, 1)];
            for (size_t n = 2; n <= maxLen && i + n <= t.size(); ++n) ++pieces[t.substr(i, n)];
        }
    }
    std::vector<std::string> codes;
    // Each symbol that occurs gets a code before any longer piece does, even beyond maxCodes, so
    // that a cut can always fall back on single symbols.
    for (const auto& s : singles) codes.push_back(s.first);
    std::vector<std::pair<size_t, std::string>> ranked;
    // One code in place of n symbols saves n - 1 bytes, so a piece of 3 symbols seen 10 times
    // scores 20. Overlapping occurrences all count and scores are not lowered after a choice, so
    // they rank the pieces but do not predict the final size.
    for (const auto& p : pieces) ranked.push_back({p.second * (p.first.size() - 1), p.first});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // Equal scores are ordered by the piece itself, which makes the result repeatable.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& r : ranked) {
        if (codes.size() >= maxCodes) break;
        codes.push_back(r.second);
    }
    return codes;
}

}  // namespace

std::vector<std::string> chooseKeyCodes(const std::vector<LexEntry>& entries, size_t maxCodes) {
    std::vector<std::string> texts;
    for (const LexEntry& e : entries) texts.push_back(keyOf(e));
    return chooseCodes(texts, 5, maxCodes);
}

std::vector<std::string> choosePhoneCodes(const std::vector<LexEntry>& entries,
                                          const std::vector<std::string>& phoneTable, size_t maxCodes) {
    std::vector<std::string> texts;
    for (const LexEntry& e : entries) {
        std::string t;
        for (const std::string& p : e.phones) {
            const int n = phoneNumber(phoneTable, p);
            // Phones that are unknown or numbered 0 are left out here; encodeLexicon reports them
            // as errors.
            if (n > 0) t.push_back(static_cast<char>(n));
        }
        texts.push_back(t);
    }
    return chooseCodes(texts, 4, maxCodes);
}

bool encodeLexicon(std::vector<LexEntry> entries, const std::vector<std::string>& phoneTable,
                   const std::vector<std::string>& phoneCodes, const std::vector<std::string>& keyCodes,
                   EncodedLexicon& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Codes count from 1, and the bytes 0 and 255 are markers in the data, which leaves 1 to 254.
    if (phoneCodes.size() > 254 || keyCodes.size() > 254) return fail("more than 254 codes");
    // Sorts by the word alone, without pos; entries with the same word keep the order they came
    // in.
    std::stable_sort(entries.begin(), entries.end(), [](const LexEntry& a, const LexEntry& b) {
        return std::strcmp(a.word.c_str(), b.word.c_str()) < 0;
    });
    out = EncodedLexicon{};
    out.phoneTable = phoneTable;
    out.phoneCodes = phoneCodes;
    out.keyCodes = keyCodes;
    // Gives the first entry a 0 in front of it, as every later entry has from the end of the one
    // before.
    out.data.push_back(0);
    std::vector<int> cut;
    for (const LexEntry& e : entries) {
        if (e.phones.empty()) return fail("entry without phones: " + e.word);
        std::string numbers;
        for (const std::string& p : e.phones) {
            const int n = phoneNumber(phoneTable, p);
            if (n <= 0 || n > 254) return fail("phone not in the table: " + p);
            numbers.push_back(static_cast<char>(n));
        }
        std::vector<int> phoneBytes;
        if (phoneCodes.empty()) {
            for (char c : numbers) phoneBytes.push_back(static_cast<uint8_t>(c));
        } else if (!cutIntoCodes(numbers, phoneCodes, phoneBytes)) {
            return fail("phones without a code: " + e.word);
        }
        const std::string key = keyOf(e);
        std::vector<int> keyBytes;
        if (keyCodes.empty()) {
            for (char c : key) keyBytes.push_back(static_cast<uint8_t>(c));
        } else if (!cutIntoCodes(key, keyCodes, keyBytes)) {
            return fail("key without a code: " + key);
        }
        // An entry is its phone bytes in reverse, 255, the key bytes and 0. Uncoded phones 5, 9
        // and the key "0a" give 9 5 255 48 97 0. Reading backwards from the 255 yields the phones
        // in their proper order.
        for (auto it = phoneBytes.rbegin(); it != phoneBytes.rend(); ++it) {
            if (*it == 0 || *it == 255) return fail("phone byte 0 or 255: " + e.word);
            out.data.push_back(static_cast<uint8_t>(*it));
        }
        out.data.push_back(255);
        for (int b : keyBytes) {
            // Only an uncoded key can fail here, since codes lie between 1 and 254. A marker value
            // inside a key would break the entry's boundaries.
            if (b == 0 || b == 255) return fail("key byte 0 or 255: " + key);
            out.data.push_back(static_cast<uint8_t>(b));
        }
        out.data.push_back(0);
        ++out.numEntries;
    }
    return true;
}

// Six bytes for each node, the 16-bit yes and no with the low byte first. Both output forms take
// their node bytes from here.
std::vector<uint8_t> ltsModelBytes(const std::vector<LtsNode>& nodes) {
    ByteWriter w;
    for (const LtsNode& n : nodes) w.u8(n.feature).u8(n.value).u16(n.yes).u16(n.no);
    const std::vector<char>& d = w.data();
    return std::vector<uint8_t>(d.begin(), d.end());
}

// Table counts and string lengths take one byte and the node count two, without a check here, so
// the caller must keep them within 255 and 65535.
std::vector<char> writeLexiconContainer(const EncodedLexicon& lex, const LtsRulesData& lts, bool tagged) {
    ByteWriter w;
    auto str = [&](const std::string& s) {
        w.u8(static_cast<uint8_t>(s.size()));
        w.bytes(s);
    };
    if (tagged) {
        // The tagged form differs only by this leading text and the letter strings; everything
        // after them is the same.
        w.bytes("v0.1.0");
        w.u8(static_cast<uint8_t>(lts.letters.size()));
        for (const std::string& s : lts.letters) str(s);
    }
    w.u8(static_cast<uint8_t>(lts.phones.size()));
    for (const std::string& s : lts.phones) str(s);
    w.u8(static_cast<uint8_t>(lts.letterIndex.size()));
    for (uint16_t i : lts.letterIndex) w.u16(i);
    w.u16(static_cast<uint16_t>(lts.nodes.size()));
    const std::vector<uint8_t> model = ltsModelBytes(lts.nodes);
    w.bytes(model.data(), model.size());
    w.u8(static_cast<uint8_t>(lex.phoneTable.size()));
    for (const std::string& s : lex.phoneTable) str(s);
    w.u8(static_cast<uint8_t>(lex.phoneCodes.size()));
    for (const std::string& s : lex.phoneCodes) str(s);
    w.u8(static_cast<uint8_t>(lex.keyCodes.size()));
    for (const std::string& s : lex.keyCodes) str(s);
    w.i32(static_cast<int32_t>(lex.data.size()));
    w.i32(lex.numEntries);
    w.bytes(lex.data.data(), lex.data.size());
    return w.take();
}

namespace {

void byteArray(std::ostringstream& o, const char* name, const std::vector<uint8_t>& bytes) {
    o << "const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) o << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
    // C++ has no arrays of length zero, so an empty one gets a single 0, while the count written
    // beside its name remains 0.
    if (bytes.empty()) o << "0";
    o << "\n};\n";
}

// Slots 0 and 255 are null and slots[i] goes to index i + 1, so the table can be indexed directly
// with the code numbers that cutIntoCodes gives out.
void escapedTable(std::ostringstream& o, const char* name, const std::vector<std::string>& slots) {
    o << "const char* const " << name << "[256] = {\n    nullptr,";
    for (size_t i = 0; i < 254; ++i) {
        if (i % 8 == 0) o << "\n    ";
        if (i >= slots.size()) {
            o << "nullptr, ";
            continue;
        }
        o << '"';
        for (unsigned char c : slots[i]) {
            static const char* hex = "0123456789abcdef";
            // Because every byte is escaped, a hex escape is always followed by a backslash or the
            // closing quote and cannot take in further digits.
            o << "\\x" << hex[c >> 4] << hex[c & 15];
        }
        o << "\", ";
    }
    o << "\n    nullptr};\n";
}

}  // namespace

// Prints the entry stream, the code tables, the letter index and the nodes. Unlike the container,
// the source does not include phoneTable, lts.phones or lts.letters.
std::string lexiconDataSource(const EncodedLexicon& lex, const LtsRulesData& lts, const std::string& header) {
    std::ostringstream o;
    o << header << "\n#include \"front-english/cmu_lex_data.h\"\n\nnamespace {\n\n";
    byteArray(o, "kEntries", lex.data);
    o << "\n";
    // An empty table is written as nullptr, in keeping with the uncoded bytes in the stream.
    const bool phoneCodes = !lex.phoneCodes.empty();
    const bool keyCodes = !lex.keyCodes.empty();
    if (phoneCodes) escapedTable(o, "kPhoneCodes", lex.phoneCodes);
    if (keyCodes) escapedTable(o, "kKeyCodes", lex.keyCodes);
    o << "\nconst uint16_t kLetterIndex[] = {";
    for (size_t i = 0; i < lts.letterIndex.size(); ++i) o << (i % 12 == 0 ? "\n    " : " ") << lts.letterIndex[i] << ",";
    if (lts.letterIndex.empty()) o << "0";
    o << "\n};\n\n";
    byteArray(o, "kModel", ltsModelBytes(lts.nodes));
    o << "\n}  // namespace\n\n";
    o << "const cmu_lex_compiled_data cmu_lex_compiled = {kEntries, " << lex.data.size() << ", " << lex.numEntries
      << ", " << (phoneCodes ? "kPhoneCodes" : "nullptr") << ", " << (keyCodes ? "kKeyCodes" : "nullptr") << "};\n";
    o << "const cmu_lts_compiled_data cmu_lts_compiled = {kLetterIndex, " << lts.letterIndex.size() << ", kModel, "
      << lts.nodes.size() << "};\n";
    return o.str();
}

}  // namespace tts::tools::english
