// Word lists for the pass tests, written and compared in the list's print form.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd.h"

namespace njd_test {

// `text` written `count` times over, for the long-input tests.
inline std::string repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * count);
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

inline std::string print_form(const NJD& njd) {
  std::string text;
  NJD_sprint(&njd, text, "\n");
  return text;
}

// Loads the print form, runs the passes in order and prints the list again.
template <typename... Pass>
std::string run(std::string_view print_form_in, Pass... pass) {
  NJD njd;
  NJD_load(&njd, print_form_in);
  (pass(&njd), ...);
  return print_form(njd);
}

// Print-form lines of dictionary words as the analyser gives them (chain flag undecided), keyed by
// surface, for building inputs from a sequence of surfaces.
inline const std::map<std::string, std::string, std::less<>>& lexicon() {
  static const std::map<std::string, std::string, std::less<>> words = {
      {"１", "１,名詞,数,*,*,*,*,１,イチ,イチ,2/2,C3,-1"},
      {"２", "２,名詞,数,*,*,*,*,２,ニ,ニ,1/1,C3,-1"},
      {"３", "３,名詞,数,*,*,*,*,３,サン,サン,0/2,C3,-1"},
      {"４", "４,名詞,数,*,*,*,*,４,ヨン,ヨン,1/2,C1,-1"},
      {"５", "５,名詞,数,*,*,*,*,５,ゴ,ゴ,1/1,C3,-1"},
      {"６", "６,名詞,数,*,*,*,*,６,ロク,ロク,2/2,C3,-1"},
      {"７", "７,名詞,数,*,*,*,*,７,ナナ,ナナ,1/2,C3,-1"},
      {"８", "８,名詞,数,*,*,*,*,８,ハチ,ハチ,2/2,C3,-1"},
      {"９", "９,名詞,数,*,*,*,*,９,キュウ,キュー,1/2,C3,-1"},
      {"０", "０,名詞,数,*,*,*,*,０,ゼロ,ゼロ,1/2,C3,-1"},
      {"一", "一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,C3,-1"},
      {"二", "二,名詞,数,*,*,*,*,二,ニ,ニ,1/1,C3,-1"},
      {"三", "三,名詞,数,*,*,*,*,三,サン,サン,0/2,C3,-1"},
      {"四", "四,名詞,数,*,*,*,*,四,ヨン,ヨン,1/2,C1,-1"},
      {"六", "六,名詞,数,*,*,*,*,六,ロク,ロク,2/2,C3,-1"},
      {"八", "八,名詞,数,*,*,*,*,八,ハチ,ハチ,2/2,C3,-1"},
      {"十", "十,名詞,数,*,*,*,*,十,ジュウ,ジュー,1/2,C3,-1"},
      {"百", "百,名詞,数,*,*,*,*,百,ヒャク,ヒャク,2/2,C3,-1"},
      {"千", "千,名詞,数,*,*,*,*,千,セン,セン,1/2,C3,-1"},
      {"本", "本,名詞,接尾,助数詞,*,*,*,本,ホン,ホン,1/2,C3,-1"},
      {"日", "日,名詞,接尾,助数詞,*,*,*,日,ニチ,ニチ,1/2,C3,-1"},
      {"人", "人,名詞,接尾,助数詞,*,*,*,人,ニン,ニン,1/2,C3,-1"},
      {"四月", "四月,名詞,副詞可能,*,*,*,*,四月,シガツ,シガツ,3/3,C2,-1"},
      {"番号", "番号,名詞,一般,*,*,*,*,番号,バンゴウ,バンゴー,3/4,C1,-1"},
      {"．", "．,記号,*,*,*,*,*,．,、,、,0/0,*,-1"},
      {"，", "，,記号,*,*,*,*,*,，,、,、,0/0,*,-1"},
      {"－", "－,記号,*,*,*,*,*,*,、,、,0/0,*,-1"},
      {"が", "が,助詞,格助詞,一般,*,*,*,が,ガ,ガ,0/1,動詞%F1,-1"},
  };
  return words;
}

// The print form of the words named by `surfaces`, split at blanks ("１ ２ 本").
inline std::string words(std::string_view surfaces) {
  std::string text;
  while (!surfaces.empty()) {
    const std::size_t blank = surfaces.find(' ');
    const std::string_view surface = surfaces.substr(0, blank);
    surfaces = blank == std::string_view::npos ? std::string_view() : surfaces.substr(blank + 1);
    if (surface.empty()) continue;
    const auto found = lexicon().find(surface);
    text += found == lexicon().end() ? "?" + std::string(surface) : found->second;
    text += '\n';
  }
  return text;
}

// The pronunciation column of a print form, word after word, without the marks of devoiced morae.
inline std::string pronunciations(std::string_view print_form) {
  std::string out;
  while (!print_form.empty()) {
    const std::size_t end = print_form.find('\n');
    std::string_view line = print_form.substr(0, end);
    print_form = end == std::string_view::npos ? std::string_view() : print_form.substr(end + 1);
    for (int column = 0; column < 9 && !line.empty(); ++column) {
      const std::size_t comma = line.find(',');
      line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    out.append(line.substr(0, line.find(',')));
  }
  for (std::size_t mark = out.find("’"); mark != std::string::npos; mark = out.find("’")) out.erase(mark, 3);
  return out;
}

inline std::string lines(std::initializer_list<std::string_view> rows) {
  std::string text;
  for (const std::string_view row : rows) {
    text.append(row);
    text += '\n';
  }
  return text;
}

}  // namespace njd_test
