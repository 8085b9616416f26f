// The word list's passes and the label writer, in the pipeline's order.
#include "front-japan/jtalk/open_jtalk.h"

// Joined by the label writer: mecab2njd(&record->njd, morphemes); njd_set_pronunciation,
// njd_set_digit, njd_set_accent_phrase, njd_set_accent_type, njd_set_unvoiced_vowel,
// njd_set_long_vowel on &record->njd; njd2jpcommon and JPCommon_make_label; the labels read with
// JPCommon_get_label_size / JPCommon_get_label_feature; then JPCommon_refresh. Until then no text has
// labels of its own and every parse yields the default label.
std::vector<std::string> Open_JTalk_labels_of(_Open_JTalk* record, const std::vector<std::string>& morphemes) {
  (void)record;
  (void)morphemes;
  return {};
}
