#pragma once
// A sound card's mixer as the ALSA backend uses it: simple elements, each with
// a playback and a capture side that may have a volume and a switch. The
// backend picks its elements by these capabilities, not by name, since USB
// headsets name them as they like ("Headset", "PCM", "Mic", …). AlsaMixer is
// the real one; tests use a fake. Not thread-safe: the backend locks.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/IAudioBackend.h"

namespace koru::audio {

enum class MixerSide { Playback = 0, Capture = 1 };

struct MixerElement {
  std::string name;
  bool volume[2] = {false, false};  // by MixerSide
  bool switches[2] = {false, false};
};

class IMixer {
 public:
  virtual ~IMixer() = default;
  // The card's simple elements; the indexes below refer to this list.
  virtual std::vector<MixerElement> Elements() = 0;
  // Each false when the card refuses or the element lacks it.
  virtual bool VolumeRange(int element, MixerSide side, long& min, long& max) = 0;
  // In hundredths of a dB.
  virtual bool DecibelRange(int element, MixerSide side, long& min, long& max) = 0;
  virtual bool Volume(int element, MixerSide side, long& value) = 0;
  virtual bool SetVolume(int element, MixerSide side, long value) = 0;
  virtual bool Decibels(int element, MixerSide side, long& value) = 0;
  // On: the sound passes (not muted).
  virtual bool Switch(int element, MixerSide side, bool& on) = 0;
  virtual bool SetSwitch(int element, MixerSide side, bool on) = 0;
};

// The mixer of the headset's own sound card: the card on the USB device of
// its HID interface (or, without a HID path, the USB device with its ids),
// found through udev. Null when there is none or ALSA cannot open it.
std::unique_ptr<IMixer> OpenHeadsetMixer(const HeadsetLocation& headset);

// The number of the ALSA card on the headset's USB device; none without one.
std::optional<int> FindHeadsetCard(const HeadsetLocation& headset);

}  // namespace koru::audio
