/*
 * Builds an HMM voice from a cursor in a fixed order: global settings, state count and threshold,
 * the tree block, then the distribution tables of the duration model and of streams 0 and 1. The
 * tables carry no tree number of their own, so they are paired with the trees by position in each
 * model's list, which makes the order of both significant. Leaves are checked against a table's
 * row count before its rows are read. What has been built hangs on the model set as it grows, so
 * after a failed load free_hts can still release it.
 */
#include "htslib/hts_interface.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "htslib/hts_misc.h"

namespace tts::hts {

namespace {

// Largest value of the 16-bit node count. References to inner nodes are negated indexes, and the
// last one, -32766, still fits the same 16 bits.
constexpr int kMaxNodes = 32767;
constexpr int kMaxStates = 126;           // parameter trees name states 2 .. nstate + 1 in an i8
constexpr int kMaxVectorLength = 3 * 128;  // spectrum order up to 127

// Values of the type byte that opens a tree record. A value not listed here makes modelOfType
// return null, which ends the load.
enum TreeType : int { kTreeLf0 = 0, kTreeSpectrum = 1, kTreeDuration = 2, kTreeGvSwitch = 6 };

// The type numbers run opposite to the stream order: type 0 is stream 1 and type 1 is stream 0.
// The duration and stream model arrays must be allocated before this is called, because it returns
// addresses inside them.
_HTS_Model* modelOfType(_HTS_ModelSet& ms, int type) {
    switch (type) {
        case kTreeLf0: return &ms.stream[1].model[0];
        case kTreeSpectrum: return &ms.stream[0].model[0];
        case kTreeDuration: return &ms.duration.model[0];
        case kTreeGvSwitch: return &ms.gv_switch;
        default: return nullptr;
    }
}

// The pattern owns its copy of the text. Either both blocks exist or neither does, so callers need
// only one null test.
_HTS_Pattern* newPattern(const char* text) {
    _HTS_Pattern* p = HTS_calloc_n<_HTS_Pattern>(1);
    if (!p) return nullptr;
    p->string = HTS_strdup(text);
    if (!p->string) {
        HTS_free(p);
        return nullptr;
    }
    return p;
}

// An inner node gets index 0 or a negative name and pdf 0; a leaf made straight from a child value
// gets index 0 and its pdf number.
_HTS_Node* newNode(int index, int pdf) {
    _HTS_Node* n = HTS_calloc_n<_HTS_Node>(1);
    if (n) {
        n->index = index;
        n->pdf = pdf;
    }
    return n;
}

// Every leaf of the tree names a row of its distribution table.
bool leavesInRange(const _HTS_Tree* tree, int npdf) {
    // An explicit work list instead of recursion, so depth costs no stack. A node with a question
    // is inner; one without is a leaf, and its pdf number is 1-based, so 0 is refused.
    std::vector<const _HTS_Node*> pending{tree->root};
    while (!pending.empty()) {
        const _HTS_Node* n = pending.back();
        pending.pop_back();
        if (!n) return false;
        if (n->quest) {
            pending.push_back(n->yes);
            pending.push_back(n->no);
        } else if (n->pdf < 1 || n->pdf > npdf) {
            return false;
        }
    }
    return true;
}

// Reads one tree record into a new tree; false (the tree released) on any inconsistency.
bool readTree(Cursor& c, int nnode, int nquestion, _HTS_Question* questions, _HTS_Tree* tree) {
    // Record k describes node -k. For example, record 0 with question 4, no = -1 and yes = 7 gives
    // the root a "no" child that record 1 will describe and a "yes" child that is already a leaf
    // for pdf 7.
    std::vector<_HTS_Node*> byIndex(static_cast<size_t>(nnode), nullptr);  // node -k at entry k
    tree->root = newNode(0, 0);
    if (!tree->root) return false;
    byIndex[0] = tree->root;
    for (int k = 0; k < nnode; ++k) {
        const int q = c.i16();
        const int no = c.i16();
        const int yes = c.i16();
        if (!c.ok()) {
            HTS_error(1, "read_bin_trees: tree block is cut short.\n");
            return false;
        }
        TTS_VLOG("idx %d, left %d, right %d", q, no, yes);
        _HTS_Node* node = byIndex[k];
        // The entry is empty when no earlier record named node -k as a child, so this record would
        // belong to nothing in the tree.
        if (!node) {
            TTS_VLOG("node not found");
            std::printf("node not found : %d\n", -k);
            std::fflush(stdout);
            return false;
        }
        // A negative question marks a leaf record: the "no" field then holds the pdf number and
        // the "yes" field is not used.
        if (q < 0) {
            node->pdf = no;
            continue;
        }
        if (q >= nquestion) {
            HTS_error(1, "read_bin_trees: question %d of %d does not exist.\n", q, nquestion);
            return false;
        }
        node->quest = &questions[q];
        // Children hang on the node as soon as they exist, so that a failure releases them with the tree.
        _HTS_Node** slots[2] = {&node->no, &node->yes};
        // Same order as slots, "no" before "yes", since the two arrays are walked together.
        const int values[2] = {no, yes};
        for (int i = 0; i < 2; ++i) {
            const int v = values[i];
            if (v < 0) {
                // An inner node must be described by a later record of this tree, and only once.
                const int at = -v;
                // Only forward references to unclaimed entries pass. That rules out cycles and
                // shared children, so HTS_Node_clear meets each node once and frees it once.
                if (at <= k || at >= nnode || byIndex[at]) {
                    HTS_error(1, "read_bin_trees: node %d is named out of order or twice.\n", v);
                    return false;
                }
                *slots[i] = newNode(v, 0);
                if (*slots[i]) byIndex[at] = *slots[i];
            } else {
                *slots[i] = newNode(0, v);
            }
            if (!*slots[i]) return false;
        }
    }
    return true;
}

// Adds at the end to keep the order of the data: readDistributions and findIndex both identify a
// tree by its position in this list. ntree must grow with the list, since table sizes are taken
// from it.
void appendTree(_HTS_Model* model, _HTS_Tree* tree) {
    _HTS_Tree** tail = &model->tree;
    while (*tail) tail = &(*tail)->next;
    *tail = tree;
    ++model->ntree;
}

// States are numbered from 2, so a 5-state voice needs trees for states 2 to 6. One tree per state
// is enough here, whatever its pattern.
bool treesForEveryState(const _HTS_Model& model, int nstate) {
    for (int s = 2; s <= nstate + 1; ++s) {
        bool found = false;
        for (const _HTS_Tree* t = model.tree; t && !found; t = t->next) found = t->state == s;
        if (!found) return false;
    }
    return true;
}

// Counts and matrices of one model; every leaf of every tree must name a row.
bool readDistributions(Cursor& c, _HTS_Model& model, int cols, const char* what) {
    // One count and one table per tree. All T counts come first in the data, followed by the
    // tables in the same order.
    const int T = model.ntree;
    model.npdf = HTS_calloc_n<int>(T);
    model.pdf = HTS_calloc_n<float**>(T);
    if (!model.npdf || !model.pdf) return false;
    for (int t = 0; t < T; ++t) model.npdf[t] = c.i32();
    if (!c.ok()) {
        HTS_error(1, "init_hts: %s distribution counts are cut short.\n", what);
        return false;
    }
    const _HTS_Tree* tree = model.tree;
    for (int t = 0; t < T; ++t, tree = tree->next) {
        const int n = model.npdf[t];
        // A lookup later uses the leaf number to pick a row, so a leaf beyond the row count has to
        // stop the load here.
        if (n < 1 || !leavesInRange(tree, n)) {
            HTS_error(1, "init_hts: %s tree %d has %d distributions and leaves outside them.\n", what, t, n);
            // HTS_Model_clear uses npdf as its loop bound, so a negative count is not left behind.
            // The table pointer of this tree is still null.
            model.npdf[t] = n < 0 ? 0 : n;
            return false;
        }
        if (!readCompressData(model.pdf[t], c, n, cols)) {
            HTS_error(1, "init_hts: %s distributions of tree %d are cut short.\n", what, t);
            model.npdf[t] = 0;
            return false;
        }
    }
    return true;
}

}  // namespace

// The matrix is stored as C base values, C log ranges and then R x C one-byte codes, row by row.
// Each row becomes its own block, which is how HTS_Model_clear frees them. On failure out is null
// and nothing stays allocated.
bool readCompressData(float**& out, Cursor& cursor, int rows, int cols) {
    out = nullptr;
    if (rows < 0 || cols < 0) return false;
    const size_t R = static_cast<size_t>(rows), C = static_cast<size_t>(cols);
    const size_t avail = cursor.remaining();
    // Each column needs two 4-byte floats plus one byte per row. Dividing instead of multiplying
    // keeps huge counts from overflowing: with 100 bytes left and 10 columns, 80 go to the floats
    // and 20 / 10 allows at most 2 rows.
    if (avail / 8 < C || (C && (avail - 8 * C) / C < R)) {
        cursor.fail();
        return false;
    }
    std::vector<float> lo(C), L(C);
    cursor.readArray(lo.data(), C);
    cursor.readArray(L.data(), C);
    const std::string_view codes = cursor.bytes(R * C);
    if (!cursor.ok()) return false;
    for (size_t c = 0; c < C; ++c) {
        // Codes run from 0 to 255, so the scaled step makes code 255 reach the full log range.
        // With base 2 and range 1.0986 (ln 3), code 0 decodes to 2 - 1 + 1 = 2 and code 255 to 2 -
        // 1 + 3 = 4.
        L[c] = static_cast<float>(static_cast<double>(L[c]) * (1.0 / 255));
        // exp(0) is 1, so taking 1 off the base lets code 0 decode to exactly the stored base
        // value.
        lo[c] = lo[c] - 1.0f;
    }
    out = HTS_calloc_n<float*>(R);
    if (!out) return false;
    for (size_t r = 0; r < R; ++r) {
        out[r] = HTS_calloc_n<float>(C);
        if (!out[r]) {
            for (size_t i = 0; i < r; ++i) HTS_free(out[i]);
            HTS_free(out);
            out = nullptr;
            return false;
        }
        for (size_t c = 0; c < C; ++c) {
            // Without the cast to unsigned char, codes above 127 would turn negative where char is
            // signed.
            const float code = static_cast<float>(static_cast<unsigned char>(codes[r * C + c]));
            out[r][c] = static_cast<float>(static_cast<double>(lo[c]) + std::exp(static_cast<double>(code * L[c])));
        }
    }
    return true;
}

// The block holds its length B, the string table, the questions that refer to strings by number,
// and then the tree records that refer to questions by number. The duration and stream models must
// already be allocated, since the questions and trees are attached to them.
bool read_bin_trees(Cursor& cursor, _HTS_ModelSet& ms) {
    const size_t blockStart = cursor.position();
    const int B = cursor.i32();
    const int N = cursor.i32();
    TTS_VLOG("tree length %d, %d", B, N);
    if (!cursor.ok() || N < 0) {
        HTS_error(1, "read_bin_trees: tree block header is cut short or has %d strings.\n", N);
        return false;
    }
    std::vector<std::string> strings;
    // N needs no upper limit of its own: a string takes at least its zero byte, so an inflated
    // count runs into the end of the data.
    for (int k = 0; k < N; ++k) {
        std::string s;
        for (;;) {
            const uint8_t b = cursor.u8();
            if (!cursor.ok()) {
                HTS_error(1, "read_bin_trees: pattern strings are cut short.\n");
                return false;
            }
            if (b == 0) break;
            s.push_back(static_cast<char>(b));
        }
        strings.push_back(std::move(s));
    }
    const int Q = cursor.i32();
    TTS_VLOG("nquestion %d", Q);
    // A question takes at least its 2-byte -1 terminator, so the bytes left bound Q before the
    // array is allocated.
    if (!cursor.ok() || Q < 0 || static_cast<size_t>(Q) > cursor.remaining() / 2) {
        HTS_error(1, "read_bin_trees: %d questions do not fit the tree block.\n", Q);
        return false;
    }
    _HTS_Question* questions = Q > 0 ? HTS_calloc_n<_HTS_Question>(static_cast<size_t>(Q)) : nullptr;
    if (Q > 0 && !questions) return false;
    // The questions are one array but also chained, because HTS_Question_array_clear follows next
    // to release their patterns.
    for (int q = 0; q + 1 < Q; ++q) questions[q].next = &questions[q + 1];
    // The question array is owned by the duration model from here on, whatever happens next.
    ms.duration.model[0].question = questions;
    for (int q = 0; q < Q; ++q) {
        _HTS_Pattern** tail = &questions[q].head;
        for (;;) {
            const int v = cursor.i16();
            if (!cursor.ok()) {
                HTS_error(1, "read_bin_trees: questions are cut short.\n");
                return false;
            }
            if (v == -1) break;
            if (v < 0 || v >= N) {
                HTS_error(1, "read_bin_trees: question %d names string %d of %d.\n", q, v, N);
                return false;
            }
            // The pattern copies its text because the string table ends with this function while
            // the questions live on.
            _HTS_Pattern* p = newPattern(strings[v].c_str());
            if (!p) return false;
            *tail = p;
            tail = &p->next;
        }
    }
    // Bytes are counted from the start of the length field itself. With B = 100 another record is
    // begun only while fewer than 96 bytes have been used. Reading then goes on from the end of
    // the last record; the cursor is not moved to B.
    while (static_cast<long long>(cursor.position() - blockStart) + 4 < static_cast<long long>(B)) {
        const int type = cursor.u8();
        const int state = cursor.i8();
        const int nnode = cursor.i16();
        if (!cursor.ok()) {
            HTS_error(1, "read_bin_trees: tree record is cut short.\n");
            return false;
        }
        TTS_LOG("type : %d  state : %d  nnode : %d", type, state, nnode);
        _HTS_Model* model = modelOfType(ms, type);
        if (!model) {
            HTS_error(1, "read_bin_trees: tree type %d names no model of this voice.\n", type);
            return false;
        }
        if (nnode < 1 || nnode > kMaxNodes) {
            HTS_error(1, "read_bin_trees: a tree of %d nodes.\n", nnode);
            return false;
        }
        // Only stream trees are looked up by state. Duration and switch trees are searched with
        // state -1, so their state byte is kept but not checked.
        if ((type == kTreeLf0 || type == kTreeSpectrum) && (state < 2 || state > ms.nstate + 1)) {
            HTS_error(1, "read_bin_trees: tree for state %d of a %d-state voice.\n", state, ms.nstate);
            return false;
        }
        _HTS_Tree* tree = HTS_calloc_n<_HTS_Tree>(1);
        if (!tree) return false;
        tree->state = state;
        tree->head = newPattern("*");
        const bool ok = tree->head && readTree(cursor, nnode, Q, questions, tree);
        // The models share one question array. Only the pointer is copied and owns_questions stays
        // false, so HTS_Model_clear does not free the array.
        if (model->ntree == 0) model->question = questions;
        appendTree(model, tree);  // owned by the model even when incomplete, so that clearing frees it
        if (!ok) return false;
    }
    return true;
}

bool init_hts(Cursor& cursor, HTS_Global& global, _HTS_ModelSet& ms, _HTS_Engine*& /*engine*/,
              _HTS_Vocoder& vocoder) {
    // This overwrites the pointers in ms without freeing them, so a set that already holds a voice
    // must go through free_hts first.
    HTS_ModelSet_initialize(&ms, 2);
    if (!global.init(cursor)) return false;
    ms.nstate = cursor.i32();
    TTS_LOG("nstate %d", ms.nstate);
    const float threshold = cursor.f32();
    if (!cursor.ok() || ms.nstate < 1 || ms.nstate > kMaxStates) {
        HTS_error(1, "init_hts: %d states per model, or the data is cut short.\n", ms.nstate);
        return false;
    }
    // Entry 1 belongs to stream 1, the only stream whose msd_flag is set below.
    global.msd_threshold[1] = threshold;
    TTS_LOG("msd_threshold : %f", threshold);
    TTS_VLOG("msd_threshold : %f", threshold);
    global.gv_weight = {1.0f, 1.0f};
    // There is one model per stream, so one weight of 1.0 leaves its means and variances unchanged
    // in the lookups.
    global.duration_interpolation_weights.push_back(1.0f);
    global.parameter_interpolation_weights[0].push_back(1.0f);
    global.parameter_interpolation_weights[1].push_back(1.0f);

    ms.duration.model = HTS_calloc_n<_HTS_Model>(1);
    ms.stream = HTS_calloc_n<_HTS_Stream>(2);
    if (!ms.duration.model || !ms.stream) return false;
    HTS_Model_initialize(ms.duration.model);
    // Set as soon as the model exists: HTS_Stream_clear releases the contents of just
    // interpolation_size models.
    ms.duration.interpolation_size = 1;
    for (int s = 0; s < 2; ++s) {
        HTS_Stream_initialize(&ms.stream[s]);
        ms.stream[s].model = HTS_calloc_n<_HTS_Model>(1);
        if (!ms.stream[s].model) return false;
        HTS_Model_initialize(ms.stream[s].model);
        ms.stream[s].interpolation_size = 1;
    }

    TTS_VLOG("read bin trees");
    if (!read_bin_trees(cursor, ms)) {
        TTS_LOG("read bin trees failure ... ");
        return false;
    }
    TTS_LOG("read bin trees success !!");
    // Checked before any table is read, because readDistributions expects at least one tree and
    // synthesis looks up a tree for each state of a stream.
    if (ms.duration.model[0].ntree < 1 || !treesForEveryState(ms.stream[0].model[0], ms.nstate) ||
        !treesForEveryState(ms.stream[1].model[0], ms.nstate)) {
        HTS_error(1, "init_hts: the voice lacks a duration tree or a tree for some state of a stream.\n");
        return false;
    }

    ms.duration.vector_length = cursor.i32();
    ms.duration.msd_flag = false;
    ms.duration.model[0].vector_length = cursor.i32();
    TTS_VLOG("duration model : vector len : %d  model vlen : %d", ms.duration.vector_length,
             ms.duration.model[0].vector_length);
    // A duration row has one mean per state, so both stored lengths must equal nstate; the lookup
    // indexes the row by state.
    if (!cursor.ok() || ms.duration.vector_length != ms.nstate || ms.duration.model[0].vector_length != ms.nstate) {
        HTS_error(1, "init_hts: duration vector lengths %d and %d for %d states.\n", ms.duration.vector_length,
                  ms.duration.model[0].vector_length, ms.nstate);
        return false;
    }
    // Each row holds nstate means followed by nstate variances.
    if (!readDistributions(cursor, ms.duration.model[0], 2 * ms.nstate, "duration")) return false;

    for (int s = 0; s < 2; ++s) {
        _HTS_Stream& st = ms.stream[s];
        st.vector_length = cursor.i32();
        st.msd_flag = (s == 1);
        st.model[0].vector_length = cursor.i32();
        TTS_LOG("stream [%d] : vlen %d mvlen : %d", s, st.vector_length, st.model[0].vector_length);
        TTS_VLOG("stream [%d] : vlen %d mvlen : %d", s, st.vector_length, st.model[0].vector_length);
        const int vl = st.vector_length;
        // The spectrum vector has three equal parts, one per window set below, so it must divide
        // by 3, and 6 is the least that gives order 1. Log F0 is one value times three windows,
        // hence exactly 3.
        const bool shapeOk = s == 0 ? (vl >= 6 && vl % 3 == 0 && vl <= kMaxVectorLength) : vl == 3;
        if (!cursor.ok() || !shapeOk || st.model[0].vector_length != vl) {
            HTS_error(1, "init_hts: stream %d vector lengths %d and %d.\n", s, vl, st.model[0].vector_length);
            return false;
        }
        // Means, then variances, then for log F0 one extra column with the voicing weight: 2 * 3 +
        // 1 = 7 columns, the last at index 2 * vl.
        if (!readDistributions(cursor, st.model[0], 2 * vl + (s == 1 ? 1 : 0), s == 0 ? "spectrum" : "log F0"))
            return false;
        // The windows give the static value, the slope (next - previous) / 2 and the second
        // difference, in the order of the three parts of the vector.
        if (!HTS_Window_set(&st.window, {{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}})) return false;
    }
    // The order is one third of the vector minus 1, as coefficient 0 is not counted: length 75
    // gives 75 / 3 - 1 = 24. It has to come after stream 0 has been read.
    if (!HTS_Vocoder_initialize(&vocoder, ms.stream[0].vector_length / 3 - 1, global.stage, global.use_log_gain,
                                global.sampling_rate, global.fperiod))
        return false;
    return true;
}

// The cursor is local, so the caller does not learn how many bytes were used; the overload above
// is for that.
bool init_hts(const char* data, size_t length, HTS_Global& global, _HTS_ModelSet& ms, _HTS_Engine*& engine,
              _HTS_Vocoder& vocoder) {
    Cursor cursor(data, length);
    return init_hts(cursor, global, ms, engine, vocoder);
}

// Clearing resets the set to its empty state, so a second call finds no models to release. The
// global settings are left as they are.
void free_hts(HTS_Global& /*global*/, _HTS_ModelSet& ms, _HTS_Engine*& /*engine*/, _HTS_Vocoder& vocoder) {
    HTS_ModelSet_clear(&ms);
    HTS_exciation_clear(&vocoder);
}

}  // namespace tts::hts
