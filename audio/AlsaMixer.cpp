// The real mixer: the headset's card found through udev, its simple elements through alsa-lib.
#include <alsa/asoundlib.h>
#include <libudev.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "audio/IMixer.h"
#include "platform/DebugOutput.h"

namespace koru::audio {

namespace {

// One deleter for the three udev object kinds, chosen by overload, so each UdevPtr drops its
// reference when it leaves scope.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
template <class T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// A missing device or attribute reads as empty, so callers never see a null string.
std::string Attribute(udev_device* device, const char* name) {
  const char* value = device != nullptr ? udev_device_get_sysattr_value(device, name) : nullptr;
  return value != nullptr ? value : "";
}

bool HasIds(udev_device* usb, const HeadsetLocation& headset) {
  // The sysfs ids are hex text, so base 16 turns "0a1b" into 0x0a1b; an empty or unparsable
  // attribute gives 0.
  const auto id = [&](const char* name) { return std::strtoul(Attribute(usb, name).c_str(), nullptr, 16); };
  return id("idVendor") == headset.vendorId && id("idProduct") == headset.productId;
}

}  // namespace

// Finds the headset's ALSA card number. When the HID path leads to a USB device, cards match by
// that device's syspath, which tells two identical headsets apart; otherwise by vendor and product
// id, taking the first card that matches.
std::optional<int> FindHeadsetCard(const HeadsetLocation& headset) {
  UdevPtr<udev> context(udev_new());
  if (!context) return std::nullopt;
  // The USB device of the HID interface: the card is its sibling under it.
  std::string usbSyspath;
  if (!headset.hidPath.empty()) {
    // The last path component, e.g. /dev/hidraw3 gives hidraw3; a path without a slash is used
    // whole, since npos + 1 is 0.
    const std::string sysname = headset.hidPath.substr(headset.hidPath.find_last_of('/') + 1);
    UdevPtr<udev_device> hid(udev_device_new_from_subsystem_sysname(context.get(), "hidraw", sysname.c_str()));
    // The parent belongs to the child; no reference of our own.
    udev_device* usb = hid ? udev_device_get_parent_with_subsystem_devtype(hid.get(), "usb", "usb_device") : nullptr;
    if (usb != nullptr) usbSyspath = udev_device_get_syspath(usb);
  }
  UdevPtr<udev_enumerate> cards(udev_enumerate_new(context.get()));
  if (!cards) return std::nullopt;
  udev_enumerate_add_match_subsystem(cards.get(), "sound");
  // Only cardN entries, not the other device nodes a card has in the sound subsystem.
  udev_enumerate_add_match_sysname(cards.get(), "card[0-9]*");
  udev_enumerate_scan_devices(cards.get());
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(cards.get())) {
    UdevPtr<udev_device> card(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    // As with the HID parent, this parent belongs to card and is not unreffed here.
    udev_device* usb = card ? udev_device_get_parent_with_subsystem_devtype(card.get(), "usb", "usb_device") : nullptr;
    if (usb == nullptr) continue;
    const bool same = usbSyspath.empty() ? HasIds(usb, headset) : usbSyspath == udev_device_get_syspath(usb);
    if (!same) continue;
    const std::string number = Attribute(card.get(), "number");
    char* end = nullptr;
    const long index = std::strtol(number.c_str(), &end, 10);
    // The number attribute must be whole decimal text; the 0..63 bound is checked before the
    // narrowing cast.
    if (!number.empty() && *end == '\0' && index >= 0 && index < 64) return static_cast<int>(index);
  }
  return std::nullopt;
}

namespace {

class AlsaMixer final : public IMixer {
 public:
  // Only active elements are kept, and their order fixes the indices every other call takes;
  // Elements reports them in that same order.
  explicit AlsaMixer(snd_mixer_t* mixer) : mixer_(mixer) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e != nullptr; e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_is_active(e)) continue;
      elements_.push_back(e);
    }
  }
  // Owns the handle: closing it also ends every element pointer held in elements_.
  ~AlsaMixer() override { snd_mixer_close(mixer_); }

  std::vector<MixerElement> Elements() override {
    std::vector<MixerElement> list;
    for (snd_mixer_elem_t* e : elements_) {
      MixerElement element;
      element.name = snd_mixer_selem_get_name(e);
      element.volume[int(MixerSide::Playback)] = snd_mixer_selem_has_playback_volume(e) != 0;
      element.volume[int(MixerSide::Capture)] = snd_mixer_selem_has_capture_volume(e) != 0;
      element.switches[int(MixerSide::Playback)] = snd_mixer_selem_has_playback_switch(e) != 0;
      element.switches[int(MixerSide::Capture)] = snd_mixer_selem_has_capture_switch(e) != 0;
      list.push_back(std::move(element));
    }
    return list;
  }
  bool VolumeRange(int i, MixerSide side, long& min, long& max) override {
    snd_mixer_elem_t* e = At(i);
    if (e == nullptr) return false;
    // ALSA returns 0 on success; any error becomes false.
    return (side == MixerSide::Playback ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                                        : snd_mixer_selem_get_capture_volume_range(e, &min, &max)) == 0;
  }
  bool DecibelRange(int i, MixerSide side, long& min, long& max) override {
    snd_mixer_elem_t* e = At(i);
    if (e == nullptr) return false;
    return (side == MixerSide::Playback ? snd_mixer_selem_get_playback_dB_range(e, &min, &max)
                                        : snd_mixer_selem_get_capture_dB_range(e, &min, &max)) == 0;
  }
  bool Volume(int i, MixerSide side, long& value) override {
    snd_mixer_elem_t* e = Fresh(i);
    if (e == nullptr) return false;
    // Reads look at the front-left channel alone, while SetVolume and SetSwitch write every
    // channel of the side.
    return (side == MixerSide::Playback ? snd_mixer_selem_get_playback_volume(e, kChannel, &value)
                                        : snd_mixer_selem_get_capture_volume(e, kChannel, &value)) == 0;
  }
  bool SetVolume(int i, MixerSide side, long value) override {
    snd_mixer_elem_t* e = At(i);
    if (e == nullptr) return false;
    return (side == MixerSide::Playback ? snd_mixer_selem_set_playback_volume_all(e, value)
                                        : snd_mixer_selem_set_capture_volume_all(e, value)) == 0;
  }
  bool Decibels(int i, MixerSide side, long& value) override {
    snd_mixer_elem_t* e = Fresh(i);
    if (e == nullptr) return false;
    return (side == MixerSide::Playback ? snd_mixer_selem_get_playback_dB(e, kChannel, &value)
                                        : snd_mixer_selem_get_capture_dB(e, kChannel, &value)) == 0;
  }
  bool Switch(int i, MixerSide side, bool& on) override {
    snd_mixer_elem_t* e = Fresh(i);
    int value = 0;
    if (e == nullptr || (side == MixerSide::Playback ? snd_mixer_selem_get_playback_switch(e, kChannel, &value)
                                                     : snd_mixer_selem_get_capture_switch(e, kChannel, &value)) != 0)
      return false;
    on = value != 0;
    return true;
  }
  bool SetSwitch(int i, MixerSide side, bool on) override {
    snd_mixer_elem_t* e = At(i);
    if (e == nullptr) return false;
    return (side == MixerSide::Playback ? snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0)
                                        : snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0)) == 0;
  }

 private:
  static constexpr snd_mixer_selem_channel_id_t kChannel = SND_MIXER_SCHN_FRONT_LEFT;
  // An out-of-range index gives null, which every caller turns into false.
  snd_mixer_elem_t* At(int i) const {
    return i >= 0 && i < static_cast<int>(elements_.size()) ? elements_[static_cast<size_t>(i)] : nullptr;
  }
  // Reads see what other programs (a desktop mixer) changed meanwhile.
  snd_mixer_elem_t* Fresh(int i) {
    // Handles pending mixer events so the element values are current before reading; writes and
    // range queries skip this.
    snd_mixer_handle_events(mixer_);
    return At(i);
  }

  snd_mixer_t* mixer_;
  std::vector<snd_mixer_elem_t*> elements_;
};

}  // namespace

std::unique_ptr<IMixer> OpenHeadsetMixer(const HeadsetLocation& headset) {
  const std::optional<int> card = FindHeadsetCard(headset);
  if (!card) return nullptr;
  // The card's hw:N control device.
  const std::string name = "hw:" + std::to_string(*card);
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) != 0) return nullptr;
  // Any failing step closes the handle, so no half-opened mixer is returned.
  if (snd_mixer_attach(mixer, name.c_str()) != 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) != 0 ||
      snd_mixer_load(mixer) != 0) {
    DebugOutput("headset mixer not opened: " + name);
    snd_mixer_close(mixer);
    return nullptr;
  }
  // From here the AlsaMixer owns the handle and closes it when destroyed.
  return std::make_unique<AlsaMixer>(mixer);
}

}  // namespace koru::audio
