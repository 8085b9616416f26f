// Fixed tables of the number-reading pass.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace njd {

template <typename T>
struct TableView {
  const T* rows;
  std::size_t size;
  const T* begin() const { return rows; }
  const T* end() const { return rows + size; }
};

// Surface of a numeral word, its digit value and the surface it is normalised to.
struct NumeralRow {
  std::string_view key;
  int digit;
  std::string_view normal;
};

// Applied to a numeral word whose surface is `numeral`: new pron, acc and mora size (read stays).
struct NumeralRule {
  std::string_view numeral;
  std::string_view pron;
  int acc;
  int mora_size;
};

enum VoicingKind { kVoiced = 1, kSemiVoiced = 2 };

// Applied to a numeral and the following word: the first kana of the word's pron changes by `kind`.
struct VoicingRule {
  std::string_view numeral;
  int kind;
};

struct KanaPair {
  std::string_view from;
  std::string_view to;
};

struct CounterNumeralList {
  TableView<std::string_view> counters;
  TableView<NumeralRule> rules;
};

struct CounterVoicingList {
  TableView<std::string_view> counters;
  TableView<VoicingRule> rules;
};

// A counter for which 一 and 二 take the native readings ヒト and フタ: its surface and reading.
struct NativeCounter {
  std::string_view key;
  std::string_view read;
};

// The feature string loaded into a numeral word followed by a day counter.
struct DayReading {
  std::string_view numeral;
  std::string_view feature;
};

extern const std::array<NumeralRow, 38> kNumeralTable;
// Feature strings of 十, 百, 千 (small unit 1 to 3 at index 0 to 2).
extern const std::array<std::string_view, 3> kSmallUnits;
// Feature strings of 万 .. 無量大数 (large unit 1 to 17 at index 0 to 16).
extern const std::array<std::string_view, 17> kLargeUnits;
extern const std::array<std::string_view, 12> kDigitWords;
extern const std::array<std::string_view, 20> kUnitWords;
extern const std::array<KanaPair, 20> kVoicedKana;
extern const std::array<KanaPair, 5> kSemiVoicedKana;

// Counters and their numeral rules (A1 .. A10) and voicing rules (B1 .. B4), tried in order.
extern const std::array<CounterNumeralList, 10> kCounterNumeralLists;
extern const std::array<CounterVoicingList, 4> kCounterVoicingLists;

// A numeral before 百; before 千 or 兆; the voicing before 百 or 千.
extern const std::array<NumeralRule, 2> kBeforeHyakuRules;
extern const std::array<NumeralRule, 3> kBeforeSenChoRules;
extern const std::array<VoicingRule, 4> kBeforeHyakuSenVoicing;

extern const std::array<NativeCounter, 61> kNativeCounters;

// Whole-word readings.
extern const std::string_view kHitori;
extern const std::string_view kFutari;
extern const std::string_view kTsuitachi;
extern const std::array<DayReading, 10> kDayReadings;   // 一日 .. 十日
extern const std::array<DayReading, 10> kDaysReadings;  // 一日間 .. 十日間
extern const std::string_view kJuyokka;                 // 十四日
extern const std::string_view kJuyokkakan;              // 十四日間
extern const std::string_view kHatsuka;                 // 二十日
extern const std::string_view kHatsukakan;              // 二十日間
extern const std::string_view kNijuBeforeYokka;         // 二十 of 二十四日
extern const std::string_view kYokkaAfterNiju;          // 四日 of 二十四日 (chain_flag 0)
extern const std::string_view kYokkakanAfterNiju;       // 四日間 of 二十四日間 (chain_flag 0)
extern const std::string_view kDecimalPoint;

}  // namespace njd
