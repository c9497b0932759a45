#pragma once
// A device page as the editor panels see it. The panels (editors/) sit above
// the pages and reach one only through this interface and its handle, so the
// pages never depend on a panel's class and a panel's logic can be tested
// against a page without the window. The kinds' pages implement it; a panel's
// handler ends as the lighting, key and profile work describes it
// (SetLightInfo, SaveProfile, LoadProfileToPage, WriteDeviceSettings).
#include <cstdint>
#include <string>
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {
class PageHandle;
}  // namespace koru

// The names a device uses for its effects, areas and macros, as the kinds
// load them for the lighting and key panels.
struct DeviceNameLists {
  std::vector<std::string> areaLightNames;
  std::vector<std::string> effectNames;
  std::vector<uint8_t> effectVisible;
  std::vector<std::string> customLightNames;
  std::vector<std::string> macroNames;
  std::vector<int> effectCodes;  // the device's own code of each effect
};

namespace koru {

class IPanelPage {
 public:
  // What kind of device (kKindKeyboard, …) and which of its variants.
  virtual int GetKind() const = 0;
  virtual int GetSubKind() const = 0;
  virtual int GetKeyCount() const = 0;
  virtual int GetLightCount() const = 0;
  virtual const DeviceNameLists& NameLists() const = 0;
  virtual int GetLightSetIndex() const = 0;

  virtual LightInfoData GetLightInfo() const = 0;
  // Also into the loaded profile document (nothing is written before SaveProfile).
  virtual void SetLightInfo(const LightInfoData& info) = 0;
  virtual AudioLightInfoData GetAudioLightInfo() = 0;
  virtual void SetAudioLightInfo(const AudioLightInfoData& info) = 0;
  virtual void SaveProfile() = 0;
  // Takes the profile's lighting into the animation, which restarts; 0 while no profile is loaded.
  virtual int LoadProfileToPage() = 0;
  virtual int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) = 0;
  // The device's settings from the page's values, into the onboard profile it uses.
  virtual int WriteCurrentSettings(int screenWidth, int screenHeight) = 0;
  // Synchronised lighting ends for a page whose lighting the user changes.
  virtual void SetSyncLighting(bool on) = 0;
  // The keyboard's custom colours (effect 19): the group shown and edited,
  // and whether a clicked key goes dark instead of taking the colour. Kinds
  // without custom colours ignore both.
  virtual void SelectCustomGroup(int) {}
  virtual void SetCustomPaintOff(bool) {}

  virtual void SelectKey(int key) = 0;
  virtual int GetSelectedKey() const = 0;

  // ---- Keys. Kinds without key assignments have none to give or take.
  // Whether the keyboard's Fn layer is the one shown and edited.
  virtual bool IsFnLayerShown() const { return false; }
  // The assignments of a key; false for a key the page does not have.
  virtual bool GetKeyItem(int /*key*/, KeyListItem& /*out*/) const { return false; }
  // Stores a key's assignments (the profile in memory), sends the key tables
  // and redraws the keys' marks; the device's result, 0 when nothing was sent.
  virtual int ApplyKeyItem(int /*key*/, const KeyListItem& /*item*/) { return 0; }
  // The macros the keys use onto the device: 0 sent or none needed, > 0 the
  // events too many, kNoMacroMemory or kMacrosNotSent (no device, a command
  // failed, or a macro could not be read).
  static constexpr int kNoMacroMemory = -1;
  static constexpr int kMacrosNotSent = -2;
  virtual int DownloadUsedMacros() { return 0; }
  // The key tables of onboard profile `bank`; the device's result.
  virtual int DownloadKeyAssignments(int /*bank*/) { return 0; }

  // ---- Macros (the device's macro library, in its data folder)
  // "" when the page has no data folder.
  virtual std::string MacroFolder() const { return {}; }
  // Whether the keys of the profile in use refer to macro m.
  virtual bool KeysUseMacro(int /*m*/) const { return false; }
  struct MacroDeletion {
    bool deleted = false;      // false: nothing at all changed
    bool keysChanged = false;  // the key list in use changed (the device still has the old one)
  };
  // Deletes macro m from the library, then corrects the references to it and
  // to the macros after it in every profile of the device.
  virtual MacroDeletion DeleteMacroEverywhere(int /*m*/) { return {}; }
  // The macro list changed (made, renamed, deleted, imported): the page's name
  // lists, its key panel and its keys' texts follow.
  virtual void MacrosChanged() {}

  virtual void SetFunctionPage(int mode) = 0;
  virtual int GetFunctionPage() const = 0;

  // A handle that expires when the page is destroyed: what a panel keeps
  // across a modal call instead of this pointer.
  virtual PageHandle Handle() const = 0;

 protected:
  ~IPanelPage() = default;
};

}  // namespace koru
