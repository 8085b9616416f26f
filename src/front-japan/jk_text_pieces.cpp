#include "front-japan/jk_text_pieces.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "front/interface/input_filter.h"

namespace frontjk {

namespace {

// ---- The cutter ----

bool isAsciiAlnum(unsigned c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnum(unsigned c) { return isAsciiAlnum(c) || front::is_fullwidth_digit(c) || front::is_fullwidth_letter(c); }
// A character that a number or a Latin word holds between its letters and digits.
bool isWordInside(unsigned c) {
  return isAlnum(c) || c == '.' || c == ',' || c == ':' || c == '\'' || c == '-' || c == '_' || c == 0xFF0E ||
         c == 0xFF0C || c == 0xFF1A;
}

bool isHan(unsigned c) { return front::is_cjk(c) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005 || c == 0x3006; }
bool isKana(unsigned c) { return (c >= 0x3041 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F); }
bool isHangul(unsigned c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E);
}

bool isOpening(unsigned c) {  // 「『（【〈《〔
  return c == 0x300C || c == 0x300E || c == 0xFF08 || c == 0x3010 || c == 0x3008 || c == 0x300A || c == 0x3014;
}
bool isClosing(unsigned c) {  // 」』）】〉》〕
  return c == 0x300D || c == 0x300F || c == 0xFF09 || c == 0x3011 || c == 0x3009 || c == 0x300B || c == 0x3015;
}
// Blanks and line breaks: the Japanese filter drops line breaks, the Korean one makes each a sentence end.
bool isBlank(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000; }
bool isClauseMark(unsigned c) {  // 、，, ；; ：:
  return c == 0x3001 || c == 0xFF0C || c == ',' || c == 0xFF1B || c == ';' || c == 0xFF1A || c == ':';
}

struct Char {
  size_t length;
  unsigned code;
};

Char charAt(std::string_view text, size_t i) {
  if (i >= text.size()) return {0, 0};
  return {std::max<size_t>(1, front::char_len_at(text, i)), front::code_point_at(text, i)};
}

class JapaneseKoreanCutter : public tts::TextCutter {
 public:
  explicit JapaneseKoreanCutter(bool korean) : korean_(korean) {}

  size_t next(std::string_view rest) override {
    size_t clause = 0;    // after the last clause mark outside a number, and its blanks
    size_t outside = 0;   // the last character boundary outside a number or Latin word
    size_t boundary = 0;  // the last character boundary
    const auto longPiece = [&] { return clause ? clause : outside ? outside : boundary ? boundary : rest.size(); };
    // Past kLongPiece no cut is taken, so no scan goes far beyond it.
    const auto skip = [&](size_t at, auto&& take) {
      while (at < rest.size() && at <= tts::kLongPiece && take(charAt(rest, at).code)) at += charAt(rest, at).length;
      return at;
    };
    unsigned prev = 0;
    for (size_t i = 0; i < rest.size();) {
      if (i > tts::kLongPiece) return longPiece();
      const Char c = charAt(rest, i);
      if (i > 0) {
        boundary = i;
        if (!(isWordInside(prev) && isWordInside(c.code))) outside = i;
      }
      if (isSentenceEnd(c.code)) {
        // The run takes the blanks among its marks (". . ", as the Korean filter writes line breaks).
        const size_t j = skip(i, [&](unsigned u) { return isSentenceEnd(u) || isBlank(u); });
        if (isScript(prev)) {
          const size_t k = skip(j, [](unsigned u) { return isClosing(u) || isBlank(u); });
          const size_t after = skip(k, isOpening);
          if (k <= tts::kLongPiece && after < rest.size() && isScript(charAt(rest, after).code)) return k;
        }
        // A run that ends no sentence here still leaves boundaries inside it.
        for (size_t m = i; m < j; m += charAt(rest, m).length) {
          if (m > i && m <= tts::kLongPiece) boundary = outside = m;
          prev = charAt(rest, m).code;
        }
        i = j;
        continue;
      }
      const size_t after = i + c.length;
      if (isClauseMark(c.code) && !(isAlnum(prev) && isAlnum(charAt(rest, after).code))) {
        const size_t k = skip(after, isBlank);
        if (k <= tts::kLongPiece && k < rest.size()) clause = k;
      }
      prev = c.code;
      i = after;
    }
    return rest.size() > tts::kLongPiece ? longPiece() : rest.size();
  }

 private:
  bool isSentenceEnd(unsigned c) const {
    if (c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == '!' || c == '?') return true;  // 。！？
    return korean_ && (c == '.' || c == '\n' || c == '\r');
  }
  bool isScript(unsigned c) const { return korean_ ? isHangul(c) || isHan(c) : isKana(c) || isHan(c); }

  bool korean_;
};

// ---- Japanese labels: "p1^p2-p3+p4=p5/A:../B:.. ../K:.." ----

constexpr std::array<const char*, 11> kJapaneseFields = {"/A:", "/B:", "/C:", "/D:", "/E:", "/F:",
                                                         "/G:", "/H:", "/I:", "/J:", "/K:"};
enum JapaneseField { kB = 1, kC = 2, kD = 3, kE = 4, kG = 6, kH = 7, kJ = 9 };

struct JapaneseLabel {
  std::array<std::string, 5> phone;
  std::array<std::string, 11> field;

  bool read(const std::string& label) {
    static constexpr char kPhoneEnds[] = {'^', '-', '+', '='};
    size_t at = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t end = label.find(kPhoneEnds[k], at);
      if (end == std::string::npos) return false;
      phone[k] = label.substr(at, end - at);
      at = end + 1;
    }
    const size_t fields = label.find(kJapaneseFields[0], at);
    if (fields == std::string::npos) return false;
    phone[4] = label.substr(at, fields - at);
    at = fields;
    for (size_t f = 0; f < kJapaneseFields.size(); ++f) {
      if (label.compare(at, 3, kJapaneseFields[f]) != 0) return false;
      at += 3;
      const size_t end = f + 1 < kJapaneseFields.size() ? label.find(kJapaneseFields[f + 1], at) : label.size();
      if (end == std::string::npos) return false;
      field[f] = label.substr(at, end - at);
      at = end;
    }
    return true;
  }

  std::string text() const {
    std::string out = phone[0] + "^" + phone[1] + "-" + phone[2] + "+" + phone[3] + "=" + phone[4];
    for (size_t f = 0; f < field.size(); ++f) out += kJapaneseFields[f] + field[f];
    return out;
  }

  bool isPause() const { return phone[2] == "sil" || phone[2] == "pau"; }
};

// `value` without `tail` at its end, followed by `with`.
std::string retail(const std::string& value, std::string_view tail, std::string_view with) {
  const bool has = value.size() >= tail.size() && value.compare(value.size() - tail.size(), tail.size(), tail) == 0;
  return value.substr(0, has ? value.size() - tail.size() : value.size()) + std::string(with);
}

// One side of a pause that joins two pieces: the phone slots of the labels on that side that name the
// pause (the neighbour's, then the one past it), the phone past the pause, and the fields of the word,
// accent phrase and breath group on the pause's other side with their text when there is none and the
// text they take.
struct PauseSide {
  size_t near, far;
  std::string beyond;
  JapaneseField word, phrase, breath;
  const char* noWord;
  const char* noPhrase;
  std::string wordValue, phraseValue, breathValue;
};

// Walks away from the pause over [begin, end). A pause inside a breath group (one after a Latin word)
// ends neither it nor its word or accent phrase, so the walk goes on until a breath group that already
// has a neighbour on the pause's side, or a piece's opening silence, is reached.
template <typename It>
void fillSide(It begin, It end, const PauseSide& side) {
  size_t step = 1;
  for (It it = begin; it != end; ++it, ++step) {
    JapaneseLabel x;
    if (!x.read(*it)) break;
    if (step == 1) {
      x.phone[side.near] = "pau";
      x.phone[side.far] = side.beyond;
    } else if (step == 2) {
      x.phone[side.far] = "pau";
    }
    const bool spoken = !x.isPause();
    if (spoken && x.field[side.breath] != "xx_xx") {
      if (step > 2) break;
    } else if (spoken) {
      if (x.field[side.word] == side.noWord && x.field[kC] != "xx_xx+xx") x.field[side.word] = side.wordValue;
      if (x.field[side.phrase] == side.noPhrase) x.field[side.phrase] = side.phraseValue;
      x.field[side.breath] = side.breathValue;
    }
    *it = x.text();
    if (x.phone[2] == "sil") break;
  }
}

void appendAll(std::vector<std::string>& labels, std::vector<std::string>& piece) {
  labels.insert(labels.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
  piece.clear();
}

// ---- Korean labels: "-phone+prev#next+..." ----

struct KoreanLabel {
  std::string phone, prev, next, rest;

  bool read(const std::string& label) {
    if (label.empty() || label[0] != '-') return false;
    const size_t a = label.find('+', 1);
    const size_t b = a == std::string::npos ? a : label.find('#', a + 1);
    const size_t c = b == std::string::npos ? b : label.find('+', b + 1);
    if (c == std::string::npos) return false;
    phone = label.substr(1, a - 1);
    prev = label.substr(a + 1, b - a - 1);
    next = label.substr(b + 1, c - b - 1);
    rest = label.substr(c + 1);
    return true;
  }

  std::string text() const { return "-" + phone + "+" + prev + "#" + next + "+" + rest; }
};

}  // namespace

std::unique_ptr<tts::TextCutter> makeJapaneseKoreanCutter(char language) {
  return std::make_unique<JapaneseKoreanCutter>(language != 'j');
}

void joinJapanesePieces(std::vector<std::string>& labels, std::vector<std::string>& piece) {
  if (piece.size() < 2 && !labels.empty()) {  // nothing to say
    piece.clear();
    return;
  }
  JapaneseLabel last, first;  // the closing silence before, the opening silence of the piece
  if (labels.size() < 2 || !last.read(labels.back()) || !first.read(piece.front()) || last.phone[2] != "sil" ||
      last.phone[3] != "xx" || first.phone[1] != "xx" || first.phone[2] != "sil") {
    appendAll(labels, piece);
    return;
  }

  // The two silences become one pause, which has the text before on one side and the piece on the other.
  JapaneseLabel pause = last;
  pause.phone[2] = "pau";
  pause.phone[3] = first.phone[3];
  pause.phone[4] = first.phone[4];
  pause.field[kD] = first.field[kD];
  pause.field[kG] = first.field[kG];
  pause.field[kJ] = first.field[kJ];
  labels.back() = pause.text();

  // Before it: the last two phones see the pause and what follows, and the last word, accent phrase
  // and breath group get their next ones; after it the first two phones and the first word, accent
  // phrase and breath group see what precedes.
  fillSide(labels.rbegin() + 1, labels.rend(),
           {3, 4, first.phone[3], kD, kG, kJ, "xx+xx_xx", "xx_xx%xx_xx_xx", first.field[kD],
            retail(first.field[kG], "_xx", "_0"), first.field[kJ]});
  piece.erase(piece.begin());
  fillSide(piece.begin(), piece.end(),
           {1, 0, last.phone[1], kB, kE, kH, "xx-xx_xx", "xx_xx!xx_xx-xx", last.field[kB],
            retail(last.field[kE], "-xx", "-0"), last.field[kH]});
  appendAll(labels, piece);
}

void joinKoreanPieces(std::vector<std::string>& labels, std::vector<std::string>& piece) {
  if (piece.size() < 2 && !labels.empty()) {  // nothing to say
    piece.clear();
    return;
  }
  KoreanLabel last, first, before, after;  // the two silences and the phones beside them
  if (labels.size() < 2 || piece.size() < 2 || !last.read(labels.back()) || !first.read(piece.front()) ||
      !before.read(labels[labels.size() - 2]) || !after.read(piece[1]) || last.phone != "sil" ||
      last.next != "sil" || first.phone != "sil" || first.prev != "sil") {
    appendAll(labels, piece);
    return;
  }
  // The two silences become one pause between the phones beside them.
  last.phone = "pau";
  last.next = first.next;
  labels.back() = last.text();
  before.next = "pau";
  labels[labels.size() - 2] = before.text();
  after.prev = "pau";
  piece[1] = after.text();
  piece.erase(piece.begin());
  appendAll(labels, piece);
}

}  // namespace frontjk
