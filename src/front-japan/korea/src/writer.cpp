/*
 * Turns an analysed lattice into text. open() picks one output routine from the configuration and
 * stores it as a member pointer, through which write() dispatches once the lattice is known to
 * hold a result. The routines follow the next links from the begin node and append to the caller's
 * buffer, so what they print depends on how the search linked the nodes. Configured templates are
 * interpreted node by node in writeNode; a bad directive puts its message on the lattice and ends
 * the output with false, leaving the text already appended in the buffer.
 */
#include "front-japan/korea/src/writer.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/writer";
// The doubled backslashes keep the escapes as two characters, the form in which a template reaches
// writeNode, so configured values can be compared with these directly.
constexpr const char* kDefaultNode = "%m\\t%H\\n";
constexpr const char* kDefaultUnk = "%m\\t%H\\n";
constexpr const char* kDefaultBos = "";
constexpr const char* kDefaultEos = "EOS\\n";
// split_csv leaves the rest of the text in the last allowed field, so index 63 may itself contain
// commas.
constexpr std::size_t kMaxFields = 64;

// The byte a backslash escape stands for; unknown escapes give a zero byte.
char escape(char c) {
  switch (c) {
    case '\\': return '\\';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 's': return ' ';
    case 't': return '\t';
    case 'v': return '\v';
    default: return '\0';
  }
}

// A node without a predecessor counts from 0, so cost differences also work for the begin node.
std::int64_t prev_cost(const Krmecab_node_t* node) { return node->prev ? node->prev->cost : 0; }

// Walks the linked path: from the begin node's successor up to (excluding) the node without successor.
template <class F>
void for_each_inner(const Krmecab_node_t* bos, F f) {
  if (!bos) return;
  for (const Krmecab_node_t* node = bos->next; node && node->next; node = node->next) f(node);
}

bool fail(Lattice* lattice, const std::string& message) {
  lattice->set_what(message.c_str());
  return false;
}

}  // namespace

bool Writer::open(const Param& param) {
  const std::string type = param.get<std::string>("output-format-type");
  // Set before anything can fail, so a rejected format type leaves the plain layout selected.
  write_ = &Writer::writeLattice;
  if (type == "wakati") {
    write_ = &Writer::writeWakati;
    return true;
  }
  if (type == "none") {
    write_ = &Writer::writeNone;
    return true;
  }
  if (type == "dump") {
    write_ = &Writer::writeDump;
    return true;
  }
  if (type == "em") {
    write_ = &Writer::writeEM;
    return true;
  }

  std::string node_key = "node-format";
  std::string bos_key = "bos-format";
  std::string eos_key = "eos-format";
  std::string unk_key = "unk-format";
  std::string eon_key = "eon-format";
  // A named type selects its own set of keys: type "x" reads "node-format-x", "bos-format-x" and
  // so on. Only the node template must be non-empty, and that is how an unknown type is
  // recognised.
  if (!type.empty()) {
    node_key += "-" + type;
    bos_key += "-" + type;
    eos_key += "-" + type;
    unk_key += "-" + type;
    eon_key += "-" + type;
    const std::string tmp = param.get<std::string>(node_key);
    KRMECAB_CHECK_FALSE(what_, kSource, 81, !tmp.empty()) << "unkown format type [" << type << "]";
  }

  const std::string node_format = param.get<std::string>(node_key);
  const std::string bos_format = param.get<std::string>(bos_key);
  const std::string eos_format = param.get<std::string>(eos_key);
  const std::string unk_format = param.get<std::string>(unk_key);
  const std::string eon_format = param.get<std::string>(eon_key);

  // writeLattice prints the same as these default templates, so interpreting them per node can be
  // spared. The eon template is not compared, so changing it alone does not select writeUser.
  if (node_format == kDefaultNode && bos_format == kDefaultBos && eos_format == kDefaultEos &&
      unk_format == kDefaultUnk)
    return true;

  write_ = &Writer::writeUser;
  node_format_ = node_format;
  bos_format_ = bos_format;
  eos_format_ = eos_format;
  // An unknown-word template left at its default follows the node template, so customising the
  // latter covers both kinds of word. Any other value, even an empty one, is kept.
  unk_format_ = unk_format != kDefaultUnk ? unk_format : node_format_;
  eon_format_ = eon_format;
  return true;
}

// Only the routine is reset; the stored templates stay but are not used by writeLattice.
void Writer::close() { write_ = &Writer::writeLattice; }

bool Writer::write(Lattice* lattice, StringBuffer* os) const {
  if (!lattice || !lattice->is_available() || !os) return false;
  return (this->*write_)(lattice, os);
}

bool Writer::writeLattice(Lattice* lattice, StringBuffer* os) const {
  for_each_inner(lattice->bos_node(), [os](const Krmecab_node_t* node) {
    // Surfaces point into the sentence and have no NUL of their own, hence the explicit length;
    // features are NUL-ended.
    os->write(node->surface, node->length);
    os->write('\t');
    os->write(node->feature);
    os->write('\n');
  });
  os->write("EOS\n");
  return true;
}

// Each word is followed by a space, the last one included: "a b \n".
bool Writer::writeWakati(Lattice* lattice, StringBuffer* os) const {
  for_each_inner(lattice->bos_node(), [os](const Krmecab_node_t* node) {
    os->write(node->surface, node->length);
    os->write(' ');
  });
  os->write('\n');
  return true;
}

bool Writer::writeNone(Lattice*, StringBuffer*) const { return true; }

// Position decides which template applies at the ends: the first node gets the begin template and
// the node without a successor the end template. Those between are told apart by status, known or
// unknown word.
bool Writer::writeUser(Lattice* lattice, StringBuffer* os) const {
  const Krmecab_node_t* bos = lattice->bos_node();
  if (!bos) return false;
  if (!writeNode(lattice, bos_format_.c_str(), bos, os)) return false;
  const Krmecab_node_t* node = bos->next;
  for (; node && node->next; node = node->next) {
    const std::string& format = node->status == MECAB_UNK_NODE ? unk_format_ : node_format_;
    if (!writeNode(lattice, format.c_str(), node, os)) return false;
  }
  if (node && !writeNode(lattice, eos_format_.c_str(), node, os)) return false;
  return true;
}

// Prints "U" lines for nodes and "B" lines for the connections into them, leaving out
// probabilities below min_prob. The values are those of the marginal pass, so that request must
// have been made for them to mean anything. Connections are listed for the linked nodes alone.
bool Writer::writeEM(Lattice* lattice, StringBuffer* os) const {
  constexpr float min_prob = 0.0001f;
  const Krmecab_node_t* bos = lattice->bos_node();
  for (const Krmecab_node_t* node = bos; node; node = node->next) {
    if (node->prob >= min_prob) {
      os->write("U\t");
      if (node->status == MECAB_BOS_NODE)
        os->write("BOS");
      else if (node->status == MECAB_EOS_NODE)
        os->write("EOS");
      else
        os->write(node->surface, node->length);
      os->write('\t').write(node->feature).write('\t');
      os->write_float(node->prob).write('\n');
    }
    for (const Krmecab_path_t* path = node->lpath; path; path = path->lnext) {
      if (path->prob >= min_prob) {
        os->write("B\t").write(path->lnode->feature).write('\t').write(node->feature).write('\t');
        os->write_float(path->prob).write('\n');
      }
    }
  }
  os->write("EOS\n");
  return true;
}

// Writes one line per linked node, the begin and end nodes included, with blanks between the
// values. Each left path follows as "id:cost:probability", for example " 3:120:0.500000"; a search
// without path records adds none.
bool Writer::writeDump(Lattice* lattice, StringBuffer* os) const {
  const char* sentence = lattice->sentence();
  for (const Krmecab_node_t* node = lattice->bos_node(); node; node = node->next) {
    os->write_uint(node->id).write(' ');
    if (node->status == MECAB_BOS_NODE)
      os->write("BOS");
    else if (node->status == MECAB_EOS_NODE)
      os->write("EOS");
    else
      os->write(node->surface, node->length);
    // Offsets are in bytes and start at the surface itself, after any leading white space.
    const auto begin = static_cast<std::int32_t>(node->surface - sentence);
    os->write(' ').write(node->feature).write(' ');
    os->write_int(begin).write(' ').write_int(begin + node->length).write(' ');
    os->write_uint(node->right_id).write(' ').write_uint(node->left_id).write(' ');
    os->write_uint(node->posid).write(' ').write_uint(node->char_category).write(' ');
    os->write_uint(node->status).write(' ').write_uint(node->is_best).write(' ');
    os->write_float(node->alpha).write(' ').write_float(node->beta).write(' ');
    os->write_float(node->prob).write(' ').write_int(node->cost);
    for (const Krmecab_path_t* path = node->lpath; path; path = path->lnext) {
      os->write(' ').write_uint(path->lnode->id).write(':').write_int(path->cost).write(':');
      os->write_float(path->prob);
    }
    os->write('\n');
  }
  return true;
}

// Chooses the template by node status for callers that print a single node. A status not listed
// writes nothing and still counts as success.
bool Writer::writeNode(Lattice* lattice, const Krmecab_node_t* node, StringBuffer* os) const {
  switch (node->status) {
    case MECAB_NOR_NODE: return writeNode(lattice, node_format_.c_str(), node, os);
    case MECAB_UNK_NODE: return writeNode(lattice, unk_format_.c_str(), node, os);
    case MECAB_BOS_NODE: return writeNode(lattice, bos_format_.c_str(), node, os);
    case MECAB_EOS_NODE: return writeNode(lattice, eos_format_.c_str(), node, os);
    case MECAB_EON_NODE: return writeNode(lattice, eon_format_.c_str(), node, os);
    default: return true;
  }
}

bool Writer::writeNode(Lattice* lattice, const char* format, const Krmecab_node_t* node,
                       StringBuffer* os) const {
  // Feature fields, split on the first field directive and reused by later ones.
  std::vector<std::string> fields;
  bool split = false;

  // Throughout the loop p rests on the last character consumed, and the loop's own step moves past
  // it. With surface "ab" and feature "N,x", the template "%m/%f[0]" gives "ab/N".
  for (const char* p = format; *p; ++p) {
    if (*p == '\\') {
      if (!p[1]) break;  // a lone backslash at the end writes nothing
      os->write(escape(*++p));
      continue;
    }
    if (*p != '%') {
      os->write(*p);
      continue;
    }
    // A template ending in "%" puts the NUL here, which falls to the default case and returns
    // before the loop could step beyond the text.
    switch (*++p) {
      case '%': os->write('%'); break;
      case 'S': os->write(lattice->sentence(), lattice->size()); break;
      case 'L': os->write_uint(lattice->size()); break;
      case 'm': os->write(node->surface, node->length); break;
      case 'M':
        // The surface starts after the leading white space, so the pointer moves back over it:
        // full_length 5 and length 3 start 2 bytes earlier.
        os->write(node->surface - (node->full_length - node->length), node->full_length);
        break;
      case 'h': os->write_uint(node->posid); break;
      case 'c': os->write_int(node->word_cost); break;
      case 'H': os->write(node->feature); break;
      case 't': os->write_uint(node->char_category); break;
      case 's': os->write_uint(node->status); break;
      case 'P': os->write_float(node->prob); break;
      case 'p': {
        switch (*++p) {
          case 'i': os->write_uint(node->id); break;
          case 'S':
            os->write(node->surface - (node->full_length - node->length),
                      node->full_length - node->length);
            break;
          case 's':
            os->write_int(static_cast<std::int32_t>(node->surface - lattice->sentence()));
            break;
          case 'e':
            os->write_int(static_cast<std::int32_t>(node->surface - lattice->sentence()) +
                          node->length);
            break;
          // What remains of the step after the word's own cost: a total of 150 after a predecessor
          // at 100, with word cost 30, prints 20.
          case 'C': os->write_int(node->cost - prev_cost(node) - node->word_cost); break;
          case 'w': os->write_int(node->word_cost); break;
          case 'c': os->write_int(node->cost); break;
          case 'n': os->write_int(node->cost - prev_cost(node)); break;
          case 'b': os->write(node->is_best ? '*' : ' '); break;
          case 'P': os->write_float(node->prob); break;
          case 'A': os->write_float(node->alpha); break;
          case 'B': os->write_float(node->beta); break;
          case 'l': os->write_uint(node->length); break;
          case 'L': os->write_uint(node->full_length); break;
          case 'h':
            switch (*++p) {
              case 'l': os->write_uint(node->left_id); break;
              case 'r': os->write_uint(node->right_id); break;
              default: return fail(lattice, "lr is required after %ph");
            }
            break;
          case 'p': {
            // Needs a search that recorded paths; a node without left paths, such as the begin
            // node, fails here too.
            if (!node->lpath) return fail(lattice, "no path information is available");
            const char mode = *++p;
            if (mode != 'i' && mode != 'c' && mode != 'P')
              return fail(lattice, "[icP] is required after %pp");
            // The separator is mandatory, even for a single path: "%ppi," prints left node ids
            // such as "7,3". It may be written as an escape.
            char sep = *++p;
            if (!sep) return fail(lattice, "[icP] is required after %pp");
            if (sep == '\\') {
              if (!p[1]) return fail(lattice, "[icP] is required after %pp");
              sep = escape(*++p);
            }
            // Paths were added at the head of this list, so the left node examined last comes
            // first.
            for (const Krmecab_path_t* path = node->lpath; path; path = path->lnext) {
              if (path != node->lpath) os->write(sep);
              switch (mode) {
                case 'i': os->write_uint(path->lnode->id); break;
                case 'c': os->write_int(path->cost); break;
                default: os->write_float(path->prob); break;
              }
            }
            break;
          }
          default: return fail(lattice, "[iseSCwcnblLh] is required after %p");
        }
        break;
      }
      case 'F':
      case 'f': {
        if (!node->feature || !*node->feature)
          return fail(lattice, "no feature information available");
        // Splitting waits for the first field directive, since many templates have none. The node
        // is the same for the whole call, so later directives can reuse the fields.
        if (!split) {
          fields = split_csv(node->feature, kMaxFields);
          split = true;
        }
        char separator = '\t';
        // "%f[0,1]" joins with a tab, whereas "%F-[0,1]" takes the character after F: the feature
        // "N,x" gives "N-x".
        if (*p == 'F') {
          if (!p[1]) return fail(lattice, "cannot find '['");
          separator = *++p;
          if (separator == '\\') {
            if (!p[1]) return fail(lattice, "cannot find '['");
            separator = escape(*++p);
          }
        }
        if (*++p != '[') return fail(lattice, "cannot find '['");
        std::size_t index = 0;
        bool previous_written = false;
        for (++p;; ++p) {
          const char c = *p;
          if (c >= '0' && c <= '9') {
            // Growth stops once the value reaches 1000000, so a long run of digits cannot overflow
            // and still fails the range check below. Empty brackets leave 0 and select the first
            // field.
            if (index < 1000000) index = 10 * index + static_cast<std::size_t>(c - '0');
          } else if (c == ',' || c == ']') {
            if (index >= fields.size()) return fail(lattice, "given index is out of range");
            const std::string& field = fields[index];
            // A field starting with "*" is left out, while an empty one counts as written.
            const bool written = field.empty() || field[0] != '*';
            if (written) {
              if (previous_written) os->write(separator);
              os->write(field);
            }
            // The separator depends on the directly preceding list entry. For fields a, b and *,
            // "[0,1,2]" gives a and b with one separator and none trailing.
            previous_written = written;
            index = 0;
            if (c == ']') break;
          } else {
            // Blanks are refused as well, and so is the terminating NUL, which keeps an unclosed
            // list from running past the template.
            return fail(lattice, "cannot find ']'");
          }
        }
        break;
      }
      default:
        return fail(lattice, std::string("unknown meta char: ") + *p);
    }
  }
  return true;
}

}  // namespace KrMeCab
