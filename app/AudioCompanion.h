#pragma once
// The audio companion program (koru7315-audiorecord), which turns the sound
// the desktop plays into the audio effects' levels: running while any page
// shows an audio effect, asked to end when none does and at exit.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ChildProcess.h"

struct AudioCompanionOptions {
  // The executable; empty: "koru7315-audiorecord" beside the program (the
  // build puts it beside the program in the build tree too).
  std::string program;
  // Start it with its generated signal (the program's simulated devices).
  bool simulate = false;
  // Sends the companion the registered companion message with this wParam.
  std::function<void(std::uint64_t command)> tell;
  // How long it may take to end after the stop commands before it is
  // terminated (and as long again before it is killed).
  std::chrono::milliseconds patience{3000};
};

class CAudioCompanion {
 public:
  // The stop commands, in the order they are sent (docs/ipc.md).
  static constexpr std::uint64_t kStopCommands[] = {2, 4, 5};
  static constexpr const char* kProgramName = "koru7315-audiorecord";

  explicit CAudioCompanion(AudioCompanionOptions options);
  // Ends a companion it started.
  ~CAudioCompanion();
  CAudioCompanion(const CAudioCompanion&) = delete;
  CAudioCompanion& operator=(const CAudioCompanion&) = delete;

  // Starts the companion when an audio effect is shown and it does not run
  // (again, when it ended by itself), ends it when none is.
  void SetAudioEffectInUse(bool anyPageOnAudioEffect);
  // Sends the stop commands to whatever companion listens, then waits for the
  // one it started to end by itself.
  void Stop();
  bool IsRunning() { return child_.IsRunning(); }
  std::string ProgramPath() const;

 private:
  void Start();

  AudioCompanionOptions options_;
  koru::ChildProcess child_;
};
