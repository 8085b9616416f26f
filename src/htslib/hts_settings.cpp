/*
 * Applies voice settings to the global block, forwards engine queries to the model and state sets,
 * and parses decision-tree and window text. The setters bound or ignore bad input themselves,
 * whereas most getters pass their indices straight on. Tree loading runs through TreeParser, which
 * reads token by token into one shared buffer and links each new object into the model before
 * going on, so a failed load is undone by clearing the model. Questions have to appear in the text
 * before the trees that refer to them.
 */
#include "htslib/hts_settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "htslib/hts_misc.h"

namespace tts::hts {

namespace {
template <class T>
T clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
template <class T>
bool has(const std::vector<T>& v, int i) {
    // The sign is tested before the cast, so the comparison with size() is between unsigned
    // values.
    return i >= 0 && static_cast<size_t>(i) < v.size();
}
}  // namespace

// The lower bound of 1 keeps the stored rate above zero; 96000 is stored as 48000.
void HTS_Engine_set_sampling_rate(HTS_Global* g, int i) { g->sampling_rate = clamp(i, 1, 48000); }
void HTS_Engine_set_fperiod(HTS_Global* g, int i) { g->fperiod = clamp(i, 1, 48000); }
void HTS_Engine_set_alpha(HTS_Global* g, float f) { g->alpha = clamp(f, -1.0f, 1.0f); }
// The value goes into stage, with negatives raised to 0.
void HTS_Engine_set_gamma(HTS_Global* g, int i) { g->stage = i < 0 ? 0 : i; }
void HTS_Engine_set_log_gain(HTS_Global* g, bool b) { g->use_log_gain = b; }
// Bounded below only; there is no upper limit.
void HTS_Engine_set_beta(HTS_Global* g, float f) { g->beta = f < -1.0f ? -1.0f : f; }
void HTS_Engine_set_msd_threshold(HTS_Global* g, int stream, float f) {
    if (has(g->msd_threshold, stream)) g->msd_threshold[stream] = clamp(f, 0.0f, 1.0f);
}
// The weight is stored as given, neither clamped nor normalised; an index outside the vector
// changes nothing.
void HTS_Engine_set_duration_interpolation_weight(HTS_Global* g, int i, float f) {
    if (has(g->duration_interpolation_weights, i)) g->duration_interpolation_weights[i] = f;
}
// The outer index is tested first, because the second test already reads the vector of that
// stream.
void HTS_Engine_set_parameter_interpolation_weight(HTS_Global* g, int stream, int i, float f) {
    if (has(g->parameter_interpolation_weights, stream) && has(g->parameter_interpolation_weights[stream], i))
        g->parameter_interpolation_weights[stream][i] = f;
}
void HTS_Engine_set_gv_interpolation_weight(HTS_Global* g, int stream, int i, float f) {
    if (has(g->gv_interpolation_weights, stream) && has(g->gv_interpolation_weights[stream], i))
        g->gv_interpolation_weights[stream][i] = f;
}
void HTS_Engine_set_gv_weight(HTS_Global* g, int stream, float f) {
    if (has(g->gv_weight, stream)) g->gv_weight[stream] = clamp(f, 0.0f, 2.0f);
}
void HTS_Engine_set_volume(HTS_Global* g, float f) { g->volume = f < 0.0f ? 0.0f : f; }

int HTS_Engine_get_sampling_rate(const _HTS_Engine* e) { return e->global->sampling_rate; }
int HTS_Engine_get_fperiod(const _HTS_Engine* e) { return e->global->fperiod; }
int HTS_Engine_get_nstream(const _HTS_Engine* e) { return HTS_ModelSet_get_nstream(e->ms); }
int HTS_Engine_get_nstate(const _HTS_Engine* e) { return HTS_ModelSet_get_nstate(e->ms); }
int HTS_Engine_get_total_state(const _HTS_Engine* e) { return HTS_SStreamSet_get_total_state(&e->sss); }
// The range test is needed because the state set indexes its duration array directly; an
// initialised but empty set has total_state 0, so every s gives 0.
int HTS_Engine_get_state_duration(const _HTS_Engine* e, int s) {
    return (s >= 0 && s < e->sss.total_state) ? HTS_SStreamSet_get_duration(&e->sss, s) : 0;
}
// Unlike the duration query this has no range check: stream, s and i must exist in the current
// state set.
float HTS_Engine_get_state_mean(const _HTS_Engine* e, int stream, int s, int i) {
    return HTS_SStreamSet_get_mean(&e->sss, stream, s, i);
}
// Writes into the state statistics only, so parameters already generated from them are not
// recomputed here.
void HTS_Engine_set_state_mean(_HTS_Engine* e, int stream, int s, int i, float f) {
    HTS_SStreamSet_set_mean(&e->sss, stream, s, i, f);
}
// The sampling rate and frame period are read at this moment, so set both before loading labels.
bool HTS_Engine_load_label_from_string(_HTS_Engine* e, const char* text) {
    return HTS_Label_load_from_string(&e->label, e->global->sampling_rate, e->global->fperiod, text);
}
bool HTS_Engine_load_gv_switch_from_fp(HTS_Global*, _HTS_ModelSet* ms, _HTS_File* file) {
    return HTS_ModelSet_load_gv_switch(ms, file);
}
// A null file is refused here before the current switch model is touched; otherwise the load
// replaces that model.
bool HTS_ModelSet_load_gv_switch(_HTS_ModelSet* ms, _HTS_File* file) {
    if (!file) return false;
    return HTS_Model_load_tree(&ms->gv_switch, file);
}

// ---- tree text ----

namespace {

// Value of the digits that end the string, or 0 if it ends in none: "dur_s2_15" gives 15, since
// the backward scan stops at the underscore.
int trailingNumber(const char* s) {
    const size_t n = std::strlen(s);
    size_t i = n;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    return i < n ? std::atoi(s + i) : 0;
}

// Tells a reference to an inner node, such as "-3" or "12", from a leaf name such as "dur_s2_3".
// An empty string is not an index.
bool isIndexToken(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != '-') return false;
    return true;
}

// Returns a zeroed pattern holding its own string, or null with nothing left allocated.
_HTS_Pattern* makePattern(const std::string& text) {
    _HTS_Pattern* p = HTS_calloc_n<_HTS_Pattern>(1);
    if (!p) return nullptr;
    p->string = HTS_strdup(text.c_str());
    if (!p->string) {
        HTS_free(p);
        return nullptr;
    }
    return p;
}

// qtail and ttail point at the null link that ends each list, so appending keeps file order
// without walking the list.
struct TreeParser {
    _HTS_Model* model;
    _HTS_File* file;
    char buf[HTS_MAXBUFLEN];
    _HTS_Question** qtail = nullptr;
    _HTS_Tree** ttail = nullptr;

    // Overwrites buf, so text needed after the next call must be copied or used first.
    bool token() { return HTS_get_pattern_token(file, buf, sizeof buf); }

    // Exact match; the first of two questions with the same name wins.
    _HTS_Question* findQuestion(const char* name) const {
        for (_HTS_Question* q = model->question; q; q = q->next)
            if (q->string && std::strcmp(q->string, name) == 0) return q;
        return nullptr;
    }

    // Reads what follows "QS": a name, then patterns in braces. The token after each pattern is
    // either the closing brace or a separator that is dropped.
    bool question() {
        if (!token()) return false;
        _HTS_Question* q = HTS_calloc_n<_HTS_Question>(1);
        if (!q) return false;
        *qtail = q;
        // The question is already in the list before its name is copied, so a failure from here on
        // leaves it reachable for HTS_Model_clear.
        qtail = &q->next;
        q->string = HTS_strdup(buf);
        if (!q->string) return false;
        if (!token()) return false;
        if (std::strcmp(buf, "{") != 0) return true;
        _HTS_Pattern** ptail = &q->head;
        for (;;) {
            if (!token()) return false;
            _HTS_Pattern* p = makePattern(buf);
            if (!p) return false;
            *ptail = p;
            ptail = &p->next;
            if (!token()) return false;
            if (std::strcmp(buf, "}") == 0) return true;
        }
    }

    // A tree head token "name[state]" or "{(p1,p2)}[state]".
    bool tree(const std::string& head) {
        // run() passes only heads that contain both brackets; "{(a,b)}[2]" gives state 2.
        const size_t lb = head.find('['), rb = head.find(']');
        const int state = std::atoi(head.substr(lb + 1, rb - lb - 1).c_str());
        if (state == 0) return false;  // ends parsing
        _HTS_Tree* t = HTS_calloc_n<_HTS_Tree>(1);
        if (!t) return fail();
        *ttail = t;
        ttail = &t->next;
        ++model->ntree;
        t->state = state;
        // For "{(a,b)}[2]" the braces are at 0 and 6; dropping the parentheses moves a to 2 and b
        // to 5, leaving "a,b".
        const size_t lc = head.find('{'), rc = head.rfind('}');
        if (lc != std::string::npos && rc != std::string::npos && rc > lc) {
            size_t a = lc + 1, b = rc;
            if (a < b && head[a] == '(') ++a;
            if (b > a && head[b - 1] == ')') --b;
            const std::string list = head.substr(a, b - a);
            _HTS_Pattern** ptail = &t->head;
            size_t from = 0;
            for (;;) {
                const size_t comma = list.find(',', from);
                // After the last comma the count is huge, and substr cuts it at the end of the
                // list.
                _HTS_Pattern* p = makePattern(list.substr(from, comma - from));
                if (!p) return fail();
                *ptail = p;
                ptail = &p->next;
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        }
        t->root = HTS_calloc_n<_HTS_Node>(1);
        if (!t->root) return fail();
        if (!token()) return fail();
        // Without a brace the tree is a single leaf, and the token just read names its pdf.
        if (std::strcmp(buf, "{") != 0) {
            t->root->pdf = trailingNumber(buf);
            return true;
        }
        // Holds the root, whose zeroed index is 0, and every inner child met so far. Each row
        // looks its node up here, so a parent's row must precede those of its children.
        std::vector<_HTS_Node*> nodes{t->root};
        for (;;) {
            if (!token()) return fail();
            if (std::strcmp(buf, "}") == 0) return true;
            const int index = std::atoi(buf);
            _HTS_Node* node = nullptr;
            for (_HTS_Node* n : nodes)
                if (n->index == index) {
                    node = n;
                    break;
                }
            if (!node) {
                HTS_error(1, "HTS_Node_find: Cannot find node %d.\n", index);
                return fail();
            }
            if (!token()) return fail();
            node->quest = findQuestion(buf);
            if (!node->quest) {
                HTS_error(1, "HTS_Question_find_question: Cannot find question %s.\n", buf);
                return fail();
            }
            // A row lists the "no" child before the "yes" child.
            _HTS_Node** children[2] = {&node->no, &node->yes};
            for (auto* slot : children) {
                if (!token()) return fail();
                _HTS_Node* c = HTS_calloc_n<_HTS_Node>(1);
                if (!c) return fail();
                *slot = c;
                // An index makes an inner node that a later row fills in; any other token is a
                // leaf, with the pdf number at its end.
                if (isIndexToken(buf)) {
                    c->index = std::atoi(buf);
                    nodes.push_back(c);
                } else {
                    c->pdf = trailingNumber(buf);
                }
            }
        }
    }

    // Separates a real error from the state 0 head, as tree() returns false for both.
    bool failed = false;
    bool fail() {
        failed = true;
        return false;
    }

    bool run() {
        qtail = &model->question;
        ttail = &model->tree;
        model->owns_questions = true;
        while (token()) {
            if (std::strcmp(buf, "QS") == 0) {
                if (!question()) return false;
                continue;
            }
            // A copy is needed because tree() reads further tokens into buf. Tokens without a
            // bracket pair are skipped.
            const std::string t(buf);
            if (t.find('[') != std::string::npos && t.find(']') != std::string::npos) {
                if (!tree(t)) {
                    if (failed) return false;
                    break;
                }
            }
        }
        // Questions alone do not make a usable model.
        if (model->ntree < 1) {
            HTS_error(1, "HTS_Model_load_tree: No trees are loaded.\n");
            return false;
        }
        return true;
    }
};

}  // namespace

// Replaces the model's contents: on success it holds at least one tree, on a parse failure it is
// left clear.
bool HTS_Model_load_tree(_HTS_Model* model, _HTS_File* file) {
    if (!model || !file) {
        HTS_error(1, "HTS_Model_load_tree: File for trees is not specified.\n");
        return false;
    }
    HTS_Model_clear(model);
    model->ntree = 0;
    TreeParser parser{model, file, {}};
    if (!parser.run()) {
        HTS_Model_clear(model);
        return false;
    }
    return true;
}

// Each file holds a count and then that many coefficients, as in "3 -0.5 0 0.5". Any failure past
// the argument check clears the window, including what it held before.
bool HTS_Window_load(_HTS_Window* window, _HTS_File** files, int size) {
    if (!window || !files || size < 1) return false;
    std::vector<std::vector<float>> coefficients(static_cast<size_t>(size));
    bool ok = true;
    char buf[HTS_MAXBUFLEN];
    for (int i = 0; i < size; ++i) {
        int n = 1;
        if (!files[i] || !HTS_get_token(files[i], buf, sizeof buf) || (n = std::atoi(buf)) <= 0) {
            ok = false;
            // A bad count falls back to 1 so the code below has a valid size; ok already condemns
            // the result.
            n = 1;
        }
        coefficients[i].assign(static_cast<size_t>(n), 0.0f);
        for (int k = 0; k < n; ++k) {
            if (files[i] && HTS_get_token(files[i], buf, sizeof buf))
                coefficients[i][k] = static_cast<float>(std::atof(buf));
            else
                ok = false;
        }
    }
    if (!ok || !HTS_Window_set(window, coefficients)) {
        HTS_Window_clear(window);
        return false;
    }
    return true;
}

}  // namespace tts::hts
