// A wide input stream over a string's characters, read in place without a copy.
#pragma once

#include <istream>
#include <streambuf>
#include <string>

namespace vyn::cmn {

// A get area over characters it does not own.
template <class C>
class inputcharbuf : public std::basic_streambuf<C> {
    using base = std::basic_streambuf<C>;

public:
    using typename base::off_type;
    using typename base::pos_type;

    // Reads the n characters at p.
    void assign(C* p, std::streamsize n) { this->setg(p, p, p + n); }
    // The characters not yet read, and a way to take the first n of them without a copy.
    const C* unread() const { return this->gptr(); }
    std::streamsize unreadCount() const { return this->egptr() - this->gptr(); }
    void take(std::streamsize n) { this->setg(this->eback(), this->gptr() + n, this->egptr()); }
    inputcharbuf* setbuf(C* p, std::streamsize n) override {
        assign(p, n);
        return this;
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which = std::ios_base::in) override {
        const pos_type fail(off_type(-1));
        if (!(which & std::ios_base::in) || !this->eback()) return fail;
        const off_type length = this->egptr() - this->eback();
        off_type index;
        if (dir == std::ios_base::beg)
            index = offset;
        else if (dir == std::ios_base::cur)
            index = (this->gptr() - this->eback()) + offset;
        else if (dir == std::ios_base::end)
            index = length + offset;
        else
            return fail;
        if (index < 0 || index > length) return fail;
        this->setg(this->eback(), this->eback() + index, this->egptr());
        return pos_type(index);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which = std::ios_base::in) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

namespace detail {
// Holds the buffer so that it exists before the stream base that reads from it.
template <class C>
struct charbuf_holder {
    inputcharbuf<C> buf;
};
}  // namespace detail

// Reads the characters of text from first to last. text must outlive the stream and stay unchanged
// while it is read.
template <class C>
class inputcharstream : private detail::charbuf_holder<C>, public std::basic_istream<C> {
public:
    explicit inputcharstream(const std::basic_string<C>& text) : std::basic_istream<C>(&this->buf) {
        // Set directly rather than through the virtual pubsetbuf: GCC 12 with ThreadSanitizer at -O2
        // mis-builds that call here.
        this->buf.assign(const_cast<C*>(text.data()), static_cast<std::streamsize>(text.size()));
    }
    inputcharbuf<C>* rdbuf() const { return const_cast<inputcharbuf<C>*>(&this->buf); }
};

}  // namespace vyn::cmn
