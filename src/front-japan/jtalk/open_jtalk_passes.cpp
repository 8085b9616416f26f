// The word list's passes and the label writer, in the pipeline's order.
#include "front-japan/jtalk/accent/njd_set_accent_phrase.h"
#include "front-japan/jtalk/accent/njd_set_accent_type.h"
#include "front-japan/jtalk/accent/njd_set_long_vowel.h"
#include "front-japan/jtalk/accent/njd_set_unvoiced_vowel.h"
#include "front-japan/jtalk/jpcommon/jpcommon.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"
#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"
#include "front-japan/jtalk/open_jtalk.h"

void Open_JTalk_run_passes(NJD* njd, const std::vector<std::string>& morphemes) {
  mecab2njd(njd, morphemes);
  njd_set_pronunciation(njd);
  njd_set_digit(njd);
  njd_set_accent_phrase(njd);
  njd_set_accent_type(njd);
  njd_set_unvoiced_vowel(njd);
  njd_set_long_vowel(njd);
}

// The word list stays in the record after the passes (the caller refreshes it), so that it can be
// printed; the label builder lives for this call only.
std::vector<std::string> Open_JTalk_labels_of(_Open_JTalk* record, const std::vector<std::string>& morphemes) {
  std::vector<std::string> labels;
  if (!record) return labels;
  NJD* njd = &record->njd;
  Open_JTalk_run_passes(njd, morphemes);

  JPCommon jpcommon;
  JPCommon_initialize(&jpcommon);
  njd2jpcommon(&jpcommon, njd);
  JPCommon_make_label(&jpcommon);
  // The builder is dropped right after, so its labels are moved out rather than copied.
  if (JPCommon_get_label_size(&jpcommon) > 0) labels = std::move(jpcommon.label->feature);
  JPCommon_refresh(&jpcommon);
  return labels;
}
