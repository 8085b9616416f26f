/*
 * Collects the helpers the rest of the library leans on: error texts, an append-only text buffer,
 * path, CSV and charset handling, a 64-bit hash, a directory scan and a progress display. The
 * StringBuffer writers all pass through reserve(), which decides whether text fits, grows an owned
 * buffer or sets the error flag of a fixed one. The process-wide error text sits behind one mutex
 * and is read as a per-thread copy. The remaining functions are independent of each other apart
 * from small reuse, such as toLower() in the charset and file suffix checks.
 */
#include "front-japan/korea/src/utils.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

namespace KrMeCab {

// Returns the open stream so that the caller can append the details with <<.
std::ostream& whatlog::failed_check(const char* source, int line, const char* condition) {
  std::ostream& os = stream();
  os << source << "(" << line << ") [" << condition << "] ";
  return os;
}

// ---------------------------------------------------------------------------------------------------
// StringBuffer

StringBuffer::~StringBuffer() {
  // A buffer supplied by the caller is left for the caller to release.
  if (owns_) delete[] data_;
}

// Succeeds only if size_ + len stays strictly below the capacity, so one byte always remains
// spare. In a fixed buffer of 8 bytes holding 5, 2 more fit but 3 do not. The error flag of a
// fixed buffer sticks: after one refusal, shorter writes are refused too.
bool StringBuffer::reserve(std::size_t len) {
  if (!owns_) {
    if (size_ + len >= capacity_) error_ = true;
    return !error_;
  }
  if (size_ + len < capacity_) return true;
  if (capacity_ == 0) {
    capacity_ = 8192;
    data_ = new char[capacity_];
  }
  std::size_t grown = capacity_;
  // Doubles at least once, so an empty buffer goes from 8192 to 16384 bytes on its first write.
  do {
    grown *= 2;
  } while (grown <= size_ + len);
  // The new block is obtained before the old one is deleted, so a failed allocation leaves the
  // existing text intact.
  std::unique_ptr<char[]> bigger(new char[grown]);
  if (size_) std::memcpy(bigger.get(), data_, size_);
  delete[] data_;
  data_ = bigger.release();
  capacity_ = grown;
  return true;
}

StringBuffer& StringBuffer::write(char c) {
  if (reserve(1)) data_[size_++] = c;
  return *this;
}

// Appends the whole text or nothing. No NUL is added after it.
StringBuffer& StringBuffer::write(const char* text, std::size_t length) {
  if (length == 0) return *this;
  if (reserve(length)) {
    std::memcpy(data_ + size_, text, length);
    size_ += length;
  }
  return *this;
}

StringBuffer& StringBuffer::write(const char* text) {
  if (!text) return *this;
  return write(text, std::strlen(text));
}

StringBuffer& StringBuffer::write_uint(std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so 24 bytes are enough. Digits come out lowest first,
  // 305 as 5, 0, 3, and are reversed below; the do loop makes zero print as one digit.
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  char text[24];
  for (std::size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  return write(text, n);
}

StringBuffer& StringBuffer::write_int(std::int64_t value) {
  if (value < 0) {
    write('-');
    // Negate in unsigned arithmetic so that the smallest value does not overflow.
    return write_uint(0 - static_cast<std::uint64_t>(value));
  }
  return write_uint(static_cast<std::uint64_t>(value));
}

StringBuffer& StringBuffer::write_float(double value) {
  // The first call only measures, because a large double can need hundreds of characters. For 1.5
  // it returns 8, the length of "1.500000"; the extra byte holds the NUL that snprintf writes and
  // is not appended.
  const int needed = std::snprintf(nullptr, 0, "%f", value);
  if (needed <= 0) return *this;
  std::string text(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%f", value);
  return write(text.data(), static_cast<std::size_t>(needed));
}

// ---------------------------------------------------------------------------------------------------
// Process-wide last-error text

namespace {

constexpr std::size_t kGlobalErrorSize = 256;

struct GlobalError {
  std::mutex mutex;
  char text[kGlobalErrorSize] = {};
};

GlobalError& global_error() {
  // Built on first use, which the language makes thread-safe and independent of static
  // initialization order.
  static GlobalError error;
  return error;
}

}  // namespace

const char* KrgetGlobalError() {
  // The copy lets the caller read the text after the lock is released. It is overwritten by the
  // next call on the same thread.
  thread_local char copy[kGlobalErrorSize];
  GlobalError& error = global_error();
  std::lock_guard<std::mutex> lock(error.mutex);
  std::memcpy(copy, error.text, kGlobalErrorSize);
  return copy;
}

void KrsetGlobalError(const char* text) {
  GlobalError& error = global_error();
  std::lock_guard<std::mutex> lock(error.mutex);
  std::memset(error.text, 0, kGlobalErrorSize);
  // Texts longer than 255 bytes are cut, and null leaves the stored text empty.
  if (text) std::strncpy(error.text, text, kGlobalErrorSize - 1);
  error.text[kGlobalErrorSize - 1] = '\0';
}

// ---------------------------------------------------------------------------------------------------
// Names and texts

std::string create_filename(const std::string& path, const std::string& file) {
  std::string s = path;
  // An empty path adds no slash, so the file name stays relative instead of moving to the root.
  if (!s.empty() && s.back() != '/') s += '/';
  s += file;
  return s;
}

void remove_filename(std::string* text) {
  const std::size_t slash = text->rfind('/');
  if (slash == std::string::npos) {
    *text = ".";
  } else {
    text->resize(slash);
  }
}

void remove_pathname(std::string* text) {
  const std::size_t slash = text->rfind('/');
  if (slash == std::string::npos) {
    *text = ".";
  } else {
    *text = text->substr(slash + 1);
  }
}

void replace_string(std::string* text, const std::string& from, const std::string& to) {
  // Replaces the first occurrence only.
  const std::size_t pos = text->find(from);
  if (pos != std::string::npos) text->replace(pos, from.size(), to);
}

bool toLower(std::string* text) {
  // Changes just the bytes A to Z, whatever the locale.
  for (char& c : *text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return true;
}

// Quotes only a text that holds a comma or a double quote, doubling inner quotes: a"b,c becomes
// "a""b,c".
bool escape_csv_element(std::string* text) {
  if (text->find_first_of(",\"") == std::string::npos) return true;
  std::string quoted = "\"";
  for (const char c : *text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  *text = quoted;
  return true;
}

int decode_charset(const char* name) {
  if (!name) return UTF8;
  std::string s = name;
  toLower(&s);
  struct Row {
    const char* name;
    int code;
  };
  // Names here must be lower case, because the input is lowered before the comparison. Null and
  // unknown names fall back to UTF8.
  static constexpr Row kNames[] = {
      {"euc", EUC_JP},        {"euc_jp", EUC_JP},       {"euc-jp", EUC_JP},     {"sjis", CP932},
      {"shift-jis", CP932},   {"shift_jis", CP932},     {"cp932", CP932},       {"utf8", UTF8},
      {"utf_8", UTF8},        {"utf-8", UTF8},          {"utf16", UTF16},       {"utf_16", UTF16},
      {"utf-16", UTF16},      {"utf16le", UTF16LE},     {"utf_16le", UTF16LE},  {"utf-16le", UTF16LE},
      {"utf16be", UTF16BE},   {"utf_16be", UTF16BE},    {"utf-16be", UTF16BE},  {"ascii", ASCII},
  };
  for (const Row& row : kNames)
    if (s == row.name) return row.code;
  return UTF8;
}

namespace {

// The quoted field that starts at line[*i] (a double quote), with "" read as one quote; *i ends past
// the closing quote (or at the end of the line when there is none).
std::string read_quoted(std::string_view line, std::size_t* i) {
  std::string field;
  std::size_t at = *i + 1;
  while (at < line.size()) {
    if (line[at] == '"') {
      // A doubled quote is content and a single one closes the field. For "a""b",c the field is
      // a"b and *i ends at 6, the comma.
      if (at + 1 < line.size() && line[at + 1] == '"') {
        field += '"';
        at += 2;
        continue;
      }
      ++at;
      break;
    }
    field += line[at++];
  }
  *i = at;
  return field;
}

}  // namespace

// With a limit of 2, a,b,c gives a and b,c, since the last allowed field keeps its commas. Blanks
// are skipped only before a field, and an empty line gives no fields.
std::vector<std::string> split_csv(std::string_view line, std::size_t max_fields) {
  std::vector<std::string> fields;
  if (max_fields == 0 || line.empty()) return fields;
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    const bool last = fields.size() + 1 == max_fields;
    std::string field;
    if (i < n && line[i] == '"') {
      field = read_quoted(line, &i);
      // What follows the closing quote up to the next comma is dropped.
      const std::size_t comma = std::min(line.find(',', i), n);
      if (last) field.append(line.substr(comma));  // the last allowed field keeps the rest
      i = comma;
    } else {
      const std::size_t comma = last ? n : std::min(line.find(',', i), n);
      field.assign(line.substr(i, comma - i));
      i = comma;
    }
    fields.push_back(std::move(field));
    if (last || i >= n) return fields;
    ++i;                        // past the comma
    if (i >= n) return fields;  // a text ending right after a comma ends there
  }
}

// ---------------------------------------------------------------------------------------------------
// Dictionary building

namespace {

// r must be from 1 to 31, as a shift by 32 is undefined.
inline std::uint32_t rotl32(std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

inline std::uint32_t fmix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// Assembles the word byte by byte, lowest first, so the hash does not depend on the machine's byte
// order or on alignment.
inline std::uint32_t load32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// Runs four 32-bit lanes over 16-byte blocks, then the tail, then a final mix. For 37 bytes there
// are two blocks and a tail of 5, which fills k[0] and one byte of k[1]. Changing a constant, a
// rotation or the order changes the results, so fingerprints kept from before would no longer
// match.
std::uint64_t fingerprint(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const std::uint32_t len = static_cast<std::uint32_t>(size);
  const std::size_t nblocks = size / 16;
  constexpr std::uint32_t seed = 0xfd14deffu;
  std::uint32_t h1 = seed, h2 = seed, h3 = seed, h4 = seed;
  constexpr std::uint32_t c1 = 0x239b961bu, c2 = 0xab0e9789u, c3 = 0x38b34ae5u, c4 = 0xa1e38b93u;

  for (std::size_t i = 0; i < nblocks; ++i) {
    const unsigned char* b = bytes + 16 * i;
    std::uint32_t k1 = load32(b), k2 = load32(b + 4), k3 = load32(b + 8), k4 = load32(b + 12);
    k1 *= c1; k1 = rotl32(k1, 15); k1 *= c2; h1 ^= k1;
    h1 = rotl32(h1, 19); h1 += h2; h1 = h1 * 5 + 0x561ccd1bu;
    k2 *= c2; k2 = rotl32(k2, 16); k2 *= c3; h2 ^= k2;
    h2 = rotl32(h2, 17); h2 += h3; h2 = h2 * 5 + 0x0bcaa747u;
    k3 *= c3; k3 = rotl32(k3, 17); k3 *= c4; h3 ^= k3;
    h3 = rotl32(h3, 15); h3 += h4; h3 = h3 * 5 + 0x96cd1c35u;
    k4 *= c4; k4 = rotl32(k4, 18); k4 *= c1; h4 ^= k4;
    // Uses the h1 already updated in this round, so the lanes must be processed in this order.
    h4 = rotl32(h4, 13); h4 += h1; h4 = h4 * 5 + 0x32ac3b17u;
  }

  const unsigned char* tail = bytes + 16 * nblocks;
  const std::size_t rest = size & 15;
  std::uint32_t k[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < rest; ++i) k[i / 4] |= static_cast<std::uint32_t>(tail[i]) << (8 * (i % 4));
  if (rest > 12) { k[3] *= c4; k[3] = rotl32(k[3], 18); k[3] *= c1; h4 ^= k[3]; }
  if (rest > 8) { k[2] *= c3; k[2] = rotl32(k[2], 17); k[2] *= c4; h3 ^= k[2]; }
  if (rest > 4) { k[1] *= c2; k[1] = rotl32(k[1], 16); k[1] *= c3; h2 ^= k[1]; }
  if (rest > 0) { k[0] *= c1; k[0] = rotl32(k[0], 15); k[0] *= c2; h1 ^= k[0]; }

  h1 ^= len; h2 ^= len; h3 ^= len; h4 ^= len;
  // Only h1 and h2 are returned, so the lanes are summed into each other before and after fmix32()
  // to let h3 and h4 affect the result.
  h1 += h2; h1 += h3; h1 += h4;
  h2 += h1; h3 += h1; h4 += h1;
  h1 = fmix32(h1); h2 = fmix32(h2); h3 = fmix32(h3); h4 = fmix32(h4);
  h1 += h2; h1 += h3; h1 += h4;
  h2 += h1;
  return static_cast<std::uint64_t>(h1) | (static_cast<std::uint64_t>(h2) << 32);
}

std::uint64_t fingerprint(const std::string& text) { return fingerprint(text.data(), text.size()); }

bool file_exists(const char* name) {
  if (!name) return false;
  // Tests whether the file opens for reading, so one without read permission counts as absent.
  std::ifstream in(name);
  return static_cast<bool>(in);
}

bool enum_csv_dictionaries(const char* dir, std::vector<std::string>* files, std::string* error) {
  files->clear();
  DIR* d = dir ? opendir(dir) : nullptr;
  if (!d) {
    if (error) *error = std::string("no such directory: ") + (dir ? dir : "");
    return false;
  }
  // Closes the directory on every way out, including an exception while names are collected.
  std::unique_ptr<DIR, int (*)(DIR*)> closer(d, closedir);
  while (const dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    // Requires at least one character before the suffix and keeps the substr below in range. Names
    // are added in readdir order, which is not sorted.
    if (name.size() < 5) continue;
    std::string suffix = name.substr(name.size() - 4);
    toLower(&suffix);
    if (suffix == ".csv") files->push_back(create_filename(dir, name));
  }
  return true;
}

int progress_bar(const char* message, std::size_t current, std::size_t total) {
  static int previous = -1;  // the percentage printed last
  constexpr int kWidth = 43;
  if (total == 0) return 1;
  const int percent = static_cast<int>(100.0 * static_cast<double>(current) / static_cast<double>(total));
  // Prints only when the whole percentage changes, so frequent calls stay cheap. The value is
  // shared by all callers and is not locked.
  if (percent == previous) return 1;
  previous = percent;
  const int bar = static_cast<int>(static_cast<double>(current) * kWidth / static_cast<double>(total));
  // Clamped so that the padding width below cannot turn negative when current exceeds total. For 1
  // of 3 the line shows 33%, 14 hashes and 29 blanks.
  const int filled = bar < 0 ? 0 : (bar > kWidth ? kWidth : bar);
  static const char kHashes[] = "###########################################";
  std::printf("%s: %3d%% |%.*s%*s| ", message ? message : "", percent, filled, kHashes, kWidth - filled, "");
  // A carriage return lets the next call overwrite the line; 100 percent ends it.
  std::printf(percent == 100 ? "\n" : "\r");
  std::fflush(stdout);
  return 1;
}

}  // namespace KrMeCab
