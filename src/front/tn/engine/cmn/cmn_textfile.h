// A text file with an encoding: byte-order-mark handling on open and whole-file conversion to and
// from wide text.
#pragma once

#include <cstdint>
#include <string>

#include "front/tn/engine/cmn/cmn_file.h"
#include "front/tn/engine/cmn/str_encoding.h"

namespace vyn::cmn {

class CTextFile : public CFile {
public:
    using CFile::open;

    // Opens the file. For writing (a mode with 'w') the given encoding is stored and its byte-order
    // mark written (UTF-8 EF BB BF, UTF-16LE FF FE, UTF-16BE FE FF, none for the others). For reading
    // the first bytes are checked for a mark: the file's encoding is the one detected when encoding is
    // eFromBOM (eCP1250 without a mark), otherwise the given one; reading starts after the mark.
    virtual bool open(const wchar_t* name, const wchar_t* mode, str::EEncoding encoding);
    // Reads from the current position to the end and converts with the file's encoding. False after a
    // short read or for an encoding the conversions do not know (out is then unchanged).
    virtual bool readString(std::wstring& out);
    // Converts the text (up to its terminating U+0000) and writes it; true when every converted byte
    // was written.
    virtual bool writeString(const wchar_t* text);

    str::EEncoding encoding() const { return encoding_; }
    int32_t bomLength() const { return bomLength_; }

private:
    str::EEncoding encoding_ = str::eCP1250;
    int32_t bomLength_ = 0;
};

// Reads the whole UTF-8 file into `text`; false when it cannot be opened or read.
bool readTextFile(const wchar_t* path, std::wstring& text);

}  // namespace vyn::cmn
