// The analyser's configuration: text values under text keys, filled from an option table (its
// defaults, a command line or one argument string) and from a built-in dictionary configuration, and
// read back as typed values. No file and no environment variable is ever read.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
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

  const char* help() const { return help_.c_str(); }
  const char* version() const { return version_.c_str(); }
  const char* program_name() const { return program_name_.c_str(); }
  const std::vector<std::string>& rest_args() const { return rest_; }
  const char* what() { return what_.str(); }
  whatlog& error_log() { return what_; }

  bool has(const std::string& key) const { return conf_.count(key) != 0; }

  // The value read as T (int, bool, unsigned long, double, std::string): leading and trailing white
  // space allowed, anything else left over, a failed read or an absent key give T's zero value. A bool
  // reads only from 0 or 1.
  template <class T>
  T get(const std::string& key) const {
    const auto it = conf_.find(key);
    if (it == conf_.end()) return T();
    return convert<T>(it->second);
  }

  // Stores the value as text under the key; with rewrite false an existing key keeps its value.
  template <class T>
  void set(const std::string& key, const T& value, bool rewrite = true) {
    if (!rewrite && has(key)) return;
    conf_[key] = to_text(value);
  }

 private:
  template <class T>
  static T convert(const std::string& text) {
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

  bool scan(int argc, char** argv, const Option* opts);
  void build_texts(const Option* opts);
  void set_defaults(const Option* opts);

  std::map<std::string, std::string> conf_;
  std::vector<std::string> rest_;
  std::string program_name_;
  std::string help_;
  std::string version_;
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
