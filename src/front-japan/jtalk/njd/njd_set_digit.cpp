// Number reading: runs of numerals become numbers with place units or digit sequences, then the
// decimal point, counters, units and day names adjust readings and phrase links.
#include "front-japan/jtalk/njd/njd_set_digit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd_set_digit_table.h"

namespace {

using njd::TableView;

// Wider than digit_of: it looks only at the group, so a word whose surface has no row in the
// numeral table also counts. Null is allowed, which lets callers pass prev or next directly.
bool is_numeral_class(const NJDNode* node) { return node != nullptr && NJDNode_get_pos_group1(node) == "数"; }

// The node must not be null; callers test it first.
bool is_counter(const NJDNode* node) {
  return NJDNode_get_pos_group2(node) == "助数詞" || NJDNode_get_pos_group1(node) == "副詞可能";
}

bool is_dash(std::string_view s) {
  return s == "―" || s == "‐" || s == "—" || s == "−" || s == "－";
}

bool is_point(std::string_view s) { return s == "．" || s == "・"; }

template <typename Rows>
bool contains(const Rows& rows, std::string_view key) {
  return std::find(rows.begin(), rows.end(), key) != rows.end();
}

// The numeral-table row of a numeral word, or null (also for no word).
const njd::NumeralRow* numeral_row(const NJDNode* node) {
  if (node == nullptr) return nullptr;
  const std::string_view surface = NJDNode_get_string(node);
  if (surface == "*" || NJDNode_get_pos_group1(node) != "数") return nullptr;
  for (const njd::NumeralRow& row : njd::kNumeralTable) {
    if (row.key == surface) return &row;
  }
  return nullptr;
}

// The digit of a numeral word (after normalising its surface), or -1.
int normalise_digit(NJDNode* node) {
  // kNumeralTable must also hold the normal forms as keys, because read_with_units looks the digit
  // up again after the surface has been rewritten.
  const njd::NumeralRow* row = numeral_row(node);
  if (row == nullptr) return -1;
  const int digit = row->digit;
  const std::string_view normal = row->normal;
  NJDNode_set_string(node, normal);
  NJDNode_set_orig(node, normal);
  return digit;
}

int digit_of(const NJDNode* node) {
  const njd::NumeralRow* row = numeral_row(node);
  return row == nullptr ? -1 : row->digit;
}

// The word stays linked, so loops that hold pointers into the run remain valid; njd_set_digit
// calls NJD_remove_silent_node once the runs are done.
void silence(NJDNode* node) {
  NJDNode_set_pron(node, nullptr);
  NJDNode_set_acc(node, 0);
  NJDNode_set_mora_size(node, 0);
}

// Links `added` right after `node`, moving the list's tail when `node` was the last word.
void insert_after(NJD* njd, NJDNode* node, std::unique_ptr<NJDNode> added) {
  // Ownership passes to the list. NJDNode_insert needs a word on both sides, so the end of the
  // list is linked by hand; there `added` must be a single word, since it becomes the tail itself.
  NJDNode* const raw = added.release();
  if (node->next == nullptr) {
    node->next = raw;
    raw->prev = node;
    njd->tail = raw;
  } else {
    NJDNode_insert(node, node->next, raw);
  }
}

std::unique_ptr<NJDNode> new_word(std::string_view feature) {
  auto node = std::make_unique<NJDNode>();
  NJDNode_load(node.get(), feature);
  return node;
}

// The first rule for the numeral's surface wins and changes pron, accent and mora size, but not
// read. With no matching rule the numeral keeps its reading.
void apply_numeral_rule(TableView<njd::NumeralRule> rules, NJDNode* numeral) {
  const std::string_view surface = NJDNode_get_string(numeral);
  for (const njd::NumeralRule& rule : rules) {
    if (rule.numeral == surface) {
      NJDNode_set_pron(numeral, rule.pron);
      NJDNode_set_acc(numeral, rule.acc);
      NJDNode_set_mora_size(numeral, rule.mora_size);
      return;
    }
  }
}

template <std::size_t N>
void apply_numeral_rule(const std::array<njd::NumeralRule, N>& rules, NJDNode* numeral) {
  apply_numeral_rule(TableView<njd::NumeralRule>{rules.data(), N}, numeral);
}

// Replaces the first kana of the word's pron by its voiced or semi-voiced counterpart.
void voice(NJDNode* word, int kind) {
  // Copied because NJDNode_set_pron overwrites the string the getter's view points into.
  const std::string pron(NJDNode_get_pron(word));
  const auto change = [&](const auto& table) {
    for (const njd::KanaPair& pair : table) {
      // The comparison covers the whole byte length of the kana. With a pair from ホ to ボ, ホン
      // becomes ボン; a pron that matches no pair is left alone.
      if (pron.compare(0, pair.from.size(), pair.from) == 0) {
        std::string changed(pair.to);
        changed.append(pron, pair.from.size(), std::string::npos);
        NJDNode_set_pron(word, changed);
        return;
      }
    }
  };
  if (kind == njd::kVoiced) {
    change(njd::kVoicedKana);
  } else if (kind == njd::kSemiVoiced) {
    change(njd::kSemiVoicedKana);
  }
}

// The numeral selects the rule, but the word after it is what changes.
void apply_voicing_rule(TableView<njd::VoicingRule> rules, const NJDNode* numeral, NJDNode* word) {
  const std::string_view surface = NJDNode_get_string(numeral);
  for (const njd::VoicingRule& rule : rules) {
    if (rule.numeral == surface) {
      voice(word, rule.kind);
      return;
    }
  }
}

// Context score of a run from S to E: below 0 reads the run digit by digit.
int run_score(const NJDNode* start, const NJDNode* end) {
  // Zero, the score without telling neighbours, reads with units. In "3．14" the run "14" follows a
  // point that has a numeral before it and scores -5; a counter after it adds 2, and -3 still
  // reads digit by digit. The run "12" in "12．5" gets +4 from the point after it and is read with
  // units.
  int score = 0;
  if (const NJDNode* p = start->prev) {
    const NJDNode* before = p->prev;
    if (NJDNode_get_pos_group1(p) == "数接続") score += 2;
    if (is_counter(p)) score += 1;
    const std::string_view s = NJDNode_get_string(p);
    if (is_point(s)) {
      if (is_numeral_class(before)) score -= 5;
    } else if (is_dash(s)) {
      score -= 2;
    } else if (s == "（") {
      // The brackets mirror each other: "（" before the run counts only if a numeral precedes it,
      // and "）" after the run only if a numeral follows it, while "）" before and "（" after count
      // by themselves.
      if (is_numeral_class(before)) score -= 2;
    } else if (s == "）" || s == "番号") {
      score -= 2;
    }
    if (before != nullptr && NJDNode_get_string(before) == "番号") score -= 2;
  }
  if (const NJDNode* q = end->next) {
    if (is_counter(q)) score += 2;
    const std::string_view s = NJDNode_get_string(q);
    if (is_dash(s) || s == "（" || s == "番号") {
      score -= 2;
    } else if (s == "）") {
      if (is_numeral_class(q->next)) score -= 2;
    } else if (is_point(s)) {
      score += 4;
    }
  }
  return score;
}

void read_digit_by_digit(NJDNode* start, int count) {
  NJDNode* node = start;
  for (int i = 0; i < count; ++i, node = node->next) {
    const std::string_view s = NJDNode_get_string(node);
    if (s == "〇" || s == "０") {
      NJDNode_set_pron(node, "ゼロ");
      NJDNode_set_mora_size(node, 2);
    } else if (s == "二") {
      NJDNode_set_pron(node, "ニー");
      NJDNode_set_mora_size(node, 2);
    } else if (s == "五") {
      NJDNode_set_pron(node, "ゴー");
      NJDNode_set_mora_size(node, 2);
    }
    NJDNode_set_chain_rule(node, nullptr);
    // Digits are phrased in pairs: the second joins the first, which takes accent 3. A run of
    // three gets flags 0, 1, 0, and its last digit keeps its own accent.
    if (i % 2 == 0) {
      NJDNode_set_chain_flag(node, 0);
    } else {
      NJDNode_set_chain_flag(node, 1);
      NJDNode_set_acc(node->prev, 3);
    }
  }
}

constexpr int kLargeUnitCount = static_cast<int>(njd::kLargeUnits.size());

void read_with_units(NJD* njd, NJDNode* start, int count) {
  // Splits the run into groups of four from the right: r is the size of the leading group (1 to
  // 4), g the number of groups after it, and p the place within the current group, down to 0. For
  // 12345, r is 1, g is 1 and p starts at 0, so the large unit follows the "1" and 2345 forms the
  // last group.
  const int r = count % 4 == 0 ? 4 : count % 4;
  int g = (count - r) / 4;
  // A number too long for the large-unit table is left as it is, its digits keeping their own
  // readings. This must be decided before the first insertion.
  if (g > kLargeUnitCount) return;
  int p = r - 1;
  bool group_has_digit = false;
  NJDNode* node = start;
  for (int i = 0; i < count; ++i) {
    NJDNode* const next = node->next;  // the next digit of the run, before anything is inserted
    const int d = digit_of(node);
    if (p > 0) {
      if (d == 0) {
        silence(node);
      } else {
        // A 1 is not spoken before a small unit, but it is at the last place of a group: in 111
        // the first two are silenced and the third is kept.
        if (d == 1) silence(node);
        insert_after(njd, node, new_word(njd::kSmallUnits[p - 1]));
        group_has_digit = true;
      }
      --p;
    } else {
      if (d == 0) silence(node);
      // A large unit is added only if its group has a digit other than 0. In 200000 the leading
      // group "20" ends in 0 but still gets its unit, because group_has_digit remembers the 2; in
      // 100002345 the middle group 0000 gets none. The last group has g at 0 and takes no large
      // unit.
      if ((d != 0 || group_has_digit) && g > 0) insert_after(njd, node, new_word(njd::kLargeUnits[g - 1]));
      --g;
      p = 3;
      group_has_digit = false;
    }
    node = next;
  }
}

// The numeral words from `node` on: their count, and in *after the word that follows them.
int digit_group(NJDNode* node, NJDNode** after) {
  // Only reads the surfaces, so it also works before normalise_digit has run. *after becomes null
  // when the numerals reach the end of the list.
  int count = 0;
  for (; node != nullptr && digit_of(node) >= 0; node = node->next) ++count;
  *after = node;
  return count;
}

// Digits grouped in threes by commas ("12,345,678") become one run: a chain of digit groups joined by
// single commas is one number when its first group has one to three digits and every later group
// exactly three, and its commas are removed. Any other chain keeps all its commas and their pauses
// (a list "1,2,3", "1,50", "1234,567").
void join_digit_groups(NJD* njd) {
  NJDNode* node = njd->head;
  while (node != nullptr) {
    NJDNode* end = nullptr;  // the word after the chain
    const int first = digit_group(node, &end);
    if (first == 0) {
      node = node->next;
      continue;
    }
    bool grouped = first <= 3;
    bool has_comma = false;
    // A comma belongs to the chain only when a numeral follows it, so the comma that ends "1,234,"
    // is left in place.
    while (end != nullptr && NJDNode_get_string(end) == "，" && digit_of(end->next) >= 0) {
      has_comma = true;
      // end->next is passed by value before the call overwrites `end`, which then points past the
      // group just counted.
      if (digit_group(end->next, &end) != 3) grouped = false;
    }
    if (grouped && has_comma) {
      for (NJDNode* word = node; word != end;) {
        // Taken before the removal, after which `word` may no longer be used.
        NJDNode* const next = word->next;
        if (NJDNode_get_string(word) == "，") NJD_remove_node(njd, word);
        word = next;
      }
    }
    // `end` is null or a word that starts no further group of this chain, so the digits already
    // counted are not looked at again.
    node = end;
  }
}

// Phase 1; returns whether any word is a numeral.
bool read_runs(NJD* njd) {
  bool any_numeral = false;
  NJDNode* node = njd->head;
  while (node != nullptr) {
    // Tested by group and not by digit, so that numeral words without a table row still let the
    // later passes run.
    any_numeral = any_numeral || is_numeral_class(node);
    if (normalise_digit(node) < 0) {
      node = node->next;
      continue;
    }
    NJDNode* const start = node;
    int count = 1;
    while (node->next != nullptr) {
      any_numeral = any_numeral || is_numeral_class(node->next);
      // Looking ahead also rewrites the surface, so the whole run is in normal form before it is
      // scored and read.
      if (normalise_digit(node->next) < 0) break;
      node = node->next;
      ++count;
    }
    NJDNode* const end = node;
    // The walk resumes here, so the unit words inserted inside the run are not taken for digits of
    // a new one.
    NJDNode* const after = end->next;
    // A single digit keeps its own reading for the passes that follow.
    if (count >= 2) {
      if (run_score(start, end) < 0) {
        read_digit_by_digit(start, count);
      } else {
        read_with_units(njd, start, count);
      }
    }
    node = after;
  }
  return any_numeral;
}

// Only a point with numerals on both sides is read as a decimal point; as a separator between
// other words it is left alone.
void read_decimal_points(NJD* njd) {
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const before = node->prev;
    if (before == nullptr || node->next == nullptr) continue;
    if (NJDNode_get_string(node) == "*" || NJDNode_get_string(before) == "*") continue;
    if (!is_point(NJDNode_get_string(node)) || !is_numeral_class(before) || !is_numeral_class(node->next)) continue;
    // The load replaces the point's content but keeps its links; the flag comes afterwards so that
    // it holds whatever the loaded feature says, and joins the point to the number before it.
    NJDNode_load(node, njd::kDecimalPoint);
    NJDNode_set_chain_flag(node, 1);
    const std::string_view s = NJDNode_get_string(before);
    const char* pron = nullptr;
    // Only the word right before the point is lengthened. In "12．5" that is the 二, which becomes
    // ニー with two morae.
    if (s == "〇" || s == "０") {
      pron = "レー";
    } else if (s == "二") {
      pron = "ニー";
    } else if (s == "五") {
      pron = "ゴー";
    }
    if (pron != nullptr) {
      NJDNode_set_pron(before, pron);
      NJDNode_set_mora_size(before, 2);
    }
  }
}

void read_counters(NJD* njd) {
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const numeral = node->prev;
    if (numeral == nullptr || !is_numeral_class(numeral) || !is_counter(node)) continue;
    const std::string_view surface = NJDNode_get_string(node);
    if (surface != "*") {
      // The first list that names the counter decides, and the search ends there even if its rules
      // have no entry for this numeral. The numeral's reading and the counter's voicing are looked
      // up separately, so one, both or neither may change.
      for (const njd::CounterNumeralList& list : njd::kCounterNumeralLists) {
        if (contains(list.counters, surface)) {
          apply_numeral_rule(list.rules, numeral);
          break;
        }
      }
      for (const njd::CounterVoicingList& list : njd::kCounterVoicingLists) {
        if (contains(list.counters, surface)) {
          apply_voicing_rule(list.rules, numeral, node);
          break;
        }
      }
    }
    // The counter joins its numeral even when no list names it, and the numeral starts a phrase.
    // read_units may set the numeral's flag back to 1 when it is a unit word after a digit.
    NJDNode_set_chain_flag(numeral, 0);
    NJDNode_set_chain_flag(node, 1);
  }
}

void read_units(NJD* njd) {
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const numeral = node->prev;
    if (numeral == nullptr || !is_numeral_class(numeral)) continue;
    if (is_numeral_class(node)) {
      const std::string_view m = NJDNode_get_string(numeral);
      const std::string_view n = NJDNode_get_string(node);
      // A digit and the unit after it share a phrase, and a digit after a unit opens a new one.
      // With 二 and 三 as digit words and 十 as a unit word, 二十三 gets flags 0, 1, 0.
      if (contains(njd::kDigitWords, m) && contains(njd::kUnitWords, n)) {
        NJDNode_set_chain_flag(numeral, 0);
        NJDNode_set_chain_flag(node, 1);
      } else if (contains(njd::kUnitWords, m) && contains(njd::kDigitWords, n)) {
        NJDNode_set_chain_flag(node, 0);
      }
    }
    const std::string_view unit = NJDNode_get_string(node);
    if (unit == "*") continue;
    if (unit == "百") apply_numeral_rule(njd::kBeforeHyakuRules, numeral);
    if (unit == "千" || unit == "兆") apply_numeral_rule(njd::kBeforeSenChoRules, numeral);
    // Here the unit itself is voiced, after the rules above have adjusted the numeral in front of
    // it. Both are chosen by the numeral's surface, which those rules do not alter.
    if (unit == "百" || unit == "千") {
      apply_voicing_rule(TableView<njd::VoicingRule>{njd::kBeforeHyakuSenVoicing.data(),
                                                     njd::kBeforeHyakuSenVoicing.size()},
                         numeral, node);
    }
  }
}

// Null means the numeral has no day reading of its own, and the caller then leaves both words as
// they are.
const njd::DayReading* day_row(const std::array<njd::DayReading, 10>& rows, std::string_view numeral) {
  for (const njd::DayReading& row : rows) {
    if (row.numeral == numeral) return &row;
  }
  return nullptr;
}

void set_native_reading(NJDNode* numeral, const char* reading) {
  NJDNode_set_read(numeral, reading);
  NJDNode_set_pron(numeral, reading);
  NJDNode_set_acc(numeral, 0);
  // Two morae fit both readings passed in, ヒト and フタ; a reading of another length would need its
  // own count.
  NJDNode_set_mora_size(numeral, 2);
}

void read_whole_words(NJD* njd) {
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const counter = node->next;
    if (counter == nullptr) continue;
    // A copy, because NJDNode_load below replaces the node's string.
    const std::string n(NJDNode_get_string(node));
    // A numeral before the node means it is only the end of a longer number: in 十一人 the 一 must not
    // take the reading for one person.
    if (n == "*" || !is_numeral_class(node) || is_numeral_class(node->prev) || !is_counter(counter)) continue;
    const std::string_view q = NJDNode_get_string(counter);
    const std::string_view q_read = NJDNode_get_read(counter);
    for (const njd::NativeCounter& row : njd::kNativeCounters) {
      // The reading must match as well as the surface, so the same spelling with another reading
      // keeps its usual numeral.
      if (row.key == q && row.read == q_read) {
        if (n == "一") {
          set_native_reading(node, "ヒト");
        } else if (n == "二") {
          set_native_reading(node, "フタ");
        }
        break;
      }
    }
    if (q == "人") {
      if (n == "一" || n == "二") {
        NJDNode_load(node, n == "一" ? njd::kHitori : njd::kFutari);
        // The numeral now carries the reading of both words, so the counter is muted and left for
        // the last NJD_remove_silent_node call.
        NJDNode_set_pron(counter, nullptr);
      }
    } else if (q == "日") {
      const NJDNode* before = node->prev;
      // 一日 is read as the first of the month only after a word containing 月; elsewhere it goes to
      // the day table like the other numerals.
      if (n == "一" && before != nullptr && NJDNode_get_string(before).find("月") != std::string_view::npos) {
        NJDNode_load(node, njd::kTsuitachi);
        NJDNode_set_pron(counter, nullptr);
      } else if (const njd::DayReading* row = day_row(njd::kDayReadings, n)) {
        NJDNode_load(node, row->feature);
        NJDNode_set_pron(counter, nullptr);
      }
    } else if (q == "日間") {
      if (const njd::DayReading* row = day_row(njd::kDaysReadings, n)) {
        NJDNode_load(node, row->feature);
        NJDNode_set_pron(counter, nullptr);
      }
    }
  }
}

// Handles 十四日, 二十日 and 二十四日 with their 日間 forms, which read_whole_words passes over because a
// numeral stands before the last one. A numeral before the first word blocks the match, so 百二十日 is
// left alone.
void read_day_names(NJD* njd) {
  for (NJDNode* node = njd->head; node != nullptr; node = node->next) {
    NJDNode* const second = node->next;
    if (second == nullptr || second->next == nullptr || is_numeral_class(node->prev)) continue;
    NJDNode* const third = second->next;
    const std::string_view a = NJDNode_get_string(node);
    const std::string_view b = NJDNode_get_string(second);
    const std::string_view c = NJDNode_get_string(third);
    std::string_view whole;
    if (a == "十" && b == "四") {
      if (c == "日") whole = njd::kJuyokka;
      if (c == "日間") whole = njd::kJuyokkakan;
    } else if (a == "二" && b == "十") {
      if (c == "日") whole = njd::kHatsuka;
      if (c == "日間") whole = njd::kHatsukakan;
      NJDNode* const fourth = third->next;
      // 二十四日 becomes two spoken words: the first takes the reading of twenty, the second that of
      // the fourth day, and the other two are muted. All comparisons come before the loads, which
      // overwrite the strings a and b point into.
      if (c == "四" && fourth != nullptr) {
        const std::string_view d = NJDNode_get_string(fourth);
        std::string_view yokka;
        if (d == "日") yokka = njd::kYokkaAfterNiju;
        if (d == "日間") yokka = njd::kYokkakanAfterNiju;
        if (!yokka.empty()) {
          NJDNode_load(node, njd::kNijuBeforeYokka);
          NJDNode_load(second, yokka);
          NJDNode_set_pron(third, nullptr);
          NJDNode_set_pron(fourth, nullptr);
          continue;
        }
      }
    }
    if (!whole.empty()) {
      NJDNode_load(node, whole);
      NJDNode_set_pron(second, nullptr);
      NJDNode_set_pron(third, nullptr);
    }
  }
}

}  // namespace

// The order of the passes matters. Commas go first so that read_runs sees whole numbers, and the
// later passes look at direct neighbours, so they need the units in place and the silenced digits
// gone. read_units follows read_counters because it restores links that pass resets: before a
// counter, the 十 of 二十 is first set to 0 and then back to 1.
void njd_set_digit(NJD* njd) {
  if (njd == nullptr || njd->head == nullptr) return;
  join_digit_groups(njd);
  // Without a numeral the list is left before the removal of silent words, so those stay in it.
  if (!read_runs(njd)) return;
  // In 10．5 the silenced 0 would otherwise stand right before the point and be given the reading
  // レー.
  NJD_remove_silent_node(njd);
  read_decimal_points(njd);
  read_counters(njd);
  read_units(njd);
  read_whole_words(njd);
  read_day_names(njd);
  // Clears out the counters and numerals muted by the whole-word and day-name passes.
  NJD_remove_silent_node(njd);
}
