// Writer of CART trees for the English front end: checks a tree given as a list of nodes, builds it in
// memory (for interpreting it before it is written) and writes it as the C++ source of a compiled-in
// tree in the node format of src/front-english/cst_cart.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "front-english/cst_cart.h"

namespace tts::tools::english {

struct CartValue {
    enum Kind { String, Float, Int, StringList } kind = String;
    std::string text;               // String
    float number = 0.0f;            // Float
    int integer = 0;                // Int
    std::vector<std::string> list;  // StringList (operand of "in")
};

struct CartNodeDesc {
    std::string feature;  // the question's feature path; empty in a leaf
    uint8_t op = CST_CART_OP_LEAF;
    int no = 0;  // the no node of a question (its yes node is the next node)
    CartValue value;
};

// A tree built from node descriptions, owning its nodes, values and feature names.
class CartTable {
public:
    // Checks and builds: at most 65536 nodes and 255 feature names, every no node after its question
    // and inside the tree, a next node after every question, leaves without a feature. False (with a
    // reason) otherwise.
    bool build(const std::vector<CartNodeDesc>& nodes, std::string* error,
               const std::vector<std::string>& featureOrder = {});
    const cst_cart* tree() const { return &tree_; }
    const std::vector<std::string>& featureNames() const { return names_; }

private:
    std::vector<std::string> names_;
    std::vector<const char*> namePtrs_;
    std::vector<std::unique_ptr<cst_val>> values_;
    std::vector<std::unique_ptr<std::string>> texts_;
    std::vector<cst_cart_node> nodes_;
    cst_cart tree_{nullptr, nullptr, 0};
};

// C++ source defining `const cst_cart <symbol>` over the built tree. With `namesSymbol` empty the
// feature names are written too, as `<symbol>_feature_names`; otherwise the tree uses that existing
// array, whose order the table was built with.
std::string cartTreeSource(const CartTable& table, const std::string& symbol, const std::string& namesSymbol);

}  // namespace tts::tools::english
