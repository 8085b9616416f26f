/*
 * Labels every character of segmented sentences with a prosodic class and turns the labels into
 * word boundary codes. Loading fills the vocabulary and label maps, then the layers in block
 * order, and has to succeed before the networks run. Inference sends chunks of whole words through
 * two levels of forward and backward sequences and one joint pass of the output layers, giving a
 * flat table of kClasses floats per character. Label passes and word cutting walk that table with
 * a running character count across all sentences, so they must step through text exactly as the
 * networks' input did. SSML adjustments come last, on the finished lists.
 */
#include "front/prosody/zh_pl_deep_model.h"
#include "front/prosody/break_strength.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "front/prosody/pl_kernels.h"
#include "front/prosody/task_pool.h"
#include "front/utils/tiny_utf8.h"

namespace {

using Sentence = ZhPlDeepModel::Sentence;

// Byte length of the character at text[at], never past the end.
size_t charBytes(const std::string& text, size_t at) {
    const size_t len = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[at]));
    // A lead byte may announce more bytes than are left: 3 announced with 2 remaining gives 2, so
    // substr and the callers' steps stay inside the text.
    return std::min(len, text.size() - at);
}

// Decimal digits after leading blanks; none give 0. Values past `cap` saturate at cap + 1.
long readNumber(std::string_view s, long cap) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    long v = 0;
    // Clamping after every digit keeps v small however long the number is. With cap 6854, "99999"
    // runs 9, 99, 999, 6855, 6855, which a caller still recognises as out of range.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(cap + 1, v * 10 + (s[i] - '0'));
    return v;
}

// The lines of a text block: up to its first NUL, cut at LF (a last line without LF counts).
std::vector<std::string_view> linesOf(std::string_view block) {
    const size_t nul = block.find('\0');
    if (nul != std::string_view::npos) block = block.substr(0, nul);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        lines.push_back(block.substr(start, end - start));
        // Two LFs in a row give an empty line; both loaders skip it because it holds no space. The
        // views point into the block and live no longer than its bytes.
        start = end + 1;
    }
    return lines;
}

// -1 means the label carries no code, as for a class missing from the label text; the caller then
// leaves the word's boundary alone.
int codeOf(const std::string& label) {
    if (label == "#3") return 2;
    if (label == "#1") return 1;
    if (label == "#0") return 0;
    if (label == "O") return 3;
    return -1;
}

int breakCode(const std::wstring& strength) { return front::prosody::breakStrengthCode(strength); }

// A run of whole words from one sentence. The two extra rows are the begin and end tokens, which
// have no entry among the character ids.
struct Chunk {
    size_t firstChar;  // index of its first character in the call
    int rows;          // characters + 2
};

}  // namespace

int utf8CharCount(const std::string& text) {
    int n = 0;
    for (size_t at = 0; at < text.size(); at += charBytes(text, at)) ++n;
    return n;
}

ZhPlDeepModel::ZhPlDeepModel() {
    const unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound: 0 gives
    // 1 thread, 16 gives 4.
    threads_ = static_cast<int>(std::max(1u, std::min(4u, hw)));
}

ZhPlDeepModel::~ZhPlDeepModel() = default;

bool ZhPlDeepModel::init_from_char_buf(tts::Cursor& cursor, const char* name, const char* version) {
    ok_ = false;
    bool idsInRange = true;
    // The first space splits token from id. A line without a space is skipped, and a repeated
    // token takes the id of its last line.
    for (std::string_view line : linesOf(cursor.block32())) {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const long id = readNumber(line.substr(space), kVocabRows);
        // Ids index the embedding rows directly, so a larger one would read past the table. The
        // finding is only noted here, and the rest of the block is still read.
        if (id >= kVocabRows) idsInRange = false;
        vocab[std::string(line.substr(0, space))] = static_cast<int>(id);
    }
    for (std::string_view line : linesOf(cursor.block32())) {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const long id = readNumber(line.substr(0, space), 1L << 30);
        // Everything after the first space is the label, so "2 #1" stores "#1" for class 2. Later
        // passes compare labels exactly; a stray trailing character would make one unknown.
        labels[static_cast<int>(id)] = std::string(line.substr(space + 1));
    }
    const char flag = (name && std::strncmp(name, "emb", 3) == 0) ? 1 : 0;
    embedding = std::make_unique<PLFullyConnectedLayer>(kVocabRows, kEmbed);
    embedding->FromBuf(cursor, flag);
    // This is the order of the layers in the block, both forward levels before the backward ones,
    // and not the order in which they run.
    for (auto* slot : {&fw_lstm1, &fw_lstm2, &bw_lstm1, &bw_lstm2}) {
        // Level 1 reads embedding rows of 128 floats; level 2 reads the two 128-float outputs of
        // level 1 side by side, hence 256.
        const int in = (slot == &fw_lstm1 || slot == &bw_lstm1) ? kEmbed : 2 * kEmbed;
        *slot = std::make_unique<PLLstmProjectionLayer>(in, kCells, 1, 100);
        (*slot)->FromBuf(cursor, flag);
    }
    fc_relu = std::make_unique<PLFullyConnectedLayerRelu>(2 * kEmbed, kEmbed);
    fc_relu->FromBuf(cursor, 0);
    fc_out = std::make_unique<PLFullyConnectedLayer>(kEmbed, kClasses);
    fc_out->FromBuf(cursor, 0);
    // Only this version stores a threshold, so reading it for another would move the cursor past
    // bytes that are not part of the block. The boundary tokens depend on the version as well.
    if (version && std::strcmp(version, "v3.1.0") == 0) {
        phrase_threshold = cursor.f32();
        bos_token = "<s>";
        eos_token = "</s>";
    } else {
        phrase_threshold = 0.7f;
        bos_token = eos_token = "<unk>";
    }
    ok_ = cursor.ok() && idsInRange && embedding->weights.data && fc_relu->weights.data && fc_out->weights.data;
    // Failing the cursor lets a caller that only watches the cursor notice the bad vocabulary too.
    if (!idsInRange) cursor.fail();
    return ok_;
}

// Repeats the cutting rule of characterProbabilities() and labelCharacters(); the three must
// change together. n starts at 1 for the begin row, and a chunk closes after the word that brings
// n to max_chunk_len. With a limit of 100 and three-character words, n reaches 100 after 33 words,
// giving 99 characters and 101 rows.
std::vector<int> ZhPlDeepModel::chunkRows(const std::vector<Sentence>& sentences) const {
    std::vector<int> rows;
    for (const Sentence& s : sentences) {
        long n = 1;
        for (const core_type::word& w : s) {
            n += utf8CharCount(w.text);
            if (n >= max_chunk_len) {
                rows.push_back(static_cast<int>(n + 1));
                n = 1;
            }
        }
        // n is still 1 when the last word closed a chunk or the sentence has no text, so no chunk
        // without characters is formed.
        if (n >= 2) rows.push_back(static_cast<int>(n + 1));
    }
    return rows;
}

// Probabilities come out in text order whatever the chunking, because chunks are formed and read
// back in sentence order. On failure probs is left empty; input without characters succeeds with
// an empty table.
bool ZhPlDeepModel::characterProbabilities(const std::vector<Sentence>& sentences, std::vector<float>& probs) const {
    probs.clear();
    if (!ok_) return false;
    // Embedding ids of all characters, with the chunks over them.
    auto idOf = [this](const std::string& token, int fallback) {
        const auto it = vocab.find(token);
        return it == vocab.end() ? fallback : it->second;
    };
    // A vocabulary lacking one of these tokens falls back to row 0, which is a valid row of the
    // table.
    const int unk = idOf("<unk>", 0), bos = idOf(bos_token, 0), eos = idOf(eos_token, 0);
    std::vector<int> ids;
    std::vector<Chunk> chunks;
    for (const Sentence& s : sentences) {
        long n = 1;
        size_t first = ids.size();
        for (const core_type::word& w : s) {
            for (size_t at = 0; at < w.text.size();) {
                const size_t len = charBytes(w.text, at);
                ids.push_back(idOf(w.text.substr(at, len), unk));
                at += len;
                ++n;
            }
            if (n >= max_chunk_len) {
                // The check runs after a whole word, so no word is split between chunks, and a
                // long last word may take a chunk well over the limit.
                chunks.push_back({first, static_cast<int>(n + 1)});
                first = ids.size();
                n = 1;
            }
        }
        if (n >= 2) chunks.push_back({first, static_cast<int>(n + 1)});
    }
    if (chunks.empty()) return true;

    const size_t N = chunks.size();
    const float* table = embedding->weights.data;
    auto row = [table](int id) { return table + static_cast<size_t>(id) * kEmbed; };
    // Per chunk: the input rows in both directions, then each level's outputs.
    std::vector<PLDataDescriptor<float>> xf(N), xb(N), yf(N), yb(N), x2f(N), x2b(N), y2f(N), y2b(N);
    for (size_t i = 0; i < N; ++i) {
        const int T = chunks[i].rows;
        if (!xf[i].allocate({1, T, kEmbed}) || !xb[i].allocate({1, T, kEmbed}) || !yf[i].allocate({1, T, kEmbed}) ||
            !yb[i].allocate({1, T, kEmbed}))
            return false;
        for (int t = 0; t < T; ++t) {
            // With three characters T is 5: row 0 is the begin token, rows 1 to 3 are characters 0
            // to 2 of the chunk, row 4 is the end token.
            const int id = t == 0 ? bos : t == T - 1 ? eos : ids[chunks[i].firstChar + static_cast<size_t>(t - 1)];
            std::memcpy(xf[i].data + static_cast<size_t>(t) * kEmbed, row(id), sizeof(float) * kEmbed);
            // The backward input is the same sequence mirrored, so a layer that runs from row 0
            // upwards reads the sentence from its end.
            std::memcpy(xb[i].data + static_cast<size_t>(T - 1 - t) * kEmbed, row(id), sizeof(float) * kEmbed);
        }
    }
    // Each chunk direction is one task; tasks 2i and 2i + 1 are chunk i's forward and backward sequence.
    if (!runBoundedTasks(2 * N, threads_, [&](size_t k) {
            const size_t i = k / 2;
            return k % 2 == 0 ? fw_lstm1->ForwardInference(&xf[i], &yf[i])
                              : bw_lstm1->ForwardInference(&xb[i], &yb[i]);
        }))
        return false;
    for (size_t i = 0; i < N; ++i) {
        const int T = chunks[i].rows;
        xf[i].allocate({});
        xb[i].allocate({});
        if (!x2f[i].allocate({1, T, 2 * kEmbed}) || !x2b[i].allocate({1, T, 2 * kEmbed}) ||
            !y2f[i].allocate({1, T, kEmbed}) || !y2b[i].allocate({1, T, kEmbed}))
            return false;
        for (int t = 0; t < T; ++t) {
            // Backward outputs are in mirrored order. For T = 5 and t = 1, row 1 of yf and row 3
            // of yb describe the same character.
            const size_t fwd = static_cast<size_t>(t), rev = static_cast<size_t>(T - 1 - t);
            float* a = x2f[i].data + fwd * 2 * kEmbed;
            std::memcpy(a, yf[i].data + fwd * kEmbed, sizeof(float) * kEmbed);
            std::memcpy(a + kEmbed, yb[i].data + rev * kEmbed, sizeof(float) * kEmbed);
            // The second level's backward input is mirrored as a whole, so here yb is already in
            // order and yf is the one turned round. The forward half comes first in both inputs.
            float* b = x2b[i].data + fwd * 2 * kEmbed;
            std::memcpy(b, yf[i].data + rev * kEmbed, sizeof(float) * kEmbed);
            std::memcpy(b + kEmbed, yb[i].data + fwd * kEmbed, sizeof(float) * kEmbed);
        }
    }
    for (size_t i = 0; i < N; ++i) {
        yf[i].allocate({});
        yb[i].allocate({});
    }
    if (!runBoundedTasks(2 * N, threads_, [&](size_t k) {
            const size_t i = k / 2;
            return k % 2 == 0 ? fw_lstm2->ForwardInference(&x2f[i], &y2f[i])
                              : bw_lstm2->ForwardInference(&x2b[i], &y2b[i]);
        }))
        return false;

    // The output layers over the character rows of all chunks at once (begin and end rows are not
    // needed, and no padding rows are formed).
    const size_t chars = ids.size();
    PLDataDescriptor<float> H, Z, S;
    if (!H.allocate({static_cast<int>(chars), 2 * kEmbed}) || !Z.allocate({static_cast<int>(chars), kEmbed}) ||
        !S.allocate({static_cast<int>(chars), kClasses}))
        return false;
    // r is not reset between chunks. Every character lies in exactly one chunk, so r ends at chars
    // and row r of H belongs to ids[r].
    size_t r = 0;
    for (size_t i = 0; i < N; ++i) {
        const int T = chunks[i].rows;
        // Skips row 0 and row T - 1, the begin and end tokens.
        for (int t = 1; t < T - 1; ++t, ++r) {
            float* h = H.data + r * 2 * kEmbed;
            std::memcpy(h, y2f[i].data + static_cast<size_t>(t) * kEmbed, sizeof(float) * kEmbed);
            std::memcpy(h + kEmbed, y2b[i].data + static_cast<size_t>(T - 1 - t) * kEmbed, sizeof(float) * kEmbed);
        }
        x2f[i].allocate({});
        x2b[i].allocate({});
    }
    if (!fc_relu->ForwardInference(&H, &Z) || !fc_out->ForwardInference(&Z, &S)) return false;
    plsoftmax(static_cast<int>(chars), kClasses, kClasses, S.data);
    probs.assign(S.data, S.data + chars * kClasses);
    return true;
}

// The passes build on one another: forced sentence ends first, then chunk seams, close marks and
// no-break words. Reordering them changes the result. Labels are found by a global character
// index, and a table shorter than the text is tolerated because at() returns null beyond it.
std::vector<ZhPlDeepModel::CharLabel> ZhPlDeepModel::labelCharacters(const std::vector<Sentence>& sentences,
                                                                     const std::vector<float>& probs) const {
    // Decoding: the most probable class (the lowest on a tie); a weak "#3" becomes "#1".
    const size_t total = probs.size() / kClasses;
    std::vector<CharLabel> L(total);
    for (size_t g = 0; g < total; ++g) {
        const float* p = probs.data() + g * kClasses;
        int k = 0;
        for (int j = 1; j < kClasses; ++j)
            if (p[j] > p[k]) k = j;
        // A class without a line in the label text gets an empty label, which no pass below
        // matches.
        const auto it = labels.find(k);
        L[g].label = it == labels.end() ? std::string() : it->second;
        L[g].prob = p[k];
        // The probability is kept when the label is lowered. At a threshold of 0.7, 0.65 becomes
        // "#1" while exactly 0.7 stays "#3".
        if (L[g].label == "#3" && p[k] < phrase_threshold) L[g].label = "#1";
    }
    auto at = [&L](size_t g) -> CharLabel* { return g < L.size() ? &L[g] : nullptr; };

    // Sentence ends: a sentence that does not end in punctuation ends in "#3".
    size_t g = 0;
    for (const Sentence& s : sentences) {
        // Counting comes before the skip below, so g stays right for the next sentence even when
        // this one is left alone.
        for (const core_type::word& w : s) g += static_cast<size_t>(utf8CharCount(w.text));
        if (s.empty() || g == 0 || s.back().pos == "w") continue;
        if (CharLabel* c = at(g - 1); c && c->label != "#3") {
            c->label = "#3";
            // The full probability lets this forced mark win over a less likely neighbour in the
            // close-mark pass.
            c->prob = 1.0f;
        }
    }
    // Chunk seams: a "#3" where a chunk ended inside a sentence is lowered to "#1".
    g = 0;
    // Replays the chunk cutting to find the seams. A chunk's last character was followed by the
    // end token whether or not the sentence went on there.
    for (const Sentence& s : sentences) {
        long n = 1;
        for (size_t i = 0; i < s.size(); ++i) {
            const int chars = utf8CharCount(s[i].text);
            n += chars;
            g += static_cast<size_t>(chars);
            if (n >= max_chunk_len) {
                CharLabel* c = g > 0 ? at(g - 1) : nullptr;
                // The last word is exempt because its chunk ends where the sentence does, so a
                // "#3" there stands.
                if (c && i + 1 < s.size() && c->label == "#3") c->label = "#1";
                n = 1;
            }
        }
    }
    // Close marks: two "#3" less than two non-punctuation characters apart keep only the likelier.
    size_t base = 0;
    for (const Sentence& s : sentences) {
        std::vector<std::pair<size_t, bool>> chars;  // label index, counts (not punctuation)
        for (const core_type::word& w : s) {
            const int n = utf8CharCount(w.text);
            for (int k = 0; k < n; ++k) chars.push_back({base + chars.size(), w.pos != "w"});
        }
        // Each round lowers one mark of the closest pair and then measures again, since removing a
        // mark changes the distances. One "#3" disappears per round, so the loop ends.
        for (;;) {
            // m counts the non-punctuation characters up to and including the current one. Marks
            // on characters 4 and 5 are 1 apart and one is lowered; marks on 4 and 6 are 2 apart
            // and both stay. The start value of 1000 ends the loop when fewer than two marks
            // exist.
            long m = 0, mPrev = 0, smallest = 1000;
            size_t prev = SIZE_MAX, first = 0, second = 0;
            for (const auto& ch : chars) {
                if (ch.second) ++m;
                const CharLabel* c = at(ch.first);
                if (!c || c->label != "#3") continue;
                if (prev != SIZE_MAX && m - mPrev < smallest) {
                    smallest = m - mPrev;
                    first = prev;
                    second = ch.first;
                }
                prev = ch.first;
                mPrev = m;
            }
            if (smallest > 1) break;
            // On equal probability the earlier mark survives.
            if (L[second].prob <= L[first].prob)
                L[second].label = "#1";
            else
                L[first].label = "#1";
        }
        base += chars.size();
    }
    // No-break words keep phrase boundaries out of their inside.
    g = 0;
    for (const Sentence& s : sentences)
        for (const core_type::word& w : s) {
            const size_t n = static_cast<size_t>(utf8CharCount(w.text));
            // The word's last character is left out, so the boundary after the word survives. In a
            // three-character word only the first two are cleared.
            if (w.spare != 0)
                for (size_t k = 0; k + 1 < n; ++k)
                    if (CharLabel* c = at(g + k); c && (c->label == "#3" || c->label == "#1")) c->label = "#0";
            g += n;
        }
    return L;
}

// Writes results in two places: the re-split list goes to out, and the source words without
// syllables receive the code of their last character.
void ZhPlDeepModel::phrase(std::vector<Sentence>& sentences, const std::vector<float>& probs,
                           std::vector<Sentence>& out) const {
    const std::vector<CharLabel> L = labelCharacters(sentences, probs);
    auto labelAt = [&L](size_t g) -> const std::string* { return g < L.size() ? &L[g].label : nullptr; };
    size_t g = 0;
    for (Sentence& s : sentences) {
        Sentence list;
        for (core_type::word& w : s) {
            if (!w.syllables.empty()) {
                // A word that already has syllables is copied whole, since cutting its text would
                // separate it from them. Only its last character's label counts, and "#0" or "O"
                // leave its boundary as it was.
                list.push_back(w);
                g += static_cast<size_t>(utf8CharCount(w.text));
                if (const std::string* l = g > 0 ? labelAt(g - 1) : nullptr) {
                    if (*l == "#3") list.back().boundary = 2;
                    if (*l == "#1") list.back().boundary = 1;
                }
                continue;
            }
            core_type::word piece;
            for (size_t at = 0; at < w.text.size();) {
                const size_t len = charBytes(w.text, at);
                piece.text.append(w.text, at, len);
                // The count stops at 255 while the text goes on growing, so it is no exact length
                // for a very long piece.
                if (piece.char_count < 255) ++piece.char_count;
                at += len;
                const std::string* l = labelAt(g);
                ++g;
                // The cut falls after the marked character. Labels "#0", "#1", "#0", "#3" on a
                // four-character word give two pieces of two characters with codes 1 and 2.
                if (l && (*l == "#3" || *l == "#1")) {
                    piece.boundary = *l == "#3" ? 2 : 1;
                    list.push_back(std::move(piece));
                    // A moved-from word still holds its old count and boundary, so the next piece
                    // needs a fresh one.
                    piece = core_type::word();
                }
            }
            // What remains after the last cut ends in neither "#3" nor "#1"; an unknown label
            // keeps the default boundary.
            if (!piece.text.empty()) {
                const std::string* l = g > 0 ? labelAt(g - 1) : nullptr;
                if (l && (*l == "#0" || *l == "O")) piece.boundary = *l == "O" ? 3 : 0;
                list.push_back(std::move(piece));
            }
            if (const std::string* l = g > 0 ? labelAt(g - 1) : nullptr) {
                const int code = codeOf(*l);
                if (code >= 0) w.boundary = static_cast<uint8_t>(code);
            }
        }
        out.push_back(std::move(list));
    }
}

void ZhPlDeepModel::inference(std::vector<Sentence>& sentences, std::vector<Sentence>& out) const {
    if (sentences.empty()) return;
    std::vector<float> probs;
    if (!characterProbabilities(sentences, probs)) {
        // Even on failure one list per sentence is appended, which keeps the pairing with the SSML
        // record lists intact.
        for (const Sentence& s : sentences) out.push_back(s);
        return;
    }
    phrase(sentences, probs, out);
}

void ZhPlDeepModel::inference(std::vector<Sentence>& sentences, std::vector<std::vector<SSMLInfo>> ssml,
                              std::vector<Sentence>& out) const {
    // out may already hold lists from earlier calls; only those from here on belong to these
    // records.
    const size_t first = out.size();
    inference(sentences, out);
    applySsml(ssml, out, first);
}

void ZhPlDeepModel::applySsml(const std::vector<std::vector<SSMLInfo>>& ssml, std::vector<Sentence>& out,
                              size_t first) {
    for (size_t s = first; s < out.size() && s - first < ssml.size(); ++s) {
        const std::vector<SSMLInfo>& rec = ssml[s - first];
        const long R = static_cast<long>(rec.size());
        // Starting at -1 makes c the index of each word's last character: a first word of two
        // characters gives 1.
        long c = -1;
        bool seen = false;
        for (core_type::word& w : out[s]) {
            c += utf8CharCount(w.text);
            // Break strengths on punctuation before the first real word are ignored; the w element
            // rule below does not depend on this.
            if (w.pos != "w") seen = true;
            if (c >= 0 && c < R && seen) {
                const int code = breakCode(rec[static_cast<size_t>(c)].brk.strength);
                if (code >= 0) w.boundary = static_cast<uint8_t>(code);
            }
            // The next character continues the same w element, so no boundary may fall here.
            // Coming second, this overrides a break strength set just above.
            if (c >= 0 && c + 1 < R && rec[static_cast<size_t>(c)].wActive && rec[static_cast<size_t>(c + 1)].wActive &&
                !rec[static_cast<size_t>(c + 1)].wBegin)
                w.boundary = 0;
        }
    }
}
