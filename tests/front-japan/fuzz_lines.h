// A fuzzer's input cut into lines at each line feed: the text after the last one is a line too, so an
// input of n line feeds gives n + 1 lines (an empty input, one empty line).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzlines {

inline std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      return lines;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace fuzzlines
