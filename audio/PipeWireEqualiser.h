#pragma once
// The equaliser as a PipeWire filter chain: the filter-chain module, loaded
// into this program's own PipeWire context, makes a virtual sink whose output
// plays into the headset's sink; it becomes the default output while on. The
// module's nodes belong to this program's connection, so they go with it when
// the program ends or dies. Band changes set the running node's controls (no
// new node, no gap).
//
// Switching on writes the previous default output into a small file in the
// user's config folder; switching off restores it and removes the file. A
// program killed while the equaliser was on leaves the file, and the next
// Connect puts the previous default back if the equaliser is still the
// configured one (the user may have picked another output since).
//
// All PipeWire work runs on its thread loop; the public calls take the loop's
// lock, so they are safe from any thread. Stopping ends the loop's thread
// cooperatively after the connection is closed.
#include <memory>
#include <optional>
#include <string>

#include "audio/IEqualiser.h"

namespace koru::audio {

// Which sink the equaliser plays into: the sink of an ALSA card, or (for a
// sink without a card) the one with this node name.
struct EqualiserTarget {
  std::optional<int> alsaCard;
  std::string nodeName;
};

class PipeWireEqualiser final : public IEqualiser {
 public:
  // Null when PipeWire cannot be reached or lacks the filter-chain module.
  // `stateFile` keeps the previous default output while the equaliser is on.
  static std::unique_ptr<PipeWireEqualiser> Connect(const EqualiserTarget& target, const std::string& stateFile);
  // The state file in the user's config folder.
  static std::string DefaultStateFile();
  // The node name of the equaliser's sink for a target.
  static std::string SinkName(const EqualiserTarget& target);
  // Whether the filter-chain module is installed where PipeWire loads modules from.
  static bool HasFilterChainModule();
  ~PipeWireEqualiser() override;

  AudioResult Enable(const Bands& bands) override;
  AudioResult Disable() override;
  AudioResult SetBands(const Bands& bands) override;

  struct State;

 private:
  explicit PipeWireEqualiser(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace koru::audio
