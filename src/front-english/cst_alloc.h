// Allocation and the error path of the English front end.
//
// Every block of the English analysis comes from cst_safe_alloc (zero-filled) and goes back through
// cst_free. An error that makes the analysis impossible (memory exhausted, a value read as the wrong
// kind, a missing relation, an unknown tree operator, a damaged pattern) prints one line on standard
// error and throws cst_fatal_error; the entry of the front end catches it, deletes the utterance it was
// building and reports a failed analysis to its caller. The host process is never ended.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct cst_fatal_error : std::exception {
    explicit cst_fatal_error(std::string m) : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

void* cst_safe_alloc(int32_t size);
void* cst_safe_calloc(int32_t size);
void* cst_safe_realloc(void* p, int32_t size);
void cst_free(void* p);

// printf-style message on standard error; returns what the print returned.
int cst_errmsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints the message like cst_errmsg, then throws cst_fatal_error carrying it.
[[noreturn]] void cst_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs f() and reports whether it finished: false when an analysis error (or std::bad_alloc) was raised
// inside. Callers at the edge of the front end use it so that no error leaves the library.
template <class F>
bool cst_protect(F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const cst_fatal_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Holds a block from cst_safe_alloc until the end of a scope.
class cst_block_holder {
public:
    explicit cst_block_holder(void* p = nullptr) : p_(p) {}
    ~cst_block_holder() { cst_free(p_); }
    cst_block_holder(const cst_block_holder&) = delete;
    cst_block_holder& operator=(const cst_block_holder&) = delete;
    template <class T = char>
    T* get() const { return static_cast<T*>(p_); }
    void* release() {
        void* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    void* p_;
};

#define cst_alloc(TYPE, N) (static_cast<TYPE*>(cst_safe_alloc(static_cast<int32_t>(sizeof(TYPE) * (N)))))
