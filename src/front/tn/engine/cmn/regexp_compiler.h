// The pattern parser, with two sets of emit operations: one that only sizes the program (validator),
// one that writes it (compiler). The compiler writes into room for the largest program, so that one
// pass gives the program; the validator is run only when that room runs out, to tell a parse error
// further on from a program that is too big.
#pragma once

#include <cstdint>
#include <vector>

#include "front/tn/engine/cmn/regexp_charsets.h"

namespace vyn::RegExp {

class errorhandler {
public:
    int error() const { return error_; }

protected:
    // Keeps the first error kind reported.
    void fail(int kind) {
        if (!error_) error_ = kind;
    }

private:
    int error_ = 0;
};

class accessor : public errorhandler {
protected:
    const wchar_t* parse_ = nullptr;  // the parse position in the pattern
};

class compilerbase : public accessor {
public:
    virtual ~compilerbase() = default;

    // Emits the marker and the whole pattern. Returns false on a parse error (see error()); flags
    // receives the pattern's item flags.
    bool run(const wchar_t* pattern, int& flags);
    // Number of groups parsed.
    int groups() const { return nextGroup_ - 1; }

protected:
    wchar_t* parse(bool parenthesised, int& flags);
    wchar_t* branch(int& flags);
    wchar_t* piece(int& flags);
    wchar_t* atom(int& flags);
    wchar_t* bracket(int& flags);
    wchar_t* literal(int& flags);

    virtual void emitcode(int c) = 0;
    virtual wchar_t* emitnode(int code) = 0;
    virtual void insert(wchar_t code, wchar_t* before) = 0;
    virtual void tail(wchar_t* node, wchar_t* target) = 0;
    virtual void optail(wchar_t* node, wchar_t* target) = 0;
    // The characters from..to of a bracket range (from <= to).
    virtual void emitrange(int64_t from, int64_t to);

private:
    int nextGroup_ = 1;
};

// Sizing pass: counts the words the program needs.
class validator : public compilerbase {
public:
    int64_t size() const { return size_; }

protected:
    void emitcode(int) override { ++size_; }
    wchar_t* emitnode(int) override;
    void insert(wchar_t, wchar_t*) override { size_ += 3; }
    void tail(wchar_t*, wchar_t*) override {}
    void optail(wchar_t*, wchar_t*) override {}
    void emitrange(int64_t from, int64_t to) override { size_ += to - from + 1; }

private:
    int64_t size_ = 0;
    wchar_t dummy_[3] = {9, 0, 0};  // a NOTHING node handed out instead of real ones
};

// Writing pass: writes the program into a buffer of the given capacity, and notes the characters of
// every bracket list as runs, so that the lists' index need not read them again. Once the capacity is
// reached it writes and links nothing more (full() is then true; the error is kErrTooBig).
class compiler : public compilerbase {
public:
    compiler(wchar_t* code, int capacity) : code_(code), capacity_(capacity) {}
    int size() const { return size_; }
    bool full() const { return full_; }

    // The bracket lists in program order, with their runs; usable when listsExact() (no list holds
    // the character 0, which would end it early in the program).
    const std::vector<charset_index::ListRuns>& lists() const { return lists_; }
    const std::vector<charset_index::Run>& listRuns() const { return listRuns_; }
    bool listsExact() const { return listsExact_; }

protected:
    void emitcode(int c) override;
    wchar_t* emitnode(int code) override;
    void insert(wchar_t code, wchar_t* before) override;
    void tail(wchar_t* node, wchar_t* target) override;
    void optail(wchar_t* node, wchar_t* target) override;
    // Writes the characters of a range in one pass.
    void emitrange(int64_t from, int64_t to) override;

private:
    void noteList(int64_t from, int64_t to);
    // Marks the program as cut short at the capacity.
    void overflow();

    wchar_t* code_;
    int capacity_;
    int size_ = 0;
    wchar_t spare_[3] = {9, 0, 0};  // handed out instead of a node once the capacity is reached
    std::vector<charset_index::ListRuns> lists_;
    std::vector<charset_index::Run> listRuns_;
    bool inList_ = false;  // between a list's node and its terminating 0
    bool listsExact_ = true;
    bool full_ = false;
};

}  // namespace vyn::RegExp
