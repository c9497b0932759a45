#pragma once
// What the headset page asks of the sound system, addressed the way the
// headset's audio driver names things: a list of playback and capture
// devices, and named properties of a device ("VolumeScalarControl",
// "EQ_Slider3", …) that are read as text and written as a 32-bit number. On
// Linux a backend maps the names onto the headset's ALSA card (AlsaAudioBackend)
// or keeps them in memory (sim/SimulatedAudioBackend); a name the backend has
// no mapping for answers Unsupported, and the page's own paths handle that as
// any failed read or write.
//
// Every call answers an AudioResult and never throws. Implementations are
// safe to call from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace koru::audio {

enum class AudioResult {
  Ok,
  NoDevice,     // no card opened, or the headset is gone
  Unsupported,  // the device lacks the property
  OutOfRange,   // the value is outside the property's range; nothing was changed
  Failed,       // the sound system refused or did not answer
};

// A short English text for debug lines and error messages.
const char* DescribeAudioResult(AudioResult result);

enum class Flow { Playback = 0, Capture = 1 };

// Device types of the list; the page prefers a headset playback device, then
// the others in the order of kPlaybackTypes.
inline constexpr uint32_t kTypeHeadphones = 1;
inline constexpr uint32_t kTypeMicrophone = 2;
inline constexpr uint32_t kTypeSpeakers = 4;
inline constexpr uint32_t kTypeDigital = 7;
inline constexpr uint32_t kTypeHeadset = 12;

// One entry of a flow's device list, as the backend hands it out.
struct AudioDevice {
  uint32_t id = 0;
  uint32_t type = 0;
  uint32_t reserved = 0;
  uint32_t present = 0;  // 1: present
  bool operator==(const AudioDevice&) const = default;
};

// Which headset to open: its USB ids and, when known, the device node of its
// HID interface, whose USB device is also the sound card's.
struct HeadsetLocation {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string hidPath;
};

// A property's channel: -1 the whole device, 0 the monitoring path; none for
// the properties that take none.
using Channel = std::optional<int>;
inline constexpr int kWholeDevice = -1;
inline constexpr int kMonitoringPath = 0;

// Values are written as 32-bit integers, levels ("…ScalarControl") as a 32-bit float 0..1.
using PropertyValue = std::variant<int32_t, float>;

inline constexpr int kEqualiserBands = 10;
// Band gains in dB; every factory preset lies inside.
inline constexpr int kMinBandGain = -20;
inline constexpr int kMaxBandGain = 20;
// The voice changer's voices, 0..3 (the page shows them as 1..4).
inline constexpr int kVoiceCount = 4;

// The longest text answer a property gives; longer answers are cut there.
inline constexpr size_t kMaxAnswerLength = 1023;

// "GetSupportFeature" answers at least seven comma-separated decimal numbers;
// items 0, 4 and 6 are kept. Bits of item 0:
inline constexpr uint32_t kFeatureVoiceChanger = 0x20000;  // capture device
inline constexpr uint32_t kFeatureEqualiser = 0x1;         // playback device: the bands reach the sound
inline constexpr uint32_t kFeatureSurround = 0x2;          // playback device

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;

  // Finds the headset's card and builds the device lists. NoDevice when it is not plugged.
  virtual AudioResult Open(const HeadsetLocation& headset) = 0;
  // 0 before Open succeeded.
  virtual int DeviceCount(Flow flow) const = 0;
  virtual AudioResult DeviceAt(Flow flow, int index, AudioDevice& device) const = 0;

  // The property's value as text (a number, or for "GetSupportFeature" a list).
  virtual AudioResult Read(const AudioDevice& device, std::string_view property, Channel channel,
                           std::string& answer) = 0;
  virtual AudioResult Write(const AudioDevice& device, std::string_view property, Channel channel,
                            PropertyValue value) = 0;
};

}  // namespace koru::audio
