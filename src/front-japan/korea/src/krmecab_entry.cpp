/*
 * Runs one analysis from options to text: configuration, model, check of N, tagger, parse, in that
 * order, with a failure at any step ending the run. The public functions are layers over this: the
 * argument form catches exceptions and protects the caller's string, the string form passes no
 * options, and the C form cuts the text to its fixed buffer.
 */
#include "front-japan/korea/src/krmecab_entry.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "front-japan/korea/src/param.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"

namespace {

void print_line(const char* text) {
  std::fputs(text ? text : "", stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// argc 0: the option table's defaults.
int analyse(int argc, char** argv, const char* input, std::string& output,
            std::shared_ptr<const KrMeCab::ImageSet> images) {
  using namespace KrMeCab;
  if (!images) images = current_images(Language::Korean);

  Param param;
  const bool configured = argc > 0 ? open_configuration(korean_profile(), argc, argv, &param)
                                   : open_configuration(korean_profile(), &param);
  // Returns 0 with `output` still empty. The callers test for that emptiness and leave their own
  // output alone.
  if (!configured) {
    print_line(param.what());
    return 0;
  }

  ModelImpl model(korean_profile(), std::move(images));
  if (!model.open(param)) {
    print_line(getLastError());
    return 1;
  }

  const int N = param.get<int>("nbest");
  // The unsigned cast checks both bounds at once: N = 0 becomes the largest unsigned value and is
  // refused, while N = 512 becomes 511 and passes.
  if (static_cast<unsigned int>(N - 1) >= NBEST_MAX) {
    print_line("invalid N value");
    return 1;
  }

  std::unique_ptr<Tagger> tagger(model.createTagger());
  if (!tagger) return 1;
  const char* result =
      N == 1 ? tagger->parse(input) : tagger->parseNBest(static_cast<std::size_t>(N), input);
  if (!result) return 1;
  // Copied here because the tagger and the model are destroyed when this function returns.
  output.assign(result);
  return 0;
}

}  // namespace

int Krmecab_do_kr_args(int argc, char** argv, const char* input, std::string& output,
                       std::shared_ptr<const KrMeCab::ImageSet> images) {
  if (!input || (argc > 0 && !argv)) return 1;
  try {
    // The analysis fills a local string that is swapped in only on success, so neither a failure
    // nor an exception can leave `output` half changed.
    std::string result;
    const int status = analyse(argc, argv, input, result, std::move(images));
    if (status == 0 && !result.empty()) output.swap(result);
    return status;
  } catch (...) {
    return 1;
  }
}

int Krmecab_do_kr_string(const char* input, std::string& output,
                         std::shared_ptr<const KrMeCab::ImageSet> images) {
  return Krmecab_do_kr_args(0, nullptr, input, output, std::move(images));
}

std::string Krmecab_fit_output(const std::string& result, std::size_t capacity) {
  // Strictly less, because the NUL needs a byte of the capacity too.
  if (result.size() < capacity) return result;
  static constexpr char kEos[] = "EOS\n";
  const std::size_t eos = sizeof kEos - 1;
  if (capacity < eos + 1) return std::string();
  // The longest prefix of whole lines that leaves room for "EOS\n" and the NUL.
  const std::size_t room = capacity - eos - 1;
  std::size_t cut = 0;
  // With capacity 12 and "abc\ndef\nEOS\n" (12 bytes), room is 7. The first line ends at 4 and
  // fits, the second ends at 8 and does not, so the result is "abc\nEOS\n". If not even the first
  // line fits, only "EOS\n" remains.
  for (std::size_t pos = result.find('\n'); pos != std::string::npos && pos + 1 <= room;
       pos = result.find('\n', pos + 1))
    cut = pos + 1;
  return result.substr(0, cut) + kEos;
}

extern "C" int Krmecab_do_kr(char* input, char* output) {
  if (!input || !output) return 1;
  try {
    std::string result;
    const int status = Krmecab_do_kr_string(input, result);
    if (status != 0 || result.empty()) return status;
    const std::string text = Krmecab_fit_output(result, kKrmecabOutputSize);
    // The extra byte is the NUL; the cut above keeps text and NUL together within the buffer size.
    std::memcpy(output, text.c_str(), text.size() + 1);
    return 0;
  } catch (...) {
    return 1;
  }
}
