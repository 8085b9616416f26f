// The records the analyser's parts hand each other: lattice nodes, the edges between them and the
// information about an opened dictionary, with the constants that go with them.
//
// Nodes and edges are plain records taken from per-lattice pools and zeroed before use; their
// pointers point into the pools, the sentence and the dictionary images, never owning anything.
#pragma once

#include <cstddef>
#include <cstdint>

struct Krmecab_path_t;

// One word candidate of a lattice.
struct Krmecab_node_t {
  Krmecab_node_t* prev;        // best left neighbour
  Krmecab_node_t* next;        // right neighbour on the linked path
  Krmecab_node_t* end_next;    // next node ending at the same position
  Krmecab_node_t* begin_next;  // next node beginning at the same position
  Krmecab_path_t* rpath;       // first edge to the right
  Krmecab_path_t* lpath;       // first edge to the left
  const char* surface;         // start of the surface in the sentence (not terminated)
  const char* feature;         // comma-separated feature text (NUL-terminated)
  std::uint32_t id;            // serial number within the sentence
  std::uint16_t length;        // surface bytes
  std::uint16_t full_length;   // surface bytes plus the white space skipped before it
  std::uint16_t right_id;      // right context id (matrix row when this node is on the left)
  std::uint16_t left_id;       // left context id (matrix column when this node is on the right)
  std::uint16_t posid;         // part-of-speech id (key of the left-space penalty)
  std::uint8_t char_category;  // category of the character at the surface start
  std::uint8_t status;         // one of the KrMeCab::MECAB_*_NODE values
  std::uint8_t is_best;        // 1 on the best path
  float alpha;                 // forward log-sum
  float beta;                  // backward log-sum
  float prob;                  // marginal probability
  std::int16_t word_cost;
  std::int64_t cost;           // accumulated cost of the best path up to this node
};

// One kept connection between two adjacent nodes.
struct Krmecab_path_t {
  Krmecab_node_t* rnode;  // right node
  Krmecab_path_t* rnext;  // next edge leaving the same left node
  Krmecab_node_t* lnode;  // left node
  Krmecab_path_t* lnext;  // next edge entering the same right node
  std::int32_t cost;      // connection cost as the connector prices it
  float prob;             // marginal probability
};

// What one opened dictionary reports about itself; a list, system dictionary first.
struct Krmecab_dictionary_info_t {
  const char* filename;  // empty: images carry no name
  const char* charset;   // the header's charset name
  std::uint32_t size;    // lexicon entries
  std::int32_t type;     // 0 system, 1 user
  std::uint32_t lsize;
  std::uint32_t rsize;
  std::uint16_t version;
  Krmecab_dictionary_info_t* next;
};

namespace KrMeCab {

// Request-type bits of a lattice.
constexpr int MECAB_ONE_BEST = 1;
constexpr int MECAB_NBEST = 2;
constexpr int MECAB_PARTIAL = 4;
constexpr int MECAB_MARGINAL_PROB = 8;
constexpr int MECAB_ALTERNATIVE = 16;
constexpr int MECAB_ALL_MORPHS = 32;
constexpr int MECAB_ALLOCATE_SENTENCE = 64;

// Boundary constraint of one sentence position (partial parsing).
constexpr int MECAB_ANY_BOUNDARY = 0;
constexpr int MECAB_TOKEN_BOUNDARY = 1;
constexpr int MECAB_INSIDE_TOKEN = 2;

// Node status values.
constexpr std::uint8_t MECAB_NOR_NODE = 0;  // dictionary word
constexpr std::uint8_t MECAB_UNK_NODE = 1;  // unknown word
constexpr std::uint8_t MECAB_BOS_NODE = 2;  // sentence begin
constexpr std::uint8_t MECAB_EOS_NODE = 3;  // sentence end
constexpr std::uint8_t MECAB_EON_NODE = 4;  // end of the N-best answers (written only)

// Dictionary system types.
constexpr int MECAB_SYS_DIC = 0;
constexpr int MECAB_USR_DIC = 1;
constexpr int MECAB_UNK_DIC = 2;

// Most answers an N-best request may ask for.
constexpr std::size_t NBEST_MAX = 512;

// Version text of the analyser.
constexpr const char* VERSION = "0.996/ko-0.9.2";

// Compiled dictionary format.
constexpr std::uint32_t DIC_VERSION = 102;
constexpr std::uint32_t DictionaryMagicID = 0xef718f77u;
constexpr std::size_t DICTIONARY_HEADER_SIZE = 72;  // ten u32 fields and a 32-byte charset name
constexpr std::size_t DICTIONARY_CHARSET_SIZE = 32;
constexpr std::size_t DICTIONARY_UNIT_SIZE = 8;     // one double-array unit: i32 base, u32 check
constexpr std::size_t DICTIONARY_TOKEN_SIZE = 16;

// Character-category table: u32 count N, N 32-byte names, one u32 record per code point U+0000..U+FFFE.
constexpr std::size_t CHAR_NAME_SIZE = 32;
constexpr std::size_t CHAR_TABLE_ENTRIES = 65535;
constexpr std::size_t CHAR_FIXED_SIZE = 4 + 4 * CHAR_TABLE_ENTRIES;  // 262144

// Names by which the parts of a dictionary are asked for.
constexpr const char* SYS_DIC_FILE = "sys.dic";
constexpr const char* UNK_DIC_FILE = "unk.dic";
constexpr const char* MATRIX_FILE = "matrix.bin";
constexpr const char* CHAR_PROPERTY_FILE = "char.bin";
constexpr const char* DICRC = "dicrc";

}  // namespace KrMeCab
