// Arbitrary content of a Japanese dictionary container (four part lengths, then the parts): compressed
// as the container, opened as a front model and a short sentence with a number and an English word
// analysed, without a crash or a read outside the images.
#include "dictionary_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return e2efuzz::dictionaryContentInput(data, size, 'j', "今日は2024年3月5日です。Googleで調べた。");
}
