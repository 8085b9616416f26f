// Small services the analyser's parts share: the error text every object carries, the growable (or
// wrapping) output buffer, the process-wide last-error text, file-name helpers, charset names and the
// CSV splitting used by configuration values and feature strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace KrMeCab {

// Error text of one object: messages are appended to the stream and read back through str(). Nothing
// empties it during the owner's life, so the messages of several failures follow each other.
class whatlog {
 public:
  // The stream after clearing its error state (not its content), ready for a new message.
  std::ostream& stream() {
    if (!stream_) stream_ = std::make_unique<std::ostringstream>();
    stream_->clear();
    return *stream_;
  }
  // Everything written so far; valid until the next call or the owner's destruction.
  const char* str() {
    if (stream_)
      str_ = stream_->str();
    else
      str_.clear();
    return str_.c_str();
  }
  // Appends "<source>(<line>) [<condition>] " for a failed check; the message follows on the stream.
  std::ostream& failed_check(const char* source, int line, const char* condition);

 private:
  // Made at the first message: an analyser built per call carries a dozen of these and most never
  // fail, and setting up a stream costs more than the rest of such an object.
  std::unique_ptr<std::ostringstream> stream_;
  std::string str_;
};

// The value a failed check returns: false (or null for pointer results), after its message has been
// streamed into the owner's error text.
class check_failure {
 public:
  explicit check_failure(std::ostream& stream) : stream_(&stream) {}
  template <class T>
  check_failure& operator<<(const T& value) {
    *stream_ << value;
    return *this;
  }
  operator bool() const { return false; }
  template <class T>
  operator T*() const {
    return nullptr;
  }

 private:
  std::ostream* stream_;
};

// Checks a condition of an analyser part; on failure appends "<source>(<line>) [<condition>] " to
// the whatlog `what` and returns from the function (false or null) with the message streamed after:
//   KRMECAB_CHECK_FALSE(what_, kSource, 36, matrix_) << "matrix is NULL";
// `source` is the unit's path from src/ without extension, `line` the position the message names.
#define KRMECAB_CHECK_FALSE(what, source, line, condition) \
  if (condition) {                                         \
  } else                                                   \
    return ::KrMeCab::check_failure((what).failed_check((source), (line), #condition))

// Character buffer for analysis output. An owning buffer grows as needed (its first growth reserves
// 8192 bytes, then doubles); a wrapping buffer writes into caller storage and sets its error flag when
// a write does not fit, after which nothing is appended any more. Neither adds a terminating NUL: the
// user writes one (write('\0')) before reading str().
class StringBuffer {
 public:
  StringBuffer() = default;
  StringBuffer(char* storage, std::size_t length) : capacity_(length), data_(storage), owns_(false) {}
  virtual ~StringBuffer();
  StringBuffer(const StringBuffer&) = delete;
  StringBuffer& operator=(const StringBuffer&) = delete;

  // Room for len more bytes, always leaving one byte free after them.
  bool reserve(std::size_t len);
  StringBuffer& write(char c);
  StringBuffer& write(const char* text, std::size_t length);
  StringBuffer& write(const char* text);  // up to its NUL; null writes nothing
  StringBuffer& write(std::string_view text) { return write(text.data(), text.size()); }
  // Whole numbers in plain decimal ("-12", "0").
  StringBuffer& write_int(std::int64_t value);
  StringBuffer& write_uint(std::uint64_t value);
  // A float in the form of printf's "%f" (six decimals).
  StringBuffer& write_float(double value);

  // The text written so far, or null once a wrapping buffer overflowed.
  const char* str() const { return error_ ? nullptr : data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool owns_data() const { return owns_; }
  bool error() const { return error_; }
  // Empties the buffer for reuse (keeps its storage and its error flag).
  void clear() { size_ = 0; }

 private:
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  char* data_ = nullptr;
  bool owns_ = true;
  bool error_ = false;
};

// The process-wide last-error text (at most 255 bytes). Setting copies and cuts; getting returns the
// calling thread's copy of the text last set, valid until that thread's next call.
const char* KrgetGlobalError();
void KrsetGlobalError(const char* text);

// path + "/" + file; no "/" is added when path is empty or already ends in "/".
std::string create_filename(const std::string& path, const std::string& file);
// In place: the part before the last "/" (empty when it is the first character), "." when none.
void remove_filename(std::string* text);
// In place: the part after the last "/", "." when none.
void remove_pathname(std::string* text);
// Replaces the first occurrence of `from` by `to`; nothing when there is none.
void replace_string(std::string* text, const std::string& from, const std::string& to);
// ASCII capitals to small letters, in place; returns true.
bool toLower(std::string* text);
// Quotes a CSV field that holds a comma or a double quote (doubling its quotes); returns true.
bool escape_csv_element(std::string* text);

// Charset codes.
enum { EUC_JP = 0, CP932 = 1, UTF8 = 2, UTF16 = 3, UTF16LE = 4, UTF16BE = 5, ASCII = 6 };
// The code of a charset name, compared after ASCII lower-casing; unknown names (and null) give UTF8.
int decode_charset(const char* name);

// Splits one CSV line into at most max_fields fields: blanks and tabs before a field are skipped; a
// field starting with a double quote runs to the next single quote ("" stands for one) and anything
// after it up to the next comma is dropped; the last allowed field keeps the rest of the text, commas
// included; a text ending right after a comma ends there (no empty last field).
std::vector<std::string> split_csv(std::string_view line, std::size_t max_fields);

// Dictionary building only --------------------------------------------------------------------------

// The first 8 bytes (little-endian) of the 128-bit x86 MurmurHash3 digest of the bytes, seed 0xfd14deff.
std::uint64_t fingerprint(const char* data, std::size_t size);
std::uint64_t fingerprint(const std::string& text);
// Whether the file opens for reading.
bool file_exists(const char* name);
// The ".csv" files of a directory (names of 5 characters or more, suffix in any case), in listing
// order, joined with the directory. False, with the message in *error, when the directory cannot be
// opened ("no such directory: " and its name).
bool enum_csv_dictionaries(const char* dir, std::vector<std::string>* files, std::string* error);
// Prints the percentage bar "%s: %3d%% |###...   | " on standard output when the whole percentage
// changed since the last call; returns 1.
int progress_bar(const char* message, std::size_t current, std::size_t total);

}  // namespace KrMeCab
