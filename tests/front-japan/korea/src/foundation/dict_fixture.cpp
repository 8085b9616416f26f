/*
 * Turns a dictionary source held in strings into a loaded image set. The source's fields are
 * written as files under src in a new temporary directory, the external compiler is run on them
 * through the shell to fill out, and the loader reads the result back before the directory is
 * removed. Failures travel up as false or null, with the reason in the caller's error string when
 * one is given.
 */
#include "dict_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "front-japan/korea/src/image_files.h"

namespace krmecab_test {

DictionarySource DictionarySource::tiny() {
  DictionarySource s;
  // Both 학 and 학교 are keys, so a prefix search over 학교에 has two answers, of 3 and 6 bytes.
  s.rows = {
      "학교,1,2,100,NNG,*,T",
      "학,1,1,500,NNG,*,F",
      "교,1,1,600,NNG,*,F",
      "에,2,1,50,JKB,*,F",
      "가다,2,3,200,VV,*,F",
      "가,2,3,300,VV,*,F",
  };
  // Category ids follow the order of these lines from 0, so HANGUL is 2 and ALPHA is 3; tests rely
  // on both positions.
  s.char_def =
      "DEFAULT 0 1 0\n"
      "SPACE 0 1 0\n"
      "HANGUL 0 1 2\n"
      "ALPHA 1 1 0\n"
      "NUMERIC 1 1 0\n"
      "0x0020 SPACE\n"
      "0x0009 SPACE\n"
      "0xAC00..0xD7A3 HANGUL\n"
      "0x0041..0x005A ALPHA\n"
      "0x0061..0x007A ALPHA\n"
      "0x0030..0x0039 NUMERIC\n";
  // Each category of char_def needs a row here, because validation refuses a set that has a
  // category without a template.
  s.unk_def =
      "DEFAULT,1,1,3000,SY,*,*\n"
      "SPACE,1,1,3000,SP,*,*\n"
      "HANGUL,2,2,5000,UNKNOWN,*,*\n"
      "ALPHA,2,3,2000,SL,*,*\n"
      "NUMERIC,2,1,2000,SN,*,*\n";
  s.matrix_def =
      "4 3\n"
      "0 0 0\n"
      "1 1 10\n"
      "2 2 -20\n"
      "3 2 7\n";
  // The last line catches what the others miss: the UNKNOWN template gets id 0.
  s.pos_id_def =
      "NNG,*,* 120\n"
      "JKB,*,* 183\n"
      "VV,*,* 200\n"
      "* 0\n";
  s.dicrc =
      "cost-factor = 800\n"
      "bos-feature = BOS/EOS,*,*,*,*,*,*,*\n"
      "config-charset = UTF-8\n";
  return s;
}

DictionarySource DictionarySource::with_rows(std::vector<std::string> rows) {
  DictionarySource s = tiny();
  s.rows = std::move(rows);
  return s;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/krmecab_dict_XXXXXX";
  // mkdtemp fills in the X characters in place. On failure path_ stays empty, which
  // compile_dictionary and the destructor both test for.
  if (mkdtemp(&pattern[0])) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  const std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

bool compiler_available() { return access(kDictCompiler, X_OK) == 0; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool compile_dictionary(const DictionarySource& source, const TempDir& dir, std::string* error) {
  // With an empty path, file("src") would name /src at the root of the file system.
  if (dir.path().empty()) {
    if (error) *error = "no temporary directory";
    return false;
  }
  const std::string src = dir.file("src");
  const std::string out = dir.file("out");
  mkdir(src.c_str(), 0755);
  mkdir(out.c_str(), 0755);
  std::string lexicon;
  for (const std::string& row : source.rows) lexicon += row + "\n";
  bool ok = write_file(src + "/lex.csv", lexicon) && write_file(src + "/char.def", source.char_def) &&
            write_file(src + "/unk.def", source.unk_def) && write_file(src + "/matrix.def", source.matrix_def) &&
            write_file(src + "/pos-id.def", source.pos_id_def) && write_file(src + "/dicrc", source.dicrc);
  if (!source.left_id_def.empty()) ok = ok && write_file(src + "/left-id.def", source.left_id_def);
  if (!source.right_id_def.empty()) ok = ok && write_file(src + "/right-id.def", source.right_id_def);
  if (!source.rewrite_def.empty()) ok = ok && write_file(src + "/rewrite.def", source.rewrite_def);
  if (!ok) {
    if (error) *error = "cannot write the dictionary source into " + src;
    return false;
  }
  const std::string log = dir.file("compile.log");
  // The redirection to the log has to come before 2>&1, or stderr would miss the log that the
  // error text is read from.
  const std::string command = std::string(kDictCompiler) + " -d '" + src + "' -o '" + out +
                              "' -f UTF-8 -t UTF-8 > '" + log + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    if (error) *error = "the dictionary compiler failed: " + read_file(log);
    return false;
  }
  return true;
}

std::shared_ptr<const KrMeCab::ImageSet> build_image_set(const DictionarySource& source, std::string* error) {
  TempDir dir;
  if (!compile_dictionary(source, dir, error)) return nullptr;
  // dir is destroyed only after this call has returned, so the loader still finds its files.
  return KrMeCab::load_image_directory(dir.file("out"), error);
}

std::shared_ptr<const KrMeCab::ImageSet> build_image_set(std::string* error) {
  return build_image_set(DictionarySource::tiny(), error);
}

}  // namespace krmecab_test
