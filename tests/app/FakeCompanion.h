#pragma once
// A stand-in for the audio companion: a shell script that notes its arguments
// in "started" and what ended it in "log". Options() gives a `tell` that makes
// the file "stop" on the quit command, which the script takes as told.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AudioCompanion.h"
#include "tests/support/TempFolder.h"

namespace koru::test {

enum class Behaviour { EndsWhenTold, EndsOnlyWhenTerminated, IgnoresEverything };

// A stand-in companion: notes its arguments in "started" and what ended it in
// "log". The test's `tell` makes the file "stop" on the quit command.
class FakeCompanion {
 public:
  explicit FakeCompanion(Behaviour behaviour) {
    std::ofstream script(path_);
    script << "#!/bin/sh\n"
           << "dir='" << temp_.Path().string() << "'\n"
           << "echo \"started $*\" >> \"$dir/started\"\n";
    if (behaviour == Behaviour::IgnoresEverything) script << "trap '' TERM\n";
    else script << "trap 'echo terminated >> \"$dir/log\"; exit 3' TERM\n";
    script << "while true; do\n";
    if (behaviour == Behaviour::EndsWhenTold)
      script << "  if [ -e \"$dir/stop\" ]; then echo ended >> \"$dir/log\"; exit 0; fi\n";
    script << "  sleep 0.02\ndone\n";
    script.close();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }

  AudioCompanionOptions Options(bool simulate = false) {
    AudioCompanionOptions options;
    options.program = path_;
    options.simulate = simulate;
    options.patience = std::chrono::milliseconds(300);
    options.tell = [this](std::uint64_t command) { Tell(command); };
    return options;
  }
  void Tell(std::uint64_t command) {
    told.push_back(command);
    if (command == 5) std::ofstream(temp_ / "stop") << "";
  }
  // Before the next start: the stop request is used up.
  void Rearm() { std::filesystem::remove(temp_ / "stop"); }
  std::string Read(const std::string& name) const {
    std::ifstream file(temp_ / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The script has run far enough to note its start.
  bool WaitForStart(std::size_t starts) const {
    for (int i = 0; i < 500; ++i) {
      std::string text = Read("started");
      if (std::size_t(std::count(text.begin(), text.end(), '\n')) >= starts) return true;
      usleep(10000);
    }
    return false;
  }

  std::vector<std::uint64_t> told;

 private:
  TempFolder temp_;
  std::string path_ = temp_ / "companion";
};

}  // namespace koru::test
