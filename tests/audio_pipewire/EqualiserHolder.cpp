// Switches the equaliser on in front of the sink named by argv[1] (state file
// argv[2]), says "on" and waits for its standard input to close.
#include <cstdio>
#include <iostream>
#include <string>

#include "audio/PipeWireEqualiser.h"

int main(int argc, char** argv) {
  using namespace koru::audio;
  if (argc != 3) return 2;
  auto equaliser = PipeWireEqualiser::Connect({.alsaCard = std::nullopt, .nodeName = argv[1]}, argv[2]);
  if (!equaliser || equaliser->Enable(*FactoryPreset(1)) != AudioResult::Ok) return 1;
  std::cout << "on" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
