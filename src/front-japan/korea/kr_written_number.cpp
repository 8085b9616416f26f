#include "front-japan/korea/kr_written_number.h"

#include <algorithm>
#include <string_view>

namespace Krfront {

namespace {

struct Morphemes {
  const std::vector<std::string>& surfaces;
  const std::vector<std::string>& tags;

  std::size_t size() const { return surfaces.size(); }

  // No word-end blank after morpheme i.
  bool attached(std::size_t i) const { return surfaces[i].empty() || surfaces[i].back() != ' '; }

  // The digits of morpheme i without its word-end blank; empty when it is no digit morpheme.
  std::string_view digits(std::size_t i) const {
    if (i >= size() || i >= tags.size() || tags[i] != "SN") return {};
    std::string_view s = surfaces[i];
    if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    const bool all = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    return all ? s : std::string_view{};
  }

  // Morpheme i is digits, then an attached `sep`, then digits, all without a word end between them.
  bool separated(std::size_t i, std::string_view sep) const {
    return i + 2 < size() && !digits(i).empty() && attached(i) && surfaces[i + 1] == sep &&
           !digits(i + 2).empty();
  }
};

}  // namespace

std::size_t written_number(const std::vector<std::string>& surfaces, const std::vector<std::string>& tags,
                           std::size_t first, std::string& joined) {
  const Morphemes m{surfaces, tags};
  const std::string_view head = m.digits(first);
  if (head.empty()) return 1;
  // A digit morpheme right after a "," or "." that follows digits belongs to a chain that was not
  // joined from its start (a list, a chain of points).
  if (first >= 2 && (m.separated(first - 2, ",") || m.separated(first - 2, "."))) return 1;

  std::size_t last = first;
  bool groups_ok = true;
  while (m.separated(last, ",")) {
    last += 2;
    groups_ok = groups_ok && m.digits(last).size() == 3;
  }
  if (last != first && !(groups_ok && head.size() <= 3 && head[0] != '0')) return 1;
  if (m.separated(last, ".") && !m.separated(last + 2, ".")) last += 2;
  if (last == first) return 1;

  joined.clear();
  for (std::size_t i = first; i <= last; ++i) joined += surfaces[i];
  return last - first + 1;
}

}  // namespace Krfront
