// A thin owner of a C FILE* that accepts wide file names.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vyn::cmn {

// fopen with the name and mode converted to UTF-8; nullptr for a null name or mode.
FILE* wfopen(const wchar_t* name, const wchar_t* mode);

class CFile {
public:
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Closes a file that is still open, then opens the named one; true when a file is open.
    virtual bool open(const wchar_t* name, const wchar_t* mode);
    // True when nothing was open or fclose succeeded. The handle is cleared in both cases: the C
    // library releases the stream even when fclose reports an error.
    virtual bool close();
    // The stdio calls; without a file: false, 0, 0 and 0 (write also for a null buffer).
    virtual bool seek(long offset, int whence) const;
    virtual long tell() const;
    virtual size_t read(void* buffer, size_t size, size_t count) const;
    virtual size_t write(const void* buffer, size_t size, size_t count) const;
    virtual bool opened() const;

protected:
    FILE* file_ = nullptr;
};

}  // namespace vyn::cmn
