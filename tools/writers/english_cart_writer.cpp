/*
 * Checks a list of node descriptions, turns it into a cst_cart whose arrays and constants belong
 * to the CartTable, and prints such a tree as C++ source. CartTable::build goes through the nodes
 * in order, collecting feature names and constants, and connects the arrays by pointer only once
 * they have stopped growing. cartTreeSource reads the finished tree rather than the descriptions,
 * so build must have succeeded first.
 */
#include "writers/english_cart_writer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tts::tools::english {

namespace {

// Makes a C++ string literal. Other bytes than printable ASCII become octal escapes of exactly
// three digits, the most such an escape can take, so a digit that follows is not drawn into it:
// byte 0xE9 and then "1" gives \3511.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Stops at the first broken rule. Call tree() only after a true result, because a failed call may
// already have cleared the storage that an earlier tree points into.
bool CartTable::build(const std::vector<CartNodeDesc>& nodes, std::string* error,
                      const std::vector<std::string>& featureOrder) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (nodes.empty() || nodes.size() > 65536) return fail("a tree has 1 to 65536 nodes");
    // With a given order the name list starts complete and an unknown feature is an error; with an
    // empty one, names are added in order of first use.
    names_ = featureOrder;
    values_.clear();
    texts_.clear();
    nodes_.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CartNodeDesc& d = nodes[i];
        // Feature 255 and no_node 0 stay as they are in a leaf; a question overwrites both.
        cst_cart_node n{255, d.op, 0, nullptr};
        if (d.op == CST_CART_OP_LEAF) {
            if (!d.feature.empty()) return fail("leaf " + std::to_string(i) + " has a feature");
        } else {
            if (d.op > CST_CART_OP_MATCHES) return fail("node " + std::to_string(i) + ": unknown operator");
            if (d.feature.empty()) return fail("question " + std::to_string(i) + " without a feature");
            if (i + 1 >= nodes.size()) return fail("question " + std::to_string(i) + " has no yes node");
            // A no node after its question, together with the yes node at i + 1, makes every step
            // through the tree go forward. As the last node cannot be a question, every walk ends
            // at a leaf.
            if (d.no <= static_cast<int>(i) || d.no >= static_cast<int>(nodes.size()) || d.no > 65535)
                return fail("question " + std::to_string(i) + ": no node outside the tree or not after it");
            auto at = std::find(names_.begin(), names_.end(), d.feature);
            if (at == names_.end()) {
                if (!featureOrder.empty()) return fail("feature not in the given order: " + d.feature);
                names_.push_back(d.feature);
                // push_back may move the strings, which invalidates the old iterator.
                at = names_.end() - 1;
            }
            const size_t index = static_cast<size_t>(at - names_.begin());
            // Index 255 is kept for leaves, so questions use 0 to 254.
            if (index >= 255) return fail("more than 255 feature names");
            n.feature = static_cast<uint8_t>(index);
            n.no_node = static_cast<uint16_t>(d.no);
        }
        // Values: constants in the table's own storage (list cells chained back to front).
        const CartValue& v = d.value;
        const bool leaf = d.op == CST_CART_OP_LEAF;
        // Compares two conditions, so it rejects both "in" with a single value and a list under
        // another operator.
        if ((d.op == CST_CART_OP_IN) != (v.kind == CartValue::StringList))
            return fail("node " + std::to_string(i) + ": \"in\" takes a list, and only \"in\" does");
        if (d.op == CST_CART_OP_MATCHES && v.kind != CartValue::Int)
            return fail("node " + std::to_string(i) + ": \"matches\" takes a pattern number");
        if (leaf && v.kind != CartValue::String && v.kind != CartValue::Float)
            return fail("leaf " + std::to_string(i) + ": answers are strings or floats");
        // Each constant, like each text in own, gets its own heap allocation. Nodes, list cells
        // and string constants hold these addresses, which must stay valid while values_ and
        // texts_ grow.
        auto keep = [&](cst_val val) {
            values_.push_back(std::make_unique<cst_val>(val));
            return values_.back().get();
        };
        auto own = [&](const std::string& text) {
            texts_.push_back(std::make_unique<std::string>(text));
            return texts_.back()->c_str();
        };
        switch (v.kind) {
            case CartValue::String: n.value = keep(cst_const_string(own(v.text))); break;
            case CartValue::Float: n.value = keep(cst_const_float(v.number)); break;
            case CartValue::Int: n.value = keep(cst_const_int(v.integer)); break;
            case CartValue::StringList: {
                const cst_val* rest = nullptr;
                // Goes from the last item to the first, so that the cell each one points to exists
                // already. For the list a, b the cell of b comes first with a null rest, then the
                // cell of a pointing to it, which becomes the node's value.
                for (auto it = v.list.rbegin(); it != v.list.rend(); ++it)
                    rest = keep(cst_const_cons(keep(cst_const_string(own(*it))), rest));
                n.value = rest;
                break;
            }
        }
        nodes_.push_back(n);
    }
    // These pointers are taken after the loop because growth of names_ or nodes_ would move what
    // they point to. A null pointer ends the name array.
    namePtrs_.clear();
    for (const std::string& s : names_) namePtrs_.push_back(s.c_str());
    namePtrs_.push_back(nullptr);
    tree_ = cst_cart{nodes_.data(), namePtrs_.data(), static_cast<int32_t>(nodes_.size())};
    return true;
}

std::string cartTreeSource(const CartTable& table, const std::string& symbol, const std::string& namesSymbol) {
    const cst_cart* t = table.tree();
    std::ostringstream o;
    // Names such as v0 and nodes recur in every tree, so a namespace for each tree lets several
    // share one source file.
    const std::string ns = "tree_" + symbol;
    o << "namespace " << ns << " {\n";
    auto valueExpr = [&](const cst_val* v) {
        std::ostringstream e;
        if (v->type == CST_VAL_TYPE_STRING) e << "cst_const_string(" << quoted(v->sval ? v->sval : "") << ")";
        else if (v->type == CST_VAL_TYPE_INT) e << "cst_const_int(" << v->ival << ")";
        else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9gf", static_cast<double>(v->fval));
            e << "cst_const_float(" << buf << ")";
        }
        return e.str();
    };
    for (int i = 0; i < t->num_nodes; ++i) {
        const cst_val* v = t->nodes[i].value;
        // A single value becomes one constant named after its node; a list needs one constant for
        // each item and one for each cell.
        if (v->type != CST_VAL_TYPE_CONS) {
            o << "constexpr cst_val v" << i << " = " << valueExpr(v) << ";\n";
            continue;
        }
        int k = 0;
        for (const cst_val* c = v; c; c = c->cdr) ++k;
        int j = 0;
        for (const cst_val* c = v; c; c = c->cdr, ++j)
            o << "constexpr cst_val v" << i << "_e" << j << " = " << valueExpr(c->car) << ";\n";
        // Cells are written last to first, since each refers to the one after it. For node 4 with
        // three items the order is v4_c2, v4_c1, v4. The first cell gets the plain name, so the
        // node array can write &v4 for lists and single values alike.
        for (j = k - 1; j >= 0; --j) {
            o << "constexpr cst_val v" << i << (j ? "_c" + std::to_string(j) : std::string()) << " = cst_const_cons(&v"
              << i << "_e" << j << ", " << (j + 1 < k ? "&v" + std::to_string(i) + "_c" + std::to_string(j + 1) : "nullptr")
              << ");\n";
        }
    }
    o << "const cst_cart_node nodes[] = {\n";
    for (int i = 0; i < t->num_nodes; ++i) {
        const cst_cart_node& n = t->nodes[i];
        o << "    {" << static_cast<int>(n.feature) << ", " << static_cast<int>(n.op) << ", " << n.no_node << ", &v" << i
          << "},\n";
    }
    o << "};\n}  // namespace " << ns << "\n\n";
    // The feature numbers in the nodes are indices into this array, so an existing one must have
    // the order the table was built with.
    std::string names = namesSymbol;
    if (names.empty()) {
        names = symbol + "_feature_names";
        o << "const char* const " << names << "[] = {";
        for (const std::string& s : table.featureNames()) o << quoted(s) << ", ";
        o << "nullptr};\n";
    }
    o << "const cst_cart " << symbol << " = {" << ns << "::nodes, " << names << ", " << t->num_nodes << "};\n";
    return o.str();
}

}  // namespace tts::tools::english
