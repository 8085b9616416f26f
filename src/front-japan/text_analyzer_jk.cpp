#include "front-japan/text_analyzer_jk.h"

#include <exception>
#include <functional>
#include <mutex>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/korea/korean_parse.h"
#include "front/interface/analyser_count.h"
#include "front/interface/fragments.h"

namespace tts {

namespace {

// Facades of each language whose container is loaded; the last one of a language releases its images.
// Loads and releases run under the lock, so a closing voice never drops a set another one just loaded.
std::mutex users_mutex;
int japanese_users = 0;
int korean_users = 0;

int* users_of(char lang) {
  if (lang == 'j') return &japanese_users;
  if (lang == 'k') return &korean_users;
  return nullptr;
}

bool load_as_user(char lang, const std::function<bool()>& load) {
  int* const users = users_of(lang);
  if (!users) return false;
  std::lock_guard<std::mutex> lock(users_mutex);
  if (!load()) return false;
  ++*users;
  return true;
}

void release_user(char lang) noexcept {
  int* const users = users_of(lang);
  if (!users) return;
  std::lock_guard<std::mutex> lock(users_mutex);
  if (--*users > 0) return;
  *users = 0;
  if (lang == 'j') {
    freedict_jp();
  } else {
    freedict_kr();
  }
}

}  // namespace

text_analyzer_jk::text_analyzer_jk(const char* path, char lang, const char* eng) : lang_(lang) {
  if (users_of(lang)) {
    loaded_ = load_as_user(lang, [&] { return lang == 'j' ? loaddict_jp(path) : loaddict_kr(path); });
    ok_ = loaded_;
  }
  finish_construction(eng);
}

text_analyzer_jk::text_analyzer_jk(const char* buf, long len, char lang, const char* eng) : lang_(lang) {
  if (users_of(lang)) {
    loaded_ = load_as_user(lang, [&] { return lang == 'j' ? loadmem_jp(buf, len) : loadmem_kr(buf, len); });
    ok_ = loaded_;
  }
  finish_construction(eng);
}

void text_analyzer_jk::finish_construction(const char* eng) {
  try {
    front::count_analyser(eng);
  } catch (...) {
    if (loaded_) release_user(lang_);
    throw;
  }
}

text_analyzer_jk::~text_analyzer_jk() {
  if (loaded_) release_user(lang_);
  front::uncount_analyser();
}

namespace {

// Japanese and Korean voices take plain text: a whole SSML document is spoken as its text content, so
// that its markup is never read aloud; any other text is taken as it is.
std::string plain_text(const std::string& text) {
  if (text.find('<') == std::string::npos || !front::is_ssml_document(text)) return text;
  std::string content;
  front::delete_xml_new(text, content);
  return content;
}

}  // namespace

void text_analyzer_jk::ta(std::string& text, std::vector<std::string>& labels, char lang) {
  if (lang == 'j') {
    try {
      _Open_JTalk record;
      Open_JTalk_initialize(&record);
      Open_JTalk_load(&record);  // when the analyser cannot be built the parse yields the default label
      std::vector<std::string> result = Open_JTalk_Parse(&record, plain_text(text).c_str());
      Open_JTalk_clear(&record);
      labels = std::move(result);
    } catch (const std::exception&) {
      labels.assign(1, kJapaneseDefaultLabel);
    }
  } else if (lang == 'k') {
    try {
      korean_parse(plain_text(text).c_str(), labels);
    } catch (const std::exception&) {
      // The labels appended so far stay.
    }
  }
}

void text_analyzer_jk::ta_fastspeech_j(std::string& text, std::vector<FastSpeechFeat>& out) {
  try {
    std::vector<std::string> local;
    ta(text, local, 'j');
    gen_japan_fastspeech_feat(local, out);
  } catch (const std::exception&) {
  }
}

void text_analyzer_jk::ta_fastspeech_k(std::string& text, std::vector<FastSpeechFeat>& out) {
  try {
    std::vector<std::string> local;
    ta(text, local, 'k');
    gen_korea_fastspeech_feat(local, out);
  } catch (const std::exception&) {
  }
}

}  // namespace tts
