// ttsengine-morph: the analyser command (see morph_command.h).
#include <iostream>

#include "morph_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tts::morph::run_morph(argc, argv, std::cin, std::cout, std::cerr);
}
