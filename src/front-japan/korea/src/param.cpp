/*
 * Turns command-line words into named settings, adds settings from resource tables held in memory
 * and derives the request flags from them. open() stores the option table's defaults and then
 * scans the words; the table also supplies the help text. Loading the dictionary resource takes
 * two lookups, since the directory setting available after the first forms the name used for the
 * second.
 */
#include "front-japan/korea/src/param.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "front-japan/korea/src/krmecab_types.h"

namespace KrMeCab {

// Each row gives the long name, short name, default, argument label and help text. A null label
// marks a flag that takes no argument, and a null default leaves the setting unset until something
// else stores it. The loops over the table stop at the row with a null name, so that row must stay
// last.
const Option long_options[] = {
    {"rcfile", 'r', nullptr, "FILE", "use FILE as resource file"},
    {"dicdir", 'd', nullptr, "DIR", "set DIR  as a system dicdir"},
    {"userdic", 'u', nullptr, "FILE", "use FILE as a user dictionary"},
    {"lattice-level", 'l', "0", "INT", "lattice information level (DEPRECATED)"},
    {"dictionary-info", 'D', nullptr, nullptr, "show dictionary information and exit"},
    {"output-format-type", 'O', nullptr, "TYPE", "set output format type (wakati,none,...)"},
    {"all-morphs", 'a', nullptr, nullptr, "output all morphs(default false)"},
    {"nbest", 'N', "1", "INT", "output N best results (default 1)"},
    {"partial", 'p', nullptr, nullptr, "partial parsing mode (default false)"},
    {"marginal", 'm', nullptr, nullptr, "output marginal probability (default false)"},
    {"max-grouping-size", 'M', "24", "INT", "maximum grouping size for unknown words (default 24)"},
    {"node-format", 'F', "%m\\t%H\\n", "STR", "use STR as the user-defined node format"},
    {"unk-format", 'U', "%m\\t%H\\n", "STR", "use STR as the user-defined unknown node format"},
    {"bos-format", 'B', "", "STR", "use STR as the user-defined beginning-of-sentence format"},
    {"eos-format", 'E', "EOS\\n", "STR", "use STR as the user-defined end-of-sentence format"},
    {"eon-format", 'S', "", "STR", "use STR as the user-defined end-of-NBest format"},
    {"unk-feature", 'x', nullptr, "STR", "use STR as the feature for unknown word"},
    {"input-buffer-size", 'b', nullptr, "INT", "set input buffer size (default 8192)"},
    {"dump-config", 'P', nullptr, nullptr, "dump KrMeCab parameters"},
    {"allocate-sentence", 'C', nullptr, nullptr, "allocate new memory for input sentence"},
    {"theta", 't', "0.75", "FLOAT", "set temparature parameter theta (default 0.75)"},
    {"cost-factor", 'c', "700", "INT", "set cost factor (default 700)"},
    {"output", 'o', nullptr, "FILE", "set the output file name"},
    {"version", 'v', nullptr, nullptr, "show the version and exit."},
    {"help", 'h', nullptr, nullptr, "show this help and exit."},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

// Built on the first call and shared by later ones. load() searches the tables in this order and
// takes the first match.
const BuiltinResources& korean_resources() {
  static const BuiltinResources resources = {
      {"Krmecabrc", {{"dicdir", "dic"}}},
      {"dic/dicrc",
       {{"cost-factor", "800"},
        {"bos-feature", "BOS/EOS,*,*,*,*,*,*,*"},
        {"eval-size", "4"},
        {"unk-eval-size", "2"},
        {"config-charset", "UTF-8"},
        {"left-space-penalty-factor",
         "100,3000,120,6000,172,3000,183,3000,184,3000,185,3000,200,3000,210,6000,220,3000,221,3000,"
         "222,3000,230,3000"}}},
  };
  return resources;
}

namespace {

constexpr const char* kBanner = "KrMeCab: Yet Another Part-of-Speech and Morphological Analyzer";
constexpr const char* kNotice =
    "Korean and Japanese morphological analysis over compiled dictionaries held in memory.";
constexpr std::size_t kArgumentBytes = 8192;  // single-string form: at most 8191 bytes are used
constexpr std::size_t kArgumentWords = 64;    // the program name and at most 63 words

std::size_t row_width(const Option& o) {
  std::size_t w = std::strlen(o.name);
  // The extra 1 is for the equals sign: "rcfile" with "FILE" takes 6 + 1 + 4 = 11 columns.
  if (o.arg_description) w += 1 + std::strlen(o.arg_description);
  return w;
}

}  // namespace

void Param::build_texts() const {
  const Option* opts = text_options_;
  if (!opts) return;
  std::string help = kBanner;
  help += "\n\n";
  help += kNotice;
  help += "\n\n";
  help += "Usage: " + program_name_ + " [options] files\n";
  std::size_t widest = 0;
  for (const Option* o = opts; o && o->name; ++o) widest = std::max(widest, row_width(*o));
  for (const Option* o = opts; o && o->name; ++o) {
    help += " -";
    help += o->short_name;
    help += ", --";
    help += o->name;
    if (o->arg_description) {
      help += '=';
      help += o->arg_description;
    }
    // Aligns the descriptions two columns after the widest row. When that is
    // "output-format-type=TYPE" with 23 columns, the 11 columns of "rcfile=FILE" are followed by
    // 14 spaces.
    help.append(widest - row_width(*o) + 2, ' ');
    help += o->description ? o->description : "";
    help += '\n';
  }
  help += '\n';
  help_ = std::move(help);
  version_ = std::string("Krmecab") + " of " + VERSION + "\n";
  // Marks the texts as built, so further calls return at the check on top until open() sets a
  // table again.
  text_options_ = nullptr;
}

void Param::set_defaults(const Option* opts) {
  for (const Option* o = opts; o && o->name; ++o)
    if (o->default_value) set(o->name, std::string_view(o->default_value));
}

bool Param::open(const Option* opts, const char* program_name) {
  program_name_ = program_name ? program_name : "";
  text_options_ = opts;
  set_defaults(opts);
  return true;
}

bool Param::open(int argc, char** argv, const Option* opts) {
  // Succeeds before any default is stored, so the settings stay as they were.
  if (argc <= 0 || !argv) {
    program_name_ = "unknown";
    return true;
  }
  program_name_ = argv[0] ? argv[0] : "";
  text_options_ = opts;
  // Comes before the scan so that an option given by the caller is stored after its default.
  set_defaults(opts);
  return scan(argc, argv, opts);
}

// Sorts each word into plain word, long option or short option. Both option forms only find the
// table row and any inline value; the common part at the end checks and stores them. On an error
// the reason goes to what_, and options stored before the bad word stay set.
bool Param::scan(int argc, char** argv, const Option* opts) {
  for (int ind = 1; ind < argc; ++ind) {
    const char* word = argv[ind];
    if (!word) continue;
    if (word[0] != '-') {
      rest_.emplace_back(word);
      continue;
    }
    if (word[1] == '\0') continue;  // "-" alone

    const Option* row = nullptr;
    std::string value;
    bool has_inline = false;  // an argument written inside the word

    if (word[1] == '-') {
      const char* name = word + 2;
      const char* eq = std::strchr(name, '=');
      // Length and bytes must both match, so abbreviations are refused: "--nbest=5" compares the 5
      // bytes "nbest" and leaves "5" as the value.
      const std::size_t len = eq ? static_cast<std::size_t>(eq - name) : std::strlen(name);
      if (len == 0) return true;  // "--" (or "--="): the scan ends here
      for (const Option* o = opts; o && o->name; ++o)
        if (std::strlen(o->name) == len && std::strncmp(o->name, name, len) == 0) {
          row = o;
          break;
        }
      if (!row) {
        what_.stream() << "unrecognized option `" << word << "`";
        return false;
      }
      if (eq) {
        // Kept apart from the value because "--nbest=" has an inline argument that is empty, and
        // must not take the next word instead.
        has_inline = true;
        value = eq + 1;
      }
    } else {
      for (const Option* o = opts; o && o->name; ++o)
        if (o->short_name == word[1]) {
          row = o;
          break;
        }
      if (!row) {
        what_.stream() << "unrecognized option `" << word << "`";
        return false;
      }
      // The rest of the word is the argument, as in "-N5". Short flags can't be joined: "-ap"
      // fails, since -a takes no argument.
      if (word[2] != '\0') {
        has_inline = true;
        value = word + 2;
      }
    }

    if (row->arg_description) {
      if (!has_inline) {
        if (ind + 1 >= argc || !argv[ind + 1]) {
          what_.stream() << "`" << word << "` requires an argument";
          return false;
        }
        // Takes the next word whatever it starts with, so "-F -x" stores "-x" as the node format;
        // moving ind on keeps it from being scanned as an option.
        value = argv[++ind];
      }
      set<std::string>(row->name, value);
    } else {
      if (has_inline) {
        what_.stream() << "`" << word << "` doesn't allow an argument";
        return false;
      }
      set<std::string>(row->name, "1");
    }
  }
  return true;
}

// Splits the string at white space and hands the words to the argument-vector form. Quotes have no
// special meaning, and words beyond the limit are dropped without an error. A null string gives
// just the program name, so only defaults are stored.
bool Param::open(const char* arg, const Option* opts) {
  std::string text = arg ? std::string(arg, strnlen(arg, kArgumentBytes - 1)) : std::string();
  std::vector<std::string> words;
  words.emplace_back("Krmecab");
  std::size_t i = 0;
  while (i < text.size() && words.size() < kArgumentWords) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    words.push_back(text.substr(start, i - start));
  }
  std::vector<char*> argv;
  argv.reserve(words.size());
  // These pointers refer to the strings in words, which therefore must not change or go away
  // before open() returns.
  for (std::string& w : words) argv.push_back(&w[0]);
  return open(static_cast<int>(argv.size()), argv.data(), opts);
}

// Reads an optional minus sign, digits and an optional fraction, with blanks allowed around them:
// " -1.50 " gives -1.5. Forms such as "+1", "1." and "1e3" are refused. The caller must look at
// plain, because a refusal also returns 0.0.
double Param::read_plain_decimal(std::string_view text, bool* plain) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  *plain = false;
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return 0.0;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t int_from = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == int_from) return 0.0;  // ".5" and the like go to the stream
  if (i < text.size() && text[i] == '.') {
    const std::size_t frac_from = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == frac_from) return 0.0;
  }
  // Trailing text has to be ruled out here, since from_chars would itself accept an exponent.
  if (i != text.size()) return 0.0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0.0;
  *plain = true;
  return value;
}

bool Param::load(const char* name) { return load(name, korean_resources()); }

// No file is read: the name selects the first table whose name part occurs anywhere in it, so
// leading directories don't matter. A null name counts as empty, and false means that no table
// matched.
bool Param::load(const char* name, const BuiltinResources& resources) {
  const std::string_view n = name ? name : "";
  for (const BuiltinResource& r : resources) {
    if (n.find(r.name_part) == std::string_view::npos) continue;
    for (const auto& pair : r.pairs) set(pair.first, pair.second, false);
    return true;
  }
  return false;
}

// Drops the settings and plain words, but leaves the program name and the help and version texts.
void Param::clear() {
  conf_.clear();
  rest_.clear();
}

// False tells the caller that a text has been printed. When both options are set, only the help
// appears.
bool Param::help_version() const {
  if (get<bool>("help")) {
    std::cout << help() << std::flush;
    return false;
  }
  if (get<bool>("version")) {
    std::cout << version() << std::flush;
    return false;
  }
  return true;
}

void Param::dump_config(std::ostream& os) const {
  for (const auto& kv : conf_) os << kv.first << ": " << kv.second << std::endl;
}

bool load_dictionary_resource(Param* param) { return load_dictionary_resource(param, korean_resources(), "Krmecabrc"); }

bool load_dictionary_resource(Param* param, const BuiltinResources& resources, const char* rc_name) {
  const std::string rcfile = rc_name ? rc_name : "";
  if (!param->load(rcfile.c_str(), resources)) return false;
  std::string dicdir = param->get<std::string>("dicdir");
  // An unset or empty directory means the current one.
  if (dicdir.empty()) dicdir = ".";
  std::string rcpath = rcfile;
  remove_filename(&rcpath);
  replace_string(&dicdir, "$(rcpath)", rcpath);
  // Stored back so that later readers get the directory with the placeholder already replaced.
  param->set<std::string>("dicdir", dicdir);
  // This path is only matched against the tables' name parts, so a directory that leads to no
  // match makes the whole call fail.
  const std::string dicrc = create_filename(dicdir, DICRC);
  return param->load(dicrc.c_str(), resources);
}

// Flags are combined by OR, so asking for the same one twice is harmless. The default nbest of 1
// adds nothing; 2 or more requests N-best.
int load_request_type(const Param& param) {
  int type = MECAB_ONE_BEST;
  if (param.get<bool>("allocate-sentence")) type |= MECAB_ALLOCATE_SENTENCE;
  if (param.get<bool>("partial")) type |= MECAB_PARTIAL;
  if (param.get<bool>("all-morphs")) type |= MECAB_ALL_MORPHS;
  if (param.get<bool>("marginal")) type |= MECAB_MARGINAL_PROB;
  if (param.get<int>("nbest") >= 2) type |= MECAB_NBEST;
  const int level = param.get<int>("lattice-level");
  // The levels build on each other: level 1 adds N-best, level 2 adds both N-best and marginal
  // probabilities.
  if (level >= 1) type |= MECAB_NBEST;
  if (level >= 2) type |= MECAB_MARGINAL_PROB;
  return type;
}

}  // namespace KrMeCab
