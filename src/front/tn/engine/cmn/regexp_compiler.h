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

// The parse itself, over the emit operations of Emitter (validator or compiler), which are called
// directly so that each pass is compiled with its own operations in place.
template <class Emitter>
class compilerbase : public accessor {
public:
    // Emits the marker and the whole pattern. Returns false on a parse error (see error()); flags
    // receives the pattern's item flags.
    bool run(const wchar_t* pattern, int& flags);
    // Number of groups parsed.
    int groups() const { return nextGroup_ - 1; }

protected:
    // The emit operations each Emitter provides:
    //   void emitcode(int c); wchar_t* emitnode(int code); void insert(wchar_t code, wchar_t* before);
    //   void tail(wchar_t* node, wchar_t* target); void optail(wchar_t* node, wchar_t* target);
    //   void emitrange(int64_t from, int64_t to)  (the characters from..to of a bracket range, from <= to)
    wchar_t* parse(bool parenthesised, int& flags);
    wchar_t* branch(int& flags);
    wchar_t* piece(int& flags);
    wchar_t* atom(int& flags);
    wchar_t* bracket(int& flags);
    wchar_t* literal(int& flags);

private:
    Emitter& out() { return static_cast<Emitter&>(*this); }

    int nextGroup_ = 1;
};

// Sizing pass: counts the words the program needs.
class validator : public compilerbase<validator> {
    friend class compilerbase<validator>;

public:
    int64_t size() const { return size_; }

private:
    void emitcode(int) { ++size_; }
    wchar_t* emitnode(int);
    void insert(wchar_t, wchar_t*) { size_ += 3; }
    void tail(wchar_t*, wchar_t*) {}
    void optail(wchar_t*, wchar_t*) {}
    void emitrange(int64_t from, int64_t to) { size_ += to - from + 1; }

    int64_t size_ = 0;
    wchar_t dummy_[3] = {9, 0, 0};  // a NOTHING node handed out instead of real ones
};

// Writing pass: writes the program into a buffer of the given capacity, and notes the characters of
// every bracket list as runs, so that the lists' index need not read them again. Once the capacity is
// reached it writes and links nothing more (full() is then true; the error is kErrTooBig).
class compiler : public compilerbase<compiler> {
    friend class compilerbase<compiler>;

public:
    // The lists and their runs are noted in the two vectors given (emptied first).
    compiler(wchar_t* code, int capacity, std::vector<charset_index::ListRuns>& lists,
             std::vector<charset_index::Run>& listRuns)
        : code_(code), capacity_(capacity), lists_(lists), listRuns_(listRuns) {
        lists_.clear();
        listRuns_.clear();
    }
    int size() const { return size_; }
    bool full() const { return full_; }

    // The bracket lists in program order, with their runs; usable when listsExact() (no list holds
    // the character 0, which would end it early in the program).
    const std::vector<charset_index::ListRuns>& lists() const { return lists_; }
    const std::vector<charset_index::Run>& listRuns() const { return listRuns_; }
    bool listsExact() const { return listsExact_; }

private:
    void emitcode(int c);
    wchar_t* emitnode(int code);
    void insert(wchar_t code, wchar_t* before);
    void tail(wchar_t* node, wchar_t* target);
    void optail(wchar_t* node, wchar_t* target);
    // Writes the characters of a range in one pass.
    void emitrange(int64_t from, int64_t to);

    void noteList(int64_t from, int64_t to);
    // Marks the program as cut short at the capacity.
    void overflow();

    wchar_t* code_;
    int capacity_;
    int size_ = 0;
    wchar_t spare_[3] = {9, 0, 0};  // handed out instead of a node once the capacity is reached
    std::vector<charset_index::ListRuns>& lists_;
    std::vector<charset_index::Run>& listRuns_;
    bool inList_ = false;  // between a list's node and its terminating 0
    bool listsExact_ = true;
    bool full_ = false;
};

}  // namespace vyn::RegExp
