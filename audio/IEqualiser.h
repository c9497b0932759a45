#pragma once
// The equaliser the sound system applies to the headset's output, apart from
// the card: PipeWireEqualiser on PipeWire desktops, a fake in tests. Safe to
// call from any thread.
#include "audio/EqualiserPresets.h"
#include "audio/IAudioBackend.h"

namespace koru::audio {

class IEqualiser {
 public:
  virtual ~IEqualiser() = default;
  // The curve takes effect: Ok, NoDevice without the headset's output, Failed
  // when the sound system refused.
  virtual AudioResult Enable(const Bands& bands) = 0;
  // Back to the plain output; Ok when it is off afterwards.
  virtual AudioResult Disable() = 0;
  // The running curve changes in place; remembered for Enable while off.
  virtual AudioResult SetBands(const Bands& bands) = 0;
};

}  // namespace koru::audio
