// The analyser's configuration: text values under text keys, filled from an option table (its
// defaults, a command line or one argument string) and from a built-in dictionary configuration, and
// read back as typed values. No file and no environment variable is ever read.
#pragma once

#include <charconv>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

// One row of an option table; a row whose name is null ends the table.
struct Option {
  const char* name;              // long name, also the key
  char short_name;               // one-letter form
  const char* default_value;     // null: no default (the key stays absent)
  const char* arg_description;   // null: a flag that takes no argument
  const char* description;       // help text
};

// The analyser's option table (25 rows and the end row).
extern const Option long_options[];

// A built-in dictionary configuration: when a resource name contains `name_part` (an empty part is
// contained in every name), `pairs` are set in order, each only where its key is absent.
struct BuiltinResource {
  std::string_view name_part;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
};
// Tried in order; the first resource whose part occurs in the name applies.
using BuiltinResources = std::vector<BuiltinResource>;

// The Korean analyser's built-in configuration: "Krmecabrc" (dicdir "dic") and "dic/dicrc" (the six
// dictionary pairs with the left-space penalty list).
const BuiltinResources& korean_resources();

class Param {
 public:
  Param() = default;
  virtual ~Param() = default;

  // Command line: word 0 is the program name, the rest is scanned against `opts`. A count of 0 or
  // less sets the program name "unknown" and does nothing else. False, with the reason in what(), at
  // the first bad word.
  bool open(int argc, char** argv, const Option* opts);
  // One argument string, split at white space (at most 8191 bytes, 63 words) behind "Krmecab".
  bool open(const char* arg, const Option* opts);
  // Defaults only: stores every row's default; always true.
  bool open(const Option* opts, const char* program_name = "Krmecab-kr");

  // Applies the built-in resource whose part the name contains; false (no message) when none does.
  bool load(const char* name);
  bool load(const char* name, const BuiltinResources& resources);

  void clear();
  // Writes the help or version text when "help" or "version" is set and returns false; else true.
  bool help_version() const;
  // One line "key: value" per key, in key order.
  void dump_config(std::ostream& os) const;

  // The help and version texts of the table the Param was opened with (empty before that); they are
  // written when first asked for, so the table must outlive the Param (long_options does), and a
  // Param shared between threads gets its first call from one of them.
  const char* help() const {
    build_texts();
    return help_.c_str();
  }
  const char* version() const {
    build_texts();
    return version_.c_str();
  }
  const char* program_name() const { return program_name_.c_str(); }
  const std::vector<std::string>& rest_args() const { return rest_; }
  const char* what() { return what_.str(); }
  whatlog& error_log() { return what_; }

  bool has(std::string_view key) const { return conf_.find(key) != conf_.end(); }

  // The value read as T (int, bool, unsigned long, double, std::string): leading and trailing white
  // space allowed, anything else left over, a failed read or an absent key give T's zero value. A bool
  // reads only from 0 or 1.
  template <class T>
  T get(std::string_view key) const {
    const auto it = conf_.find(key);
    if (it == conf_.end()) return T();
    return convert<T>(it->second);
  }

  // Stores the value as text under the key; with rewrite false an existing key keeps its value.
  template <class T>
  void set(std::string_view key, const T& value, bool rewrite = true) {
    const auto it = conf_.find(key);
    if (it == conf_.end())
      conf_.emplace(std::string(key), to_text(value));
    else if (rewrite)
      it->second = to_text(value);
  }

 private:
  template <class T>
  static T convert(const std::string& text) {
    // Plain decimal integers, the form nearly every value has, are read without a stream: the
    // same value the stream gives, and 0 where the stream fails (out of range, a bool not 0 or 1).
    if constexpr (std::is_integral_v<T>) {
      bool plain = false;
      const T value = read_plain_integer<T>(text, &plain);
      if (plain) return value;
    }
    if constexpr (std::is_same_v<T, double>) {
      bool plain = false;
      const double value = read_plain_decimal(text, &plain);
      if (plain) return value;
    }
    std::istringstream is(text);
    T value{};
    if (!(is >> std::ws >> value)) return T();
    is >> std::ws;
    if (is.peek() != std::char_traits<char>::eof()) return T();
    return value;
  }
  template <class T>
  static std::string to_text(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
  }
  static std::string to_text(const char* value) { return value ? value : ""; }
  static std::string to_text(const std::string& value) { return value; }
  static std::string to_text(std::string_view value) { return std::string(value); }

  // Reads text of the form [blanks] [-] digits [blanks] (no sign for unsigned types); *plain is
  // false for any other form, which is left to the stream.
  template <class T>
  static T read_plain_integer(std::string_view text, bool* plain) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    *plain = false;
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return T();
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    const std::size_t digits_from = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits_from == 1 && std::is_unsigned_v<T>) return T();
    if (text.size() == digits_from ||
        text.find_first_not_of("0123456789", digits_from) != std::string_view::npos)
      return T();
    *plain = true;
    using Wide = std::conditional_t<std::is_same_v<T, bool>, long, T>;
    Wide value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return T();
    if constexpr (std::is_same_v<T, bool>) return value == 1;
    else return value;
  }

  // Reads text of the form [blanks] [-] digits [. digits] [blanks], correctly rounded as the stream
  // rounds; *plain is false for any other form (exponents, signs, words), left to the stream.
  static double read_plain_decimal(std::string_view text, bool* plain);

  bool scan(int argc, char** argv, const Option* opts);
  void build_texts() const;
  void set_defaults(const Option* opts);

  std::map<std::string, std::string, std::less<>> conf_;
  std::vector<std::string> rest_;
  std::string program_name_;
  mutable const Option* text_options_ = nullptr;  // the table the help text lists, until written
  mutable std::string help_;
  mutable std::string version_;
  whatlog what_;
};

template <>
inline std::string Param::convert<std::string>(const std::string& text) {
  return text;
}

// Completes a configuration with the built-in dictionary configuration: loads `rc_name` ("Krmecabrc"
// for Korean, whatever "rcfile" holds), puts the resource directory in place of "$(rcpath)" in
// "dicdir" (an empty dicdir becomes "."), then loads dicdir + "/dicrc".
bool load_dictionary_resource(Param* param);
bool load_dictionary_resource(Param* param, const BuiltinResources& resources, const char* rc_name);

// The request-type bits the options ask for (MECAB_ONE_BEST always).
int load_request_type(const Param& param);

}  // namespace KrMeCab
