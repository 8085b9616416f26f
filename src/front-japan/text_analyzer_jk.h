// The text front end of Japanese and Korean voices.
//
// A facade loads its voice's dictionary container into the language's process-wide image set and is
// counted among the live text analysers (the English front end runs while there is one). Voices of one
// language share one image set: the latest load serves all of them, and it is released when the last
// facade of that language that loaded one goes. Loads and releases are serialised; an analysis takes
// the current set at its start and keeps it to its end, so neither races a synthesis.
#pragma once

#include <string>
#include <vector>

#include "front/prosody/fastspeech_feat.h"

namespace tts {

class text_analyzer_jk {
 public:
  // From a container file, or from `len` bytes at `buf` (only read during the call; the images are
  // copies). `lang` 'j' loads a Japanese container, 'k' a Korean one, any other code none. `eng` is
  // handed to the English front end's start (null: its built-in voice). A container that fails to load
  // leaves ok() false and the previous images in place. Throws only when the English front end's start
  // throws (then nothing is counted and the images loaded are given back).
  text_analyzer_jk(const char* path, char lang, const char* eng);
  text_analyzer_jk(const char* buf, long len, char lang, const char* eng);
  ~text_analyzer_jk();
  text_analyzer_jk(const text_analyzer_jk&) = delete;
  text_analyzer_jk& operator=(const text_analyzer_jk&) = delete;

  // False when the facade's container could not be loaded.
  bool ok() const { return ok_; }

  // 'j': `labels` becomes the Japanese labels of `text` (at least the default label). 'k': the Korean
  // labels are appended. Any other code leaves `labels` as it is. `text` is not changed; nothing throws.
  static void ta(std::string& text, std::vector<std::string>& labels, char lang);

  // The FastSpeech input records of the labels that ta gives `text` in Japanese or Korean, appended to
  // `out`.
  static void ta_fastspeech_j(std::string& text, std::vector<FastSpeechFeat>& out);
  static void ta_fastspeech_k(std::string& text, std::vector<FastSpeechFeat>& out);

 private:
  void finish_construction(const char* eng);

  char lang_;
  bool loaded_ = false;  // this facade's container is one of the language's users
  bool ok_ = true;
};

}  // namespace tts
