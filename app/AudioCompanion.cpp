/*
 * Starts and stops the companion child process as audio effects come and go. SetAudioEffectInUse
 * switches between Start and Stop according to whether the child runs. Start checks that the
 * executable can be run before launching it. Stop first sends the stop commands through the tell
 * callback, then waits, and only then ends the child by force.
 */
#include "app/AudioCompanion.h"

#include <unistd.h>

#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

void Trace(const std::string& line) {
  if (koru::DebugOutputEnabled()) koru::DebugOutput("audio companion: " + line);
}

}  // namespace

CAudioCompanion::CAudioCompanion(AudioCompanionOptions options) : options_(std::move(options)) {}

CAudioCompanion::~CAudioCompanion() {
  // Only a running child is stopped, so destroying a companion that never started sends no stop
  // commands.
  if (child_.IsRunning()) Stop();
}

std::string CAudioCompanion::ProgramPath() const {
  if (!options_.program.empty()) return options_.program;
  return koru::ExecutableFolder() + "/" + kProgramName;
}

void CAudioCompanion::SetAudioEffectInUse(bool anyPageOnAudioEffect) {
  if (anyPageOnAudioEffect) {
    if (!child_.IsRunning()) Start();
  } else if (child_.IsRunning()) {
    Stop();
  }
}

void CAudioCompanion::Start() {
  const std::string program = ProgramPath();
  // A missing or non-executable file is only traced; the effects then run without sound and no
  // error reaches the caller.
  if (::access(program.c_str(), X_OK) != 0) {
    Trace("not found at " + program + "; the audio effects get no sound");
    return;
  }
  std::vector<std::string> arguments;
  if (options_.simulate) arguments.push_back("--simulate");
  if (!child_.Start(program, arguments)) {
    Trace("cannot start " + program);
    return;
  }
  Trace("started " + program + (options_.simulate ? " --simulate" : "") + ", process " + std::to_string(child_.Id()));
}

void CAudioCompanion::Stop() {
  // The commands go out even when no child of ours runs, so a companion started some other way is
  // told too.
  if (options_.tell) {
    for (std::uint64_t command : kStopCommands) options_.tell(command);
  }
  if (!child_.IsRunning()) return;
  // If the child does not end in time, End gets the same patience again before it kills.
  if (child_.WaitFor(options_.patience)) {
    Trace("ended");
    return;
  }
  // It did not take the stop commands (not on the bus yet, or hung).
  Trace("did not end when told; " + child_.End(options_.patience));
}
