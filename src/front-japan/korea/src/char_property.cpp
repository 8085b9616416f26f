/*
 * Answers which categories a character belongs to by decoding it to a code point and indexing a
 * table of 32-bit records inside a borrowed image. The open calls check the image length against
 * its name count, then keep pointers to the name slots and the table, so the image must outlive
 * the object. The charset stored by set_charset decides how the byte-range lookup decodes, and
 * that lookup ends in the code-point one.
 */
#include "front-japan/korea/src/char_property.h"

#include <cstring>

#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/char_property";

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters.
std::uint32_t read_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool CharProperty::open(const Param& param, const DictionaryImages& images) {
  const std::string name = create_filename(param.get<std::string>("dicdir"), CHAR_PROPERTY_FILE);
  return open(name.c_str(), images);
}

bool CharProperty::open(const char* name, const DictionaryImages& images) {
  const auto* image = reinterpret_cast<const unsigned char*>(images.charbin);
  const std::size_t length = image ? images.charbin_bytes : 0;
  const auto getcharlen_kr = [length] { return static_cast<std::uint64_t>(length); };
  // A missing or too short image counts as zero names; the size then expected is still
  // CHAR_FIXED_SIZE, so the check below refuses it.
  const std::uint64_t count = length >= 4 ? read_u32(image) : 0;
  // Worked in 64 bits, so a huge count cannot wrap round to a matching size. Two names need 2 * 32
  // + 262144 = 262208 bytes.
  const std::uint64_t fsize = CHAR_NAME_SIZE * count + CHAR_FIXED_SIZE;
  KRMECAB_CHECK_FALSE(what_, kSource, 95, fsize == getcharlen_kr()) << "invalid file size: " << (name ? name : "");

  names_.clear();
  names_.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i)
    names_.push_back(reinterpret_cast<const char*>(image + 4 + CHAR_NAME_SIZE * i));
  table_ = image + 4 + CHAR_NAME_SIZE * count;
  return true;
}

int CharProperty::id(const char* name) const {
  if (!name) return -1;
  // strncmp compares at most CHAR_NAME_SIZE bytes; the strlen test keeps a longer name from
  // matching on its first bytes alone.
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (std::strncmp(names_[i], name, CHAR_NAME_SIZE) == 0 && std::strlen(name) < CHAR_NAME_SIZE)
      return static_cast<int>(i);
  return -1;
}

int CharProperty::set_charset(const char* name) {
  charset_ = decode_charset(name);
  return charset_;
}

CharInfo CharProperty::getCharInfo(std::uint32_t code_point) const {
  // U+FFFF and above share record 0, which keeps the index inside the table. Before a successful
  // open there is no table, and the result has all bits zero.
  if (!table_ || code_point >= CHAR_TABLE_ENTRIES) code_point = 0;
  if (!table_) return CharInfo::from_bits(0);
  return CharInfo::from_bits(read_u32(table_ + 4 * static_cast<std::size_t>(code_point)));
}

// Any charset but the UTF-16 ones is decoded as UTF-8: EA B0 80 gives a000 + c00 + 0 = U+AC00 with
// length 3. A sequence cut short by end matches no branch and keeps length 1 and code 0.
CharInfo CharProperty::getCharInfo(const char* begin, const char* end, std::size_t* length) const {
  const auto* b = reinterpret_cast<const unsigned char*>(begin);
  const std::size_t n = (begin && end > begin) ? static_cast<std::size_t>(end - begin) : 0;
  std::size_t len = 1;
  std::uint32_t code = 0;
  if (n == 0) {
    // Nothing to read: the record of U+0000, one byte long so that scans always advance.
  } else if (charset_ == UTF16 || charset_ == UTF16BE || charset_ == UTF16LE) {
    if (n >= 2) {
      len = 2;
      code = charset_ == UTF16LE ? (static_cast<std::uint32_t>(b[1]) << 8) | b[0]
                                 : (static_cast<std::uint32_t>(b[0]) << 8) | b[1];
    }
  } else if (b[0] < 0x80) {
    code = b[0];
  } else if (n >= 2 && (b[0] & 0xe0) == 0xc0) {
    len = 2;
    code = (static_cast<std::uint32_t>(b[0] & 0x1f) << 6) | (b[1] & 0x3f);
  } else if (n >= 3 && (b[0] & 0xf0) == 0xe0) {
    len = 3;
    code = (static_cast<std::uint32_t>(b[0] & 0x0f) << 12) | (static_cast<std::uint32_t>(b[1] & 0x3f) << 6) |
           (b[2] & 0x3f);
  } else if (n >= 4 && (b[0] & 0xf8) == 0xf0) {
    // Longer forms lie beyond the table, so only their length is taken and code stays 0; the scan
    // still steps over the whole sequence.
    len = 4;
  } else if (n >= 5 && (b[0] & 0xfc) == 0xf8) {
    len = 5;
  } else if (n >= 6 && (b[0] & 0xfe) == 0xfc) {
    len = 6;
  }
  if (length) *length = len;
  return getCharInfo(code);
}

}  // namespace KrMeCab
