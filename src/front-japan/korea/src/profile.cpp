/*
 * Builds the two analyser profiles and uses them to fill a configuration. Each
 * open_configuration() form first opens the Param from defaults, a command line or a string, then
 * hands it to load_dictionary_resource() with the profile's resources and resource name. Options
 * go first because built-in pairs fill only absent keys, so a value given as an option wins.
 */
#include "front-japan/korea/src/profile.h"

#include "front-japan/korea/src/krmecab_types.h"

namespace KrMeCab {

const BuiltinResources& japanese_resources() {
  // The empty name part matches both resource names that get loaded, so the first load sets the
  // pairs and the second finds them present.
  static const BuiltinResources resources = {
      {"",
       {
           {"cost-factor", "800"},
           {"bos-feature", "BOS/EOS,*,*,*,*,*,*,*,*"},
           {"eval-size", "8"},
           {"unk-eval-size", "4"},
           {"node-format-yomi", "%pS%f[7]"},
           {"unk-format-yomi", "%M"},
           {"eos-format-yomi", "\n"},
           {"node-format-simple", "%m\t%F-[0,1,2,3]\n"},
           {"eos-format-simple", "EOS\n"},
           {"node-format-chasen", "%m\t%f[7]\t%f[6]\t%F-[0,1,2,3]\t%f[4]\t%f[5]\n"},
           {"unk-format-chasen", "%m\t%m\t%m\t%F-[0,1,2,3]\t\t\n"},
           {"eos-format-chasen", "EOS\n"},
           {"node-format-chasen2", "%M\t%f[7]\t%f[6]\t%F-[0,1,2,3]\t%f[4]\t%f[5]\n"},
           {"unk-format-chasen2", "%M\t%m\t%m\t%F-[0,1,2,3]\t\t\n"},
           {"eos-format-chasen2", "EOS\n"},
       }},
  };
  return resources;
}

const Profile& korean_profile() {
  // Built once, on first use, and kept until exit, which lets ModelImpl hold a bare pointer to it.
  // The resource function is stored unevaluated, so its table is built when a configuration is
  // first opened.
  static const Profile profile = {Language::Korean,        "Krmecab-kr", VERSION,
                                  &korean_resources,       "Krmecabrc",
                                  "no Korean dictionary images are installed"};
  return profile;
}

const Profile& japanese_profile() {
  static const Profile profile = {Language::Japanese,      "mecab",   "0.996",
                                  &japanese_resources,     "mecabrc",
                                  "no Japanese dictionary images are installed"};
  return profile;
}

bool open_configuration(const Profile& profile, Param* param) {
  param->open(long_options, profile.program_name);
  return load_dictionary_resource(param, profile.resources(), profile.rc_name);
}

bool open_configuration(const Profile& profile, int argc, char** argv, Param* param) {
  // A positive count without an array is treated as no command line, which keeps Param::open()
  // from reading words through a null pointer.
  if (argc > 0 && !argv) argc = 0;
  if (!param->open(argc, argv, long_options)) return false;
  return load_dictionary_resource(param, profile.resources(), profile.rc_name);
}

bool open_configuration(const Profile& profile, const char* arg, Param* param) {
  if (!param->open(arg ? arg : "", long_options)) return false;
  return load_dictionary_resource(param, profile.resources(), profile.rc_name);
}

}  // namespace KrMeCab
