// Arbitrary content of a Korean dictionary container (five part lengths, then the parts, the last the
// break predictor's weights): compressed as the container, opened as a front model and a short
// sentence with numbers and an English word analysed, without a crash or a read outside the images.
#include "dictionary_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return e2efuzz::dictionaryContentInput(data, size, 'k', "나는 Apple 주스를 좋아해요. 사과 3개는 12,345원입니다.");
}
