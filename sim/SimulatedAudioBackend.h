#pragma once
// The headset's sound card in memory, for tests and for the program's
// simulated devices: a store of the driver's properties with the values a
// fresh headset has, answering reads as text and keeping what is written.
// Switches make it fail the way a real card can (a property missing, a read
// or write refused, a strange answer, no capture device), and every call is
// logged so a test can check the order of the page's steps. One lock; any
// thread may call.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/IAudioBackend.h"

namespace koru::sim {

class SimulatedAudioBackend final : public audio::IAudioBackend {
 public:
  SimulatedAudioBackend(uint16_t vendorId, uint16_t productId);

  // ---- Switches (any time)
  // Unplugging fails every call with NoDevice until the headset is back and opened again.
  void SetPresent(bool present);
  // A headset without its microphone in the device list.
  void SetCaptureDevicePresent(bool present);
  // The "GetSupportFeature" answer of a flow, e.g. "0,0,0,0,0,0,0" for none.
  void SetFeatureAnswer(audio::Flow flow, std::string answer);
  // The property stops existing: reads and writes answer Unsupported.
  void RemoveProperty(audio::Flow flow, std::string_view property);
  // Reads or writes of the property answer Failed (until cleared with false).
  void FailReads(std::string_view property, bool fail = true);
  void FailWrites(std::string_view property, bool fail = true);
  // The text the next reads answer, whatever is stored.
  void SetAnswer(audio::Flow flow, std::string_view property, std::string answer);

  // ---- What happened
  // "read capture VolumeScalarControl -1", "write playback EQ_Slider3 - 7", …
  // (the channel, or "-" for none; written floats with "%g").
  std::vector<std::string> Calls() const;
  void ClearCalls();
  // The stored value as its text ("" for a property that does not exist).
  std::string Value(audio::Flow flow, std::string_view property) const;

  // ---- IAudioBackend
  audio::AudioResult Open(const audio::HeadsetLocation& headset) override;
  int DeviceCount(audio::Flow flow) const override;
  audio::AudioResult DeviceAt(audio::Flow flow, int index, audio::AudioDevice& device) const override;
  audio::AudioResult Read(const audio::AudioDevice& device, std::string_view property, audio::Channel channel,
                          std::string& answer) override;
  audio::AudioResult Write(const audio::AudioDevice& device, std::string_view property, audio::Channel channel,
                           audio::PropertyValue value) override;

 private:
  struct Property {
    std::string text;  // what a read answers
    double min = 0;
    double max = 0;
    bool writable = true;
  };
  using Store = std::map<std::string, Property, std::less<>>;

  // Expects the lock held. Null for a device not in the lists.
  Store* StoreOf(const audio::AudioDevice& device);
  const Store* StoreOf(audio::Flow flow) const;
  void Log(std::string line);

  const uint16_t vendorId_;
  const uint16_t productId_;

  mutable std::mutex mutex_;
  bool present_ = true;
  bool opened_ = false;
  bool capturePresent_ = true;
  Store playback_;
  Store capture_;
  std::set<std::string, std::less<>> failReads_;
  std::set<std::string, std::less<>> failWrites_;
  std::map<std::string, std::string, std::less<>> answers_;  // "flow:property"
  std::vector<std::string> calls_;
};

}  // namespace koru::sim
