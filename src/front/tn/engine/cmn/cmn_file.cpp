/*
 * Keeps a stdio stream behind an owned handle: open stores what wfopen returns, the calls for
 * reading, writing and positioning pass it on, and close or the destructor gives it back. Those
 * calls test the handle first, so without a file they return at once.
 */
#include "front/tn/engine/cmn/cmn_file.h"

#include <string>

#include "front/tn/engine/cmn/str_encoding.h"

namespace vyn::cmn {

FILE* wfopen(const wchar_t* name, const wchar_t* mode) {
    if (!name || !mode) return nullptr;
    const std::string n = str::wcstombs(std::wstring(name), str::eUTF8);
    const std::string m = str::wcstombs(std::wstring(mode), str::eUTF8);
    // An empty name or mode ends here and never reaches fopen.
    if (n.empty() || m.empty()) return nullptr;
    return std::fopen(n.c_str(), m.c_str());
}

CFile::~CFile() {
    if (file_) std::fclose(file_);
}

bool CFile::open(const wchar_t* name, const wchar_t* mode) {
    // Closing comes first, so a failed open leaves the object without a file, not with the earlier
    // one.
    if (file_) close();
    file_ = wfopen(name, mode);
    return file_ != nullptr;
}

bool CFile::close() {
    if (!file_) return true;
    // fclose releases the stream even when it fails, so the handle is dropped either way.
    FILE* f = file_;
    file_ = nullptr;
    return std::fclose(f) == 0;
}

bool CFile::seek(long offset, int whence) const { return file_ && std::fseek(file_, offset, whence) == 0; }

long CFile::tell() const { return file_ ? std::ftell(file_) : 0; }

size_t CFile::read(void* buffer, size_t size, size_t count) const {
    return file_ && buffer ? std::fread(buffer, size, count, file_) : 0;
}

size_t CFile::write(const void* buffer, size_t size, size_t count) const {
    return file_ && buffer ? std::fwrite(buffer, size, count, file_) : 0;
}

bool CFile::opened() const { return file_ != nullptr; }

}  // namespace vyn::cmn
