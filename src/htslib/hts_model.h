// Model set of an HMM voice: duration model, parameter streams with their delta windows, the optional
// global-variance models and the GV switch. Every model is a list of binary decision trees over
// full-context labels and, per tree, a table of distribution rows.
#pragma once

#include <vector>

namespace tts::hts {

struct HTS_Global;

struct _HTS_Pattern {
    char* string{};
    _HTS_Pattern* next{};
};

struct _HTS_Question {
    char* string{};           // name; null for questions of the binary tree block
    _HTS_Pattern* head{};     // wildcard patterns
    _HTS_Question* next{};
};

struct _HTS_Node {
    int index{};              // 0 for the root, negative for inner nodes
    int pdf{};                // 1-based distribution number of a leaf
    _HTS_Node* yes{};
    _HTS_Node* no{};
    _HTS_Node* next{};        // creation list, used while loading
    _HTS_Question* quest{};   // null at a leaf
};

struct _HTS_Tree {
    _HTS_Pattern* head{};     // labels this tree serves
    _HTS_Tree* next{};
    _HTS_Node* root{};
    int state{};
};

struct _HTS_Model {
    int vector_length{};
    int ntree{};
    int* npdf{};              // per tree: number of distributions
    float*** pdf{};           // per tree: npdf[t] rows
    _HTS_Tree* tree{};
    _HTS_Question* question{};  // the set's shared question array (or the model's own list)
    bool owns_questions{};      // questions read from tree text belong to the model
};

struct _HTS_Window {
    int size{};
    int* l_width{};
    int* r_width{};
    float** coefficient{};    // per window: pointer at coefficient 0
    int max_width{};
};

struct _HTS_Stream {
    int vector_length{};
    _HTS_Model* model{};
    _HTS_Window window{};
    bool msd_flag{};
    int interpolation_size{};
};

struct _HTS_ModelSet {
    _HTS_Stream duration{};
    _HTS_Stream* stream{};
    _HTS_Stream* gv{};
    _HTS_Model gv_switch{};
    int nstate{};
    int nstream{};
};

void HTS_ModelSet_initialize(_HTS_ModelSet* ms, int nstream);
void HTS_Stream_initialize(_HTS_Stream* stream);
void HTS_Window_initialize(_HTS_Window* win);
void HTS_Model_initialize(_HTS_Model* model);
void HTS_ModelSet_clear(_HTS_ModelSet* ms);
void HTS_Stream_clear(_HTS_Stream* stream);
void HTS_Window_clear(_HTS_Window* win);
void HTS_Model_clear(_HTS_Model* model);
void HTS_Node_clear(_HTS_Node* node);
void HTS_Pattern_clear(_HTS_Pattern* pattern);
// Releases the names and patterns of a question array of count records, then the array.
void HTS_Question_array_clear(_HTS_Question* array);

// Fills a window from coefficient lists (centre at n/2); false on allocation failure.
bool HTS_Window_set(_HTS_Window* win, const std::vector<std::vector<float>>& coefficients);

bool HTS_pattern_match(const char* label, const char* pattern);
int RMatch(const char* label, const char* pattern, int label_length, int fixed_count, int star_count);
int HTS_Tree_search_node(const _HTS_Tree* tree, const char* label);

bool HTS_ModelSet_get_duration_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                     int* pdf_index, int m);
bool HTS_ModelSet_get_duration(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari,
                               const std::vector<float>& weights);
bool HTS_ModelSet_get_parameter_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                      int* pdf_index, int stream, int state, int m);
bool HTS_ModelSet_get_parameter(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari,
                                float* msd, int stream, int state, const std::vector<float>& weights,
                                HTS_Global& global);
bool HTS_ModelSet_get_gv_index(const _HTS_ModelSet* ms, const char* label, int* tree_index, int* pdf_index,
                               int stream, int m);
bool HTS_ModelSet_get_gv(const _HTS_ModelSet* ms, const char* label, float* mean, float* vari, int stream,
                         const std::vector<float>& weights);
bool HTS_ModelSet_get_gv_switch_index(const _HTS_ModelSet* ms, const char* label, int* tree_index,
                                      int* pdf_index);
bool HTS_ModelSet_get_gv_switch(const _HTS_ModelSet* ms, const char* label);

int HTS_ModelSet_get_nstate(const _HTS_ModelSet* ms);
int HTS_ModelSet_get_nstream(const _HTS_ModelSet* ms);
int HTS_ModelSet_get_vector_length(const _HTS_ModelSet* ms, int stream);
bool HTS_ModelSet_is_msd(const _HTS_ModelSet* ms, int stream);
int HTS_ModelSet_get_window_size(const _HTS_ModelSet* ms, int stream);
int HTS_ModelSet_get_window_left_width(const _HTS_ModelSet* ms, int stream, int window);
int HTS_ModelSet_get_window_right_width(const _HTS_ModelSet* ms, int stream, int window);
float HTS_ModelSet_get_window_coefficient(const _HTS_ModelSet* ms, int stream, int window, int k);
int HTS_ModelSet_get_window_max_width(const _HTS_ModelSet* ms, int stream);
int HTS_ModelSet_get_duration_interpolation_size(const _HTS_ModelSet* ms);
int HTS_ModelSet_get_parameter_interpolation_size(const _HTS_ModelSet* ms, int stream);
int HTS_ModelSet_get_gv_interpolation_size(const _HTS_ModelSet* ms, int stream);
bool HTS_ModelSet_use_gv(const _HTS_ModelSet* ms, int stream);
bool HTS_ModelSet_have_gv_tree(const _HTS_ModelSet* ms, int stream);
bool HTS_ModelSet_have_gv_switch(const _HTS_ModelSet* ms);

}  // namespace tts::hts
