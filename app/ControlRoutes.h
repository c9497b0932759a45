#pragma once
// Where the main window sends its controls' notifications: one table of rows
// (notification type, control name or numbered prefix, the page kinds the row
// acts on, the handler), looked up by `RouteNotification`. The control names
// are the contract with the skin; a control named otherwise is not handled.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "editors/CEditorPanel.h"
#include "editors/MacroEditModel.h"
#include "platform/DesktopPointerSettings.h"
#include "platform/input/InputCapture.h"

class CControlUI;
class CMacroControlUI;
class IDevicePage;
struct ScreenSize;
struct TNotifyUI;

namespace routes {

// Page kinds a row acts on, one bit per kind. kWindowOnly: the window's own
// control, no page is looked for.
enum PageSet : unsigned {
  kWindowOnly = 0,
  kKeyboard = 1u << 0,
  kMouse = 1u << 1,
  kMousePad = 1u << 2,
  kHeadset = 1u << 3,
  kKeyboardMouse = kKeyboard | kMouse,
  kAnyPage = kKeyboard | kMouse | kMousePad | kHeadset,
};

// The bit of a page kind (1, 2, 3, 7); 0 for any other number.
unsigned PageBit(int kind);

// Menu items reach the table under this type, by item name.
inline constexpr std::string_view kMenuCommand = "menucommand";

// Whose handler a row calls. Rows of a panel that is not written yet name it
// and have no handler; `UnbuiltRoutes` lists them.
enum class Panel {
  Window,          // the main window itself
  DeviceStrip,     // device tabs and their arrows
  DevicePicture,   // key and light buttons of the device picture
  FunctionTabs,    // the page's function tabs
  Lighting,        // lighting panel
  AudioLighting,   // audio-driven lighting
  Profiles,        // profile panel, import and export
  KeyEditor,       // key assignment panel
  MacroEditor,     // macro editor and recorder
  Shooting,        // recoil pattern panel
  KeyboardSystem,  // keyboard system settings (repeat, locks, Fn)
  MouseSystem,     // mouse DPI, polling rate, pointer settings
  Headset,         // equaliser, microphone, magic voice
  ColourPicker,
  SkinFrame,
  AudioStyleWindow,
  SystemSettings,  // the desktop's own keyboard and mouse settings
};
std::string_view PanelName(Panel panel);

// What a row's handler may ask of the window. The main window implements it.
class IRouteTarget {
 public:
  virtual ~IRouteTarget() = default;

  // The device page that holds the control: nothing when it lies outside
  // every page, null when its page has no visible tab.
  virtual std::optional<IDevicePage*> PageOwning(const CControlUI* control) = 0;
  // The page of the visible, selected tab; null when there is none.
  virtual IDevicePage* SelectedPage() = 0;
  // Asks the user with a language text; true goes on.
  virtual bool Confirm(std::string_view textId) = 0;
  // A row whose panel is not written yet was hit.
  virtual void NotYetBuilt(Panel panel, std::string_view type, std::string_view name) = 0;

  virtual void StartSequence() = 0;
  virtual void RescaleIfPending() = 0;
  virtual void HideToTray() = 0;
  virtual void ToggleLightingControl() = 0;
  virtual void JoinSynchronisedLighting(IDevicePage& page) = 0;
  virtual void OpenSettings() = 0;
  virtual void CloseDataFolderWarning() = 0;
  virtual void TabSelected() = 0;
  virtual void SelectPreviousTab() = 0;
  virtual void SelectNextTab() = 0;
  // Minimise, maximise, restore: the base window knows its buttons by identity.
  virtual void CaptionButton(TNotifyUI& msg) = 0;
  virtual void SetKeyCapture(bool on) = 0;
  // The screen the devices' pointer settings are written for.
  virtual ScreenSize Screen() const = 0;
  // Where the panels' message boxes open.
  virtual koru::DialogOwner Dialogs() const { return {}; }
  // The macro recorder: input capture for the panel's macro (ending any
  // other capture first), and its end.
  virtual void StartMacroRecording(CMacroControlUI& /*panel*/, koru::input::CaptureMode /*mode*/,
                                   koru::macro::TimeMode /*time*/) {}
  virtual void StopMacroRecording() {}
  // The rows' context menu, and the panel its commands act on (null once its page went).
  virtual void OpenMacroMenu(CMacroControlUI& /*panel*/) {}
  virtual CMacroControlUI* MenuMacroPanel() { return nullptr; }
  // The audio companion's colour styles, in their window.
  virtual void OpenAudioStyles() {}
  // The profile combo of `page` changed: the page switches after a pause in
  // the user's choosing (the last choice of several counts, on that page).
  virtual void ArmProfileSwitch(IDevicePage& /*page*/) {}
  // The page's selected profile back to its factory values, with the colour
  // picker's and the audio styles' files (confirmed already).
  virtual void ResetProfile(IDevicePage& /*page*/) {}
  // "default_btn": the page's keys and values back to the factory's (confirmed already).
  virtual void RestoreDefaults(IDevicePage& /*page*/) {}
  // The background chooser, dropped down below `anchor`.
  virtual void OpenSkinFrame(CControlUI* /*anchor*/) {}
  // The colour picker over the window on `initial` (ARGB): the colour picked, or nothing.
  virtual std::optional<std::uint32_t> PickColour(std::uint32_t /*initial*/) { return std::nullopt; }
  // The desktop's own keyboard (0) or mouse (1) settings.
  virtual void OpenDesktopSettings(int /*which*/) {}
  // The user changed a mouse profile's pointer values: the desktop takes them if the user chose so.
  virtual void PointerValuesChanged(const koru::PointerValues& /*values*/) {}
  virtual void ExitProgram() = 0;
  virtual void ShowAbout() = 0;
};

struct RouteCall {
  TNotifyUI* msg = nullptr;  // null for menu commands
  CControlUI* sender = nullptr;
  IDevicePage* page = nullptr;  // null for kWindowOnly rows
  int index = 0;                // the number of a prefix row
};
using RouteHandler = void (*)(IRouteTarget& target, const RouteCall& call);

struct ControlRoute {
  std::string_view type;
  // An exact name, the prefix of a numbered name (up to and with its last
  // underscore), or empty for every name of the type.
  std::string_view name;
  bool prefix = false;
  int first = 0;  // prefix rows: the numbers that exist
  int last = 0;
  unsigned pages = kWindowOnly;
  Panel panel = Panel::Window;
  std::string_view confirm;  // a language text asked before the handler; empty: none
  RouteHandler handler = nullptr;
  bool skipBase = false;  // the base window does not see the notification either

  constexpr ControlRoute Asking(std::string_view textId) const {
    ControlRoute row = *this;
    row.confirm = textId;
    return row;
  }
  constexpr ControlRoute NotForBase() const {
    ControlRoute row = *this;
    row.skipBase = true;
    return row;
  }
};

std::span<const ControlRoute> RouteTable();

struct RouteMatch {
  const ControlRoute* row = nullptr;
  int index = 0;
};
// The row for a notification type and control name (ignoring case); a prefix
// row takes the name split at its last underscore, with a number of digits
// only inside the row's range.
std::optional<RouteMatch> FindRoute(std::string_view type, std::string_view name);

enum class RouteResult {
  Unrouted,    // no row: the base window's turn
  Handled,     // a row took it (or it did not apply to the page it came from)
  HandledOnly  // taken, and the base window must not see it
};
// Finds the row, the page it acts on (the page that holds the sender; the
// selected page only for controls outside every page), checks the page's kind,
// asks the row's confirmation, and calls the handler.
RouteResult RouteNotification(IRouteTarget& target, std::string_view type, std::string_view name, CControlUI* sender,
                              TNotifyUI* msg);

// Rows still waiting for their panel.
std::vector<const ControlRoute*> UnbuiltRoutes();

}  // namespace routes
