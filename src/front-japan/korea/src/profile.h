// What differs between the Korean and the Japanese analyser: one engine, two profiles.
//
// A profile names the current image set the analyser reads (unless the caller gives one), its built-in
// dictionary configuration and the resource name that applies it, its program and version names and
// the message of an open without images. The left-space penalty list belongs to the Korean built-in
// configuration; the Japanese one has none.
#pragma once

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {

struct Profile {
  Language language;                      // whose current image set is taken by default
  const char* program_name;               // program name of a configuration opened from defaults
  const char* version;                    // the analyser's version text
  const BuiltinResources& (*resources)(); // the built-in dictionary configuration
  const char* rc_name;                    // resource name loaded first
  const char* no_images;                  // message of an open without an image set
};

// Korean: "Krmecabrc" (dicdir "dic") and "dic/dicrc" (the dictionary pairs and the penalty list).
const Profile& korean_profile();
// Japanese: the fifteen built-in keys, each set only where absent (so "cost-factor" keeps the option
// default "700"); no penalty list.
const Profile& japanese_profile();

// The Japanese built-in configuration (every resource name selects it).
const BuiltinResources& japanese_resources();

// Fills a configuration for `profile`: the option table's defaults, a command line or one argument
// string, then the built-in dictionary configuration. False with the reason in param->what().
bool open_configuration(const Profile& profile, Param* param);
bool open_configuration(const Profile& profile, int argc, char** argv, Param* param);
bool open_configuration(const Profile& profile, const char* arg, Param* param);

}  // namespace KrMeCab
