// Model set life cycle, window set-up, accessors and the distribution lookups.
#include "htslib/hts_model.h"

#include <cstdlib>
#include <vector>

#include "htslib/hts_misc.h"

namespace tts::hts {

// Like the other initialisers here, this only overwrites fields. Running it on a window that still
// owns memory loses that memory, so the clear routines free first and call it last.
void HTS_Window_initialize(_HTS_Window* win) {
    win->size = 0;
    win->l_width = nullptr;
    win->r_width = nullptr;
    win->coefficient = nullptr;
    win->max_width = 0;
}

// owns_questions starts false, so a model leaves its question list alone on clearing unless
// someone hands it over explicitly.
void HTS_Model_initialize(_HTS_Model* model) {
    model->vector_length = 0;
    model->ntree = 0;
    model->npdf = nullptr;
    model->pdf = nullptr;
    model->tree = nullptr;
    model->question = nullptr;
    model->owns_questions = false;
}

void HTS_Stream_initialize(_HTS_Stream* stream) {
    stream->vector_length = 0;
    stream->model = nullptr;
    HTS_Window_initialize(&stream->window);
    stream->msd_flag = false;
    stream->interpolation_size = 0;
}

// nstream is also the length that the stream and gv arrays must have once allocated, because
// HTS_ModelSet_clear walks that many entries of each.
void HTS_ModelSet_initialize(_HTS_ModelSet* ms, int nstream) {
    HTS_Stream_initialize(&ms->duration);
    ms->stream = nullptr;
    ms->gv = nullptr;
    HTS_Model_initialize(&ms->gv_switch);
    ms->nstate = -1;
    ms->nstream = nstream;
}

void HTS_Pattern_clear(_HTS_Pattern* pattern) {
    while (pattern) {
        _HTS_Pattern* next = pattern->next;
        HTS_free(pattern->string);
        HTS_free(pattern);
        pattern = next;
    }
}

void HTS_Node_clear(_HTS_Node* node) {
    // Iterative, so that a deep (degenerate) tree cannot exhaust the stack.
    std::vector<_HTS_Node*> pending;
    if (node) pending.push_back(node);
    while (!pending.empty()) {
        _HTS_Node* n = pending.back();
        pending.pop_back();
        if (n->yes) pending.push_back(n->yes);
        if (n->no) pending.push_back(n->no);
        // Only the node goes. Its question belongs to the list shared by the whole tree and is
        // released separately.
        HTS_free(n);
    }
}

// The questions form a single block, so the chain is followed only to release what each one owns,
// and the block is freed once at the end. HTS_Model_clear instead frees question by question,
// which suits separately allocated ones; the two must not be swapped.
void HTS_Question_array_clear(_HTS_Question* array) {
    if (!array) return;
    for (_HTS_Question* q = array; q; q = q->next) {
        HTS_free(q->string);
        HTS_Pattern_clear(q->head);
        q->string = nullptr;
        q->head = nullptr;
    }
    HTS_free(array);
}

// Copes with a half-built model: tables that were never read are null and skipped, and missing
// counts are taken as 0 rows. The model ends up initialised and can be reused.
void HTS_Model_clear(_HTS_Model* model) {
    for (_HTS_Tree* t = model->tree; t;) {
        _HTS_Tree* next = t->next;
        HTS_Pattern_clear(t->head);
        HTS_Node_clear(t->root);
        HTS_free(t);
        t = next;
    }
    if (model->pdf) {
        for (int t = 0; t < model->ntree; ++t) {
            if (!model->pdf[t]) continue;
            // npdf supplies the row count, so it has to outlive the tables and is freed after
            // them.
            const int n = model->npdf ? model->npdf[t] : 0;
            for (int r = 0; r < n; ++r) HTS_free(model->pdf[t][r]);
            HTS_free(model->pdf[t]);
        }
    }
    HTS_free(model->pdf);
    HTS_free(model->npdf);
    if (model->owns_questions) {
        // next is read before the question is freed, since each question here is a block of its
        // own.
        for (_HTS_Question* q = model->question; q;) {
            _HTS_Question* next = q->next;
            HTS_free(q->string);
            HTS_Pattern_clear(q->head);
            HTS_free(q);
            q = next;
        }
    }
    HTS_Model_initialize(model);
}

void HTS_Window_clear(_HTS_Window* win) {
    if (win->coefficient) {
        // The stored pointer is shifted to the window's centre. Adding the left width, which is 0
        // or negative, leads back to the start of the block, so l_width must still exist here.
        for (int i = 0; i < win->size; ++i)
            if (win->coefficient[i]) HTS_free(win->coefficient[i] + win->l_width[i]);
    }
    HTS_free(win->coefficient);
    HTS_free(win->l_width);
    HTS_free(win->r_width);
    HTS_Window_initialize(win);
}

// Releases the contents of interpolation_size models and then the array, so that count must match
// the models in use.
void HTS_Stream_clear(_HTS_Stream* stream) {
    if (stream->model) {
        for (int i = 0; i < stream->interpolation_size; ++i) HTS_Model_clear(&stream->model[i]);
        HTS_free(stream->model);
    }
    HTS_Window_clear(&stream->window);
    HTS_Stream_initialize(stream);
}

void HTS_ModelSet_clear(_HTS_ModelSet* ms) {
    // The question array is shared by every model and released once, through the duration model.
    if (ms->duration.model) {
        // Done before the duration stream is cleared, because that frees the model holding the
        // only pointer used to release the array. The other models just drop their copies.
        HTS_Question_array_clear(ms->duration.model[0].question);
        ms->duration.model[0].question = nullptr;
    }
    HTS_Stream_clear(&ms->duration);
    if (ms->stream) {
        for (int i = 0; i < ms->nstream; ++i) HTS_Stream_clear(&ms->stream[i]);
        HTS_free(ms->stream);
    }
    if (ms->gv) {
        for (int i = 0; i < ms->nstream; ++i) HTS_Stream_clear(&ms->gv[i]);
        HTS_free(ms->gv);
    }
    HTS_Model_clear(&ms->gv_switch);
    // With null arrays and nstream at -1 a repeated clear does nothing, but the set needs
    // HTS_ModelSet_initialize with a real stream count before it is filled again.
    HTS_ModelSet_initialize(ms, -1);
}

// Clears the window first, so it must have been initialised. On failure it is left empty.
bool HTS_Window_set(_HTS_Window* win, const std::vector<std::vector<float>>& coefficients) {
    HTS_Window_clear(win);
    const int size = static_cast<int>(coefficients.size());
    win->l_width = HTS_calloc_n<int>(size);
    win->r_width = HTS_calloc_n<int>(size);
    win->coefficient = HTS_calloc_n<float*>(size);
    if (!win->l_width || !win->r_width || !win->coefficient) {
        HTS_Window_clear(win);
        return false;
    }
    // Set only once the three arrays exist. Coefficient entries not yet filled are null, so a
    // clear after a later failure frees just the finished ones.
    win->size = size;
    win->max_width = 0;
    for (int i = 0; i < size; ++i) {
        const int n = static_cast<int>(coefficients[i].size());
        // The window spans left to right around 0: three coefficients give -1 to 1, one gives 0 to
        // 0, and an even four gives -2 to 1, with the extra one on the left.
        const int left = -(n / 2);
        const int right = (n % 2 == 1) ? n / 2 : n / 2 - 1;
        float* block = HTS_calloc_n<float>(n);
        if (!block) {
            HTS_Window_clear(win);
            return false;
        }
        for (int k = 0; k < n; ++k) block[k] = coefficients[i][k];
        win->l_width[i] = left;
        win->r_width[i] = right;
        // Shifted so that it is indexed by frame offset: for {-0.5, 0, 0.5}, index -1 reads -0.5
        // and index 1 reads 0.5. This pointer must not be passed to HTS_free as it is.
        win->coefficient[i] = block - left;
        // max_width becomes the farthest reach to either side over all windows, which is 1 for the
        // set made by init_hts.
        if (win->max_width < -left) win->max_width = -left;
        if (win->max_width < right) win->max_width = right;
    }
    return true;
}

// ---- lookups ----

namespace {

bool treeServes(const _HTS_Tree* tree, const char* label) {
    // A tree without patterns serves any label; otherwise one matching pattern is enough.
    if (!tree->head) return true;
    for (const _HTS_Pattern* p = tree->head; p; p = p->next)
        if (HTS_pattern_match(label, p->string)) return true;
    return false;
}

// Finds the tree of the model for the label (and state, when state >= 0) and its leaf.
bool findIndex(const _HTS_Model* model, const char* label, int state, int* tree_index, int* pdf_index,
               const char* message) {
    *tree_index = 2;
    *pdf_index = 1;
    // A null model, which callers pass for an index out of range, is handled as a model without
    // trees and gives the same message and failure.
    const _HTS_Tree* tree = model ? model->tree : nullptr;
    for (; tree; tree = tree->next) {
        // The first fitting tree in list order wins. tree_index starts at 2, so it ends as the
        // list position plus 2: the second tree yields 3.
        if ((state < 0 || tree->state == state) && treeServes(tree, label)) break;
        ++*tree_index;
    }
    if (!tree) {
        // message is used as a format string and must contain exactly one %s for the label. The
        // outputs stay set on failure, with pdf_index at 1, which HTS_ModelSet_get_gv_switch
        // relies on.
        HTS_error(1, message, label);
        return false;
    }
    *pdf_index = HTS_Tree_search_node(tree, label);
    return true;
}

// Row of a distribution, or null (with a message) when the indexes point outside the model's tables.
const float* pdfRow(const _HTS_Model* model, int tree_index, int pdf_index, const char* label) {
    // Undoes the offset of findIndex. Rows are 1-based as well, so tree_index 3 with pdf_index 5
    // reads pdf[1][4].
    const int t = tree_index - 2;
    if (!model->pdf || !model->npdf || t < 0 || t >= model->ntree || pdf_index < 1 || pdf_index > model->npdf[t] ||
        !model->pdf[t]) {
        HTS_error(1, "HTS_ModelSet: No distribution for model %s.\n", label);
        return nullptr;
    }
    return model->pdf[t][pdf_index - 1];
}

}  // namespace

bool HTS_ModelSet_get_duration_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                     int* pdf_index, int m) {
    const _HTS_Model* model =
        (ms->duration.model && m >= 0 && m < ms->duration.interpolation_size) ? &ms->duration.model[m] : nullptr;
    // State -1 switches off the state test: one duration tree covers all states, and its rows hold
    // a value for each.
    return findIndex(model, label, -1, tree_index, pdf_index,
                     "HTS_ModelSet_get_duration_index: Cannot find model %s.\n");
}

// mean and vari need room for nstate floats. If a model fails, the result is false but the sums
// still hold what the other models gave.
bool HTS_ModelSet_get_duration(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari,
                               const std::vector<float>& weights) {
    const int nstate = ms->nstate;
    const int V = ms->duration.vector_length;
    for (int i = 0; i < nstate; ++i) mean[i] = vari[i] = 0.0f;
    bool ok = true;
    for (int m = 0; m < ms->duration.interpolation_size; ++m) {
        int tree_index, pdf_index;
        // A model without a weight counts as 0. It is still looked up, so it can still make the
        // result false.
        const float w = m < static_cast<int>(weights.size()) ? weights[m] : 0.0f;
        if (!HTS_ModelSet_get_duration_index(ms, label, &tree_index, &pdf_index, m)) {
            ok = false;
            continue;
        }
        const float* row = pdfRow(&ms->duration.model[m], tree_index, pdf_index, label);
        // A row is V means and then V variances; these tests keep both reads inside it.
        if (!row || nstate > V || ms->duration.model[m].vector_length < V) {
            ok = false;
            continue;
        }
        for (int i = 0; i < nstate; ++i) {
            mean[i] += w * row[i];
            // The variance of a weighted sum takes the squared weight. Two models at 0.5 with
            // means 4 and 8 and variances of 1 give mean 6 and variance 0.25 + 0.25 = 0.5.
            vari[i] += w * w * row[V + i];
        }
    }
    return ok;
}

bool HTS_ModelSet_get_parameter_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                      int* pdf_index, int stream, int state, int m) {
    const _HTS_Model* model = nullptr;
    // The stream test comes before ms->stream is indexed, and a failed test leaves model null so
    // that findIndex reports it.
    if (ms->stream && stream >= 0 && stream < ms->nstream && ms->stream[stream].model && m >= 0 &&
        m < ms->stream[stream].interpolation_size)
        model = &ms->stream[stream].model[m];
    return findIndex(model, label, state, tree_index, pdf_index,
                     "HTS_ModelSet_get_parameter_index: Cannot find model %s.\n");
}

bool HTS_ModelSet_get_parameter(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari,
                                float* msd, int stream, int state, const std::vector<float>& weights,
                                HTS_Global& /*global*/) {
    // stream is used here before any range test, so the caller must pass a valid one and room for
    // its whole vector in mean and vari.
    const _HTS_Stream& st = ms->stream[stream];
    const int V = st.vector_length;
    for (int i = 0; i < V; ++i) mean[i] = vari[i] = 0.0f;
    // msd may be null. For a stream without msd_flag it is simply set to 0.
    if (msd) *msd = 0.0f;
    bool ok = true;
    for (int m = 0; m < st.interpolation_size; ++m) {
        int tree_index, pdf_index;
        const float w = m < static_cast<int>(weights.size()) ? weights[m] : 0.0f;
        if (!HTS_ModelSet_get_parameter_index(ms, label, &tree_index, &pdf_index, stream, state, m)) {
            ok = false;
            continue;
        }
        const float* row = pdfRow(&st.model[m], tree_index, pdf_index, label);
        if (!row || st.model[m].vector_length < V) {
            ok = false;
            continue;
        }
        for (int i = 0; i < V; ++i) {
            mean[i] += w * row[i];
            vari[i] += w * w * row[V + i];
        }
        // The extra column after the means and variances exists only in streams with msd_flag;
        // reading it for others would run past the row.
        if (st.msd_flag && msd) *msd += w * row[2 * V];
    }
    return ok;
}

bool HTS_ModelSet_get_gv_index(const _HTS_ModelSet* ms, const char* label, int* tree_index, int* pdf_index,
                               int stream, int m) {
    *tree_index = 2;
    *pdf_index = 1;
    // Returns without a message when a gv model lacks trees. With no gv at all this test passes,
    // and findIndex then reports the failure.
    if (!HTS_ModelSet_have_gv_tree(ms, stream)) return false;
    const _HTS_Model* model = nullptr;
    if (ms->gv && stream >= 0 && stream < ms->nstream && ms->gv[stream].model && m >= 0 &&
        m < ms->gv[stream].interpolation_size)
        model = &ms->gv[stream].model[m];
    return findIndex(model, label, -1, tree_index, pdf_index, "HTS_ModelSet_get_gv_index: Cannot find model %s.\n");
}

bool HTS_ModelSet_get_gv(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari, int stream,
                         const std::vector<float>& weights) {
    // Without gv models, as after init_hts, mean and vari are left untouched, so the caller must
    // test the result before using them.
    if (!ms->gv) return false;
    const _HTS_Stream& st = ms->gv[stream];
    const int V = st.vector_length;
    for (int i = 0; i < V; ++i) mean[i] = vari[i] = 0.0f;
    bool ok = true;
    for (int m = 0; m < st.interpolation_size; ++m) {
        int tree_index, pdf_index;
        const float w = m < static_cast<int>(weights.size()) ? weights[m] : 0.0f;
        if (!HTS_ModelSet_get_gv_index(ms, label, &tree_index, &pdf_index, stream, m)) {
            ok = false;
            continue;
        }
        const float* row = pdfRow(&st.model[m], tree_index, pdf_index, label);
        if (!row) {
            ok = false;
            continue;
        }
        for (int i = 0; i < V; ++i) {
            mean[i] += w * row[i];
            vari[i] += w * w * row[V + i];
        }
    }
    return ok;
}

bool HTS_ModelSet_get_gv_switch_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                      int* pdf_index) {
    return findIndex(&ms->gv_switch, label, -1, tree_index, pdf_index,
                     "HTS_ModelSet_get_gv_switch_index: Cannot find model %s.\n");
}

// Without switch trees the answer is true for any label. Otherwise leaf 1 means false and other
// leaves mean true; the leaf number itself is the answer, as these trees have no distributions.
bool HTS_ModelSet_get_gv_switch(const _HTS_ModelSet* ms, const char* label) {
    if (!ms->gv_switch.tree) return true;
    int tree_index, pdf_index;
    // The result can be ignored because a label that no tree serves leaves pdf_index at 1 and so
    // gives false.
    HTS_ModelSet_get_gv_switch_index(ms, label, &tree_index, &pdf_index);
    return pdf_index != 1;
}

// ---- accessors ----

int HTS_ModelSet_get_nstate(const _HTS_ModelSet* ms) { return ms->nstate; }
int HTS_ModelSet_get_nstream(const _HTS_ModelSet* ms) { return ms->nstream; }
// This and the following per-stream accessors do no range check: the streams must be loaded and s
// must be below nstream.
int HTS_ModelSet_get_vector_length(const _HTS_ModelSet* ms, int s) { return ms->stream[s].vector_length; }
bool HTS_ModelSet_is_msd(const _HTS_ModelSet* ms, int s) { return ms->stream[s].msd_flag; }
int HTS_ModelSet_get_window_size(const _HTS_ModelSet* ms, int s) { return ms->stream[s].window.size; }
int HTS_ModelSet_get_window_left_width(const _HTS_ModelSet* ms, int s, int w) {
    return ms->stream[s].window.l_width[w];
}
int HTS_ModelSet_get_window_right_width(const _HTS_ModelSet* ms, int s, int w) {
    return ms->stream[s].window.r_width[w];
}
// k is a frame offset from the left width to the right width of window w, so it may be negative.
float HTS_ModelSet_get_window_coefficient(const _HTS_ModelSet* ms, int s, int w, int k) {
    return ms->stream[s].window.coefficient[w][k];
}
int HTS_ModelSet_get_window_max_width(const _HTS_ModelSet* ms, int s) { return ms->stream[s].window.max_width; }
int HTS_ModelSet_get_duration_interpolation_size(const _HTS_ModelSet* ms) { return ms->duration.interpolation_size; }
int HTS_ModelSet_get_parameter_interpolation_size(const _HTS_ModelSet* ms, int s) {
    return ms->stream[s].interpolation_size;
}
// Reports 0 when there are no gv models, so loops over them do not run.
int HTS_ModelSet_get_gv_interpolation_size(const _HTS_ModelSet* ms, int s) {
    return ms->gv ? ms->gv[s].interpolation_size : 0;
}
// Fixed to false for any stream, even if the set holds gv models.
bool HTS_ModelSet_use_gv(const _HTS_ModelSet*, int) { return false; }
// True also when the stream has no gv models, so it does not prove that a tree exists; it is false
// only when one of the models present has none.
bool HTS_ModelSet_have_gv_tree(const _HTS_ModelSet* ms, int s) {
    if (!ms->gv || ms->gv[s].interpolation_size <= 0) return true;
    for (int i = 0; i < ms->gv[s].interpolation_size; ++i)
        if (ms->gv[s].model[i].ntree <= 0) return false;
    return true;
}
bool HTS_ModelSet_have_gv_switch(const _HTS_ModelSet* ms) { return ms->gv_switch.ntree > 0; }

}  // namespace tts::hts
