// The analyser command's body: options, dictionary directory, one model and tagger, sentence loop.
#include "morph_command.h"

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "front-japan/korea/src/image_files.h"
#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/param.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"

namespace tts::morph {
namespace {

constexpr int kMaxNBest = 512;

// The analyser's option table followed by the command's own rows.
std::vector<KrMeCab::Option> command_options() {
  std::vector<KrMeCab::Option> rows;
  for (const KrMeCab::Option* o = KrMeCab::long_options; o->name; ++o) rows.push_back(*o);
  rows.push_back({"language", 'L', "ko", "LANG", "built-in configuration: ko (Korean) or ja (Japanese)"});
  rows.push_back({"left-space-penalty-factor", 'K', nullptr, "LIST",
                  "set the left-space penalty list (posid,cost,...; empty for none)"});
  rows.push_back({nullptr, 0, nullptr, nullptr, nullptr});
  return rows;
}

// Where the sentences come from: the named files in order, else the given stream.
class InputLines {
 public:
  InputLines(const std::vector<std::string>& files, std::istream& fallback)
      : files_(files), fallback_(fallback) {}

  // The next line (without its line feed); false at the end of all input. A file that cannot be
  // opened is reported in *error and ends the input.
  bool next(std::string* line, std::string* error) {
    for (;;) {
      std::istream* s = current(error);
      if (!s) return false;
      if (std::getline(*s, *line)) return true;
      if (files_.empty()) return false;
      file_.reset();
      ++index_;
    }
  }

 private:
  std::istream* current(std::string* error) {
    if (files_.empty()) return &fallback_;
    if (file_) return file_.get();
    if (index_ >= files_.size()) return nullptr;
    file_ = std::make_unique<std::ifstream>(files_[index_], std::ios::binary);
    if (!*file_) {
      *error = "no such file or directory: " + files_[index_];
      file_.reset();
      index_ = files_.size();
      return nullptr;
    }
    return file_.get();
  }

  const std::vector<std::string>& files_;
  std::istream& fallback_;
  std::unique_ptr<std::ifstream> file_;
  std::size_t index_ = 0;
};

void write_dictionary_info(const Krmecab_dictionary_info_t* d, const std::string& dir, std::ostream& out) {
  for (; d; d = d->next) {
    out << "filename:\t" << (d->filename && *d->filename ? d->filename : dir.c_str()) << '\n'
        << "version:\t" << d->version << '\n'
        << "charset:\t" << (d->charset ? d->charset : "") << '\n'
        << "type:\t" << d->type << '\n'
        << "size:\t" << d->size << '\n'
        << "left size:\t" << d->lsize << '\n'
        << "right size:\t" << d->rsize << '\n'
        << '\n';
  }
}

}  // namespace

int run_morph(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::vector<KrMeCab::Option> options = command_options();
  KrMeCab::Param param;
  if (!param.open(argc, argv, options.data())) {
    err << param.what() << '\n';
    return 1;
  }
  if (param.get<bool>("help")) {
    out << param.help();
    return 0;
  }
  if (param.get<bool>("version")) {
    out << param.version();
    return 0;
  }

  const std::string language = param.get<std::string>("language");
  if (language != "ko" && language != "ja") {
    err << "unknown language: " << language << " (ko or ja)\n";
    return 1;
  }
  const KrMeCab::Profile& profile =
      language == "ja" ? KrMeCab::japanese_profile() : KrMeCab::korean_profile();

  // The images come from the directory; the configuration keeps the built-in directory name, so that
  // the built-in dictionary configuration applies as it does inside the library.
  std::string dir = param.get<std::string>("dicdir");
  if (dir.empty()) dir = language == "ja" ? TTS_DEFAULT_JAPANESE_DIC : TTS_DEFAULT_KOREAN_DIC;
  std::string error;
  const std::shared_ptr<const KrMeCab::ImageSet> images = KrMeCab::load_image_directory(dir, &error);
  if (!images) {
    err << dir << ": " << error << '\n';
    return 1;
  }
  param.set<std::string>("dicdir", "dic");
  if (!KrMeCab::load_dictionary_resource(&param, profile.resources(), profile.rc_name)) {
    err << "cannot apply the built-in dictionary configuration " << param.what() << '\n';
    return 1;
  }

  if (param.get<bool>("dump-config")) {
    param.dump_config(out);
    return 0;
  }

  const int nbest = param.get<int>("nbest");
  if (nbest < 1 || nbest > kMaxNBest) {
    err << "invalid N value\n";
    return 1;
  }

  KrMeCab::ModelImpl model(profile, images);
  if (!model.open(param)) {
    err << KrMeCab::getLastError() << '\n';
    return 1;
  }
  if (param.get<bool>("dictionary-info")) {
    write_dictionary_info(model.dictionary_info(), dir, out);
    return 0;
  }
  const std::unique_ptr<KrMeCab::Tagger> tagger(model.createTagger());
  const std::unique_ptr<KrMeCab::Lattice> lattice(model.createLattice());
  if (!tagger || !lattice) {
    err << KrMeCab::getLastError() << '\n';
    return 1;
  }

  std::ofstream file;
  std::ostream* sink = &out;
  const std::string output = param.get<std::string>("output");
  if (!output.empty()) {
    file.open(output, std::ios::binary);
    if (!file) {
      err << "no such file or directory: " << output << '\n';
      return 1;
    }
    sink = &file;
  }

  const bool partial = param.get<bool>("partial");
  InputLines input(param.rest_args(), in);
  int status = 0;
  std::string line;
  std::string sentence;
  for (;;) {
    bool more = false;
    if (partial) {
      // The lines up to "EOS" make one sentence: plain text and "surface TAB feature" constraints.
      sentence.clear();
      while ((more = input.next(&line, &error))) {
        if (line == "EOS") break;
        sentence += line;
        sentence += '\n';
      }
      if (!more && sentence.empty()) break;
      more = true;
    } else {
      more = input.next(&sentence, &error);
    }
    if (!more) break;
    lattice->set_request_type(model.request_type());
    lattice->set_theta(static_cast<float>(model.theta()));
    // A sentence ends at a NUL byte, as the results are NUL-terminated texts.
    lattice->set_sentence(sentence.c_str());
    const char* result = nullptr;
    if (tagger->parse(lattice.get()))
      result = nbest >= 2 ? lattice->enumNBestAsString(static_cast<std::size_t>(nbest))
                          : lattice->toString();
    if (!result) {
      err << lattice->what() << '\n';
      status = 1;
    } else {
      *sink << result;
    }
    lattice->clear();
  }
  sink->flush();
  if (!error.empty()) {
    err << error << '\n';
    return 1;
  }
  return status;
}

}  // namespace tts::morph
