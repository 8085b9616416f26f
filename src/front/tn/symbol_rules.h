// The symbol-detection rules: named patterns and ordered blocks of classification entries, read from
// a line-oriented text:
//   NAME "pattern"          a definition, continued by "pattern" lines (patterns 1, 2, ...)
//   NAME {                  opens the block NAME
//   DEFINITION type formats an entry: a defined name, a type and a comma-separated format list
//   }                       closes the block
// Built once by initialize and only read afterwards; every pattern is compiled while the text is read.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "front/tn/compiled_patterns.h"
#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/pattern_expansion.h"

namespace vyn::tts::Putonghua::NSymbol {

// One entry of a block. Copies share the compiled patterns.
struct TSymbolDetectRule {
    size_t count = 0;  // patterns of the named definition
    // count + 1 patterns: the definition's, compiled in order, then one that is never compiled.
    std::vector<std::shared_ptr<const vyn::RegExp::regexp>> patterns;
    std::wstring type;
    // count + 1 format names: the i-th name of the list (empty when the list is shorter), then an
    // empty one.
    std::vector<std::wstring> formats;
};

using RuleBlocks = std::map<std::wstring, std::vector<TSymbolDetectRule>>;

class CSymbolDetectRules {
public:
    CSymbolDetectRules() = default;
    CSymbolDetectRules(const CSymbolDetectRules&) = delete;
    CSymbolDetectRules& operator=(const CSymbolDetectRules&) = delete;
    virtual ~CSymbolDetectRules();

    // clear(), then parse; the result of the parse. A second call replaces the blocks and adds to the
    // named patterns (a name already present keeps its patterns).
    bool initialize(std::wistream& in);
    // Reads a UTF-8 rule file; false when it cannot be opened or read.
    bool initialize(const wchar_t* path);
    // Empties the blocks; the named patterns stay. Always true.
    bool clear();

    // The entries of a block; an empty list when there is no such block.
    const std::vector<TSymbolDetectRule>& getRules(const std::wstring& name) const;
    // Pattern `index` of a definition, compiled when the rules were read; a regexp that is not
    // compiled when the name or the index does not exist.
    const vyn::cmn::CRegexp& getRegexp(const std::wstring& name, size_t index) const;
    // All patterns of a definition, compiled, in order; empty when the name is not defined.
    std::vector<vyn::cmn::CRegexp> getRegexps(const std::wstring& name) const;

    const NamedPatterns& namedPatterns() const { return named_; }
    const RuleBlocks& ruleBlocks() const { return blocks_; }

    static std::wstring getRealRegexp(std::wstring_view text, const NamedPatterns& named);
    // Reads the text into the two tables. False at the first line that fits no kind of line; what was
    // stored before it stays.
    static bool parse(std::wistream& in, NamedPatterns& named, RuleBlocks& blocks);

private:
    // parse, with the entries' patterns taken from (and added to) compiled.
    static bool parse(std::wistream& in, NamedPatterns& named, RuleBlocks& blocks, CompiledPatterns& compiled);
    void compileNamed(CompiledPatterns& compiled);

    RuleBlocks blocks_;
    NamedPatterns named_;
    // The named patterns compiled, by name and index (shared with the entries that use them).
    std::map<std::wstring, std::vector<CompiledPatterns::Pattern>> compiledNamed_;
};

}  // namespace vyn::tts::Putonghua::NSymbol
