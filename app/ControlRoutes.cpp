/*
 * Maps each toolkit notification, by its type and the name of the control that sent it, to the
 * code that acts on it. Each row of kRoutes names a control exactly or by a prefix with a range of
 * numbers, limits it to page kinds, labels its panel and may carry a question. RouteNotification
 * finds the row, the device page that owns the sender, and asks the question; then it runs the
 * handler with a RouteCall. Most handlers climb from the sender to the editor panel around it and
 * call one member of that panel.
 */
#include "app/ControlRoutes.h"

#include <algorithm>
#include <array>

#include "app/IDevicePage.h"
#include "app/SyncLighting.h"
#include "catalogue/DeviceCatalogue.h"
#include "devices/KeyboardSystemSettings.h"
#include "devices/PictureBinding.h"
#include "devices/PointerSettings.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/CMagicControlUI.h"
#include "editors/CShootControlUI.h"
#include "editors/CVoice6533ControlUI.h"
#include "editors/PanelControls.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/core/UIEvents.h"

namespace routes {
namespace {

// String views, so that FindRoute can compare a row's type with a plain ==.
constexpr std::string_view kClick = DUI_MSGTYPE_CLICK;
constexpr std::string_view kSelect = DUI_MSGTYPE_SELECTCHANGED;
constexpr std::string_view kValue = DUI_MSGTYPE_VALUECHANGED;
constexpr std::string_view kMoveValue = DUI_MSGTYPE_MOVEVALUECHANGED;
constexpr std::string_view kKillFocus = DUI_MSGTYPE_KILLFOCUS;
constexpr std::string_view kSetFocus = DUI_MSGTYPE_SETFOCUS;
constexpr std::string_view kItemSelect = DUI_MSGTYPE_ITEMSELECT;
constexpr std::string_view kColour = DUI_MSGTYPE_COLORCHANGED;
constexpr std::string_view kMenu = DUI_MSGTYPE_MENU;
// The end of a band selection on a device picture. Only the two picture rows use it, and neither
// has a handler, so both go to NotYetBuilt.
constexpr std::string_view kSelectEnd = "click_select_end";

// The most "key_" buttons any device picture has.
constexpr int kMaxPictureKeys =
    std::max_element(DevicePageTable.begin(), DevicePageTable.end(), [](const DevicePage& a, const DevicePage& b) {
      // Evaluated at compile time over DevicePageTable. For example, pictures with 104 and 7 keys
      // give 104, so the key_ row accepts key_0 to key_103.
      return a.keyCount < b.keyCount;
    })->keyCount;
// DPI stages of a mouse.
constexpr int kLastStage = 4;
// Choices whose count the skin decides; a number without its control finds
// nothing in the panel.
constexpr int kLastSkinChoice = 99;

// A row for one name, compared without regard to case. A row built with an empty name would match
// every name of its type, because Matches treats an empty name that way.
constexpr ControlRoute Exact(std::string_view type, std::string_view name, unsigned pages, Panel panel,
                             RouteHandler handler = nullptr) {
  return {type, name, false, 0, 0, pages, panel, {}, handler, false};
}
// The row matches names whose number lies from first to last, both ends included; RouteCall::index
// then carries that number.
constexpr ControlRoute Prefix(std::string_view type, std::string_view prefix, int first, int last, unsigned pages,
                              Panel panel, RouteHandler handler = nullptr) {
  return {type, prefix, true, first, last, pages, panel, {}, handler, false};
}
// Matches every control name for the type. It is window-only, so no page is looked up and PageBit
// is never consulted for it.
constexpr ControlRoute EveryName(std::string_view type, RouteHandler handler) {
  return {type, {}, false, 0, 0, kWindowOnly, Panel::Window, {}, handler, false};
}

// Swallows the notification: the row still counts as routed, so RouteNotification does not answer
// Unrouted.
void Nothing(IRouteTarget&, const RouteCall&) {}
void HideToTray(IRouteTarget& t, const RouteCall&) { t.HideToTray(); }
void Caption(IRouteTarget& t, const RouteCall& c) {
  // Skips when the call has no message, since CaptionButton needs one.
  if (c.msg != nullptr) t.CaptionButton(*c.msg);
}
void OpenSettings(IRouteTarget& t, const RouteCall&) { t.OpenSettings(); }

// Handlers read the state of the control that reported, never toggle: the
// group member an option unselects reports too.
bool IsSelected(CControlUI* control) {
  // GetInterface gives null for a control that is not an option, so such a sender reads as
  // unselected. Flag handlers then send 0.
  auto* option = control != nullptr ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
  return option != nullptr && option->IsSelected();
}
std::optional<int> SliderValue(CControlUI* control) {
  auto* slider = control != nullptr ? static_cast<CSliderUI*>(control->GetInterface(DUI_CTR_SLIDER)) : nullptr;
  // Only a slider has a value; for any other sender the slider handlers do nothing.
  if (slider == nullptr) return std::nullopt;
  return slider->GetValue();
}

// The lighting panel that holds the control.
CLightControlUI* LightPanelOf(CControlUI* control) {
  // Null when the control is not inside a lighting panel; every lighting and audio handler then
  // returns without acting.
  return koru::panel::PanelOf<CLightControlUI>(control, CLightControlUI::kInterface);
}
// Copies the target's screen size into the panel's own Screen type, which the lighting members
// take.
CLightControlUI::Screen PanelScreen(const IRouteTarget& t) {
  const ScreenSize screen = t.Screen();
  return {screen.width, screen.height};
}
using LightAction = void (CLightControlUI::*)(CLightControlUI::Screen);
// The member is a template argument, so each use is a separate plain function. A pointer to it
// fits the constant table's RouteHandler, where a capturing lambda would not.
template <LightAction action>
void Light(IRouteTarget& t, const RouteCall& c) {
  CLightControlUI* panel = LightPanelOf(c.sender);
  if (panel == nullptr) return;
  (panel->*action)(PanelScreen(t));
}
template <CLightControlUI::Component component>
void LightColourTyped(IRouteTarget& t, const RouteCall& c) {
  if (CLightControlUI* panel = LightPanelOf(c.sender)) panel->OnColourTyped(component, PanelScreen(t));
}
void LightPreset(IRouteTarget& t, const RouteCall& c) {
  if (CLightControlUI* panel = LightPanelOf(c.sender)) panel->OnPresetColour(c.index, PanelScreen(t));
}
// The group member an option unselects reports too: only the chosen one acts.
template <bool left>
void LightDirection(IRouteTarget& t, const RouteCall& c) {
  CLightControlUI* panel = LightPanelOf(c.sender);
  // The deng_FXL row passes true and the deng_FXR row passes false; both options report when one
  // is chosen, and only the selected one goes on.
  if (panel != nullptr && IsSelected(c.sender)) panel->OnDirectionChosen(left, PanelScreen(t));
}
template <bool off>
void CustomPaint(IRouteTarget&, const RouteCall& c) {
  // The "off" button passes true and the "bright" button passes false.
  if (CLightControlUI* panel = LightPanelOf(c.sender)) panel->OnCustomPaintChosen(off);
}
using AudioAction = void (CLightControlUI::*)();
template <AudioAction action>
void Audio(IRouteTarget&, const RouteCall& c) {
  if (CLightControlUI* panel = LightPanelOf(c.sender)) (panel->*action)();
}
void AudioTarget(IRouteTarget&, const RouteCall& c) {
  CLightControlUI* panel = LightPanelOf(c.sender);
  // The foreground and background checks both come here. No argument is passed: the panel decides
  // which target is now chosen.
  if (panel != nullptr && IsSelected(c.sender)) panel->OnAudioColourTargetChanged();
}
template <CLightControlUI::Component component>
void AudioColourTyped(IRouteTarget&, const RouteCall& c) {
  if (CLightControlUI* panel = LightPanelOf(c.sender)) panel->OnAudioColourTyped(component);
}
void AudioPreset(IRouteTarget&, const RouteCall& c) {
  if (CLightControlUI* panel = LightPanelOf(c.sender)) panel->OnAudioPresetColour(c.index);
}

// The key assignment panel that holds the control.
CKeySetControlUI* KeyPanelOf(CControlUI* control) {
  return koru::panel::PanelOf<CKeySetControlUI>(control, CKeySetControlUI::kInterface);
}
template <void (CKeySetControlUI::*action)()>
void Keys(IRouteTarget&, const RouteCall& c) {
  if (CKeySetControlUI* panel = KeyPanelOf(c.sender)) (panel->*action)();
}
template <void (CKeySetControlUI::*action)(koru::DialogOwner)>
void KeysAsking(IRouteTarget& t, const RouteCall& c) {
  // These members get the target's dialog owner, for the questions or file choices they may open.
  if (CKeySetControlUI* panel = KeyPanelOf(c.sender)) (panel->*action)(t.Dialogs());
}
template <void (CKeySetControlUI::*action)(int)>
void KeysNumbered(IRouteTarget&, const RouteCall& c) {
  // The index is the number from the control's name: key_ComBox_check_3 passes 3.
  if (CKeySetControlUI* panel = KeyPanelOf(c.sender)) (panel->*action)(c.index);
}

// The macro editor that holds the control; for the rows' menu, the panel it was opened on.
CMacroControlUI* MacroPanelFor(IRouteTarget& t, const RouteCall& c) {
  // Menu commands come without a sender, so the panel the macro menu was opened on comes from the
  // target instead.
  if (c.sender == nullptr) return t.MenuMacroPanel();
  return koru::panel::PanelOf<CMacroControlUI>(c.sender, CMacroControlUI::kInterface);
}
template <void (CMacroControlUI::*action)()>
void Macros(IRouteTarget& t, const RouteCall& c) {
  if (CMacroControlUI* panel = MacroPanelFor(t, c)) (panel->*action)();
}
template <void (CMacroControlUI::*action)(koru::DialogOwner)>
void MacrosAsking(IRouteTarget& t, const RouteCall& c) {
  if (CMacroControlUI* panel = MacroPanelFor(t, c)) (panel->*action)(t.Dialogs());
}
// A mouse button's event from the menu: down, up, or both (a click).
enum class Press { Down, Up, Click };
template <uint8_t button, Press press>
void MacroButton(IRouteTarget& t, const RouteCall& c) {
  // One template serves every menu item: the button bit and the press kind are fixed per row.
  CMacroControlUI* panel = MacroPanelFor(t, c);
  if (panel == nullptr) return;
  // A Click inserts the down event first and then the up event, so a click is recorded as a press
  // followed by a release.
  if (press != Press::Up) panel->InsertMouseEvent(koru::kMacroMouseButton, button, true);
  if (press != Press::Down) panel->InsertMouseEvent(koru::kMacroMouseButton, button, false);
}
template <koru::keys::MoveDirection direction>
void MacroMove(IRouteTarget& t, const RouteCall& c) {
  if (CMacroControlUI* panel = MacroPanelFor(t, c)) panel->InsertMove(direction);
}
// How a recording times its rows: the fixed delay when its box is checked,
// else the real intervals; or always the fixed delay; or none.
enum class Timing { AsChecked, Fixed, Ignored };
template <koru::input::CaptureMode mode, Timing timing>
void MacroRecord(IRouteTarget& t, const RouteCall& c) {
  CMacroControlUI* panel = MacroPanelFor(t, c);
  if (panel == nullptr) return;
  using koru::macro::TimeMode;
  // Ignored keeps this value, so its rows record without timing.
  TimeMode time = TimeMode::Ignore;
  if (timing == Timing::Fixed) time = TimeMode::Fixed;
  // AsChecked reads the panel's fixed-delay box at the moment recording starts; a change to the
  // box later does not alter this recording.
  if (timing == Timing::AsChecked) time = panel->IsFixedDelayChecked() ? TimeMode::Fixed : TimeMode::RealIntervals;
  // The capture mode comes from the row: the start button passes Append, and the menu items pass
  // Before, After or Replace.
  t.StartMacroRecording(*panel, mode, time);
}
void MacroMenu(IRouteTarget& t, const RouteCall& c) {
  // The macro list's context menu opens on this panel; later menu commands find it again through
  // MenuMacroPanel.
  if (CMacroControlUI* panel = MacroPanelFor(t, c)) t.OpenMacroMenu(*panel);
}

// The profile panel that holds the control.
CDeviceProfileUI* ProfilePanelOf(CControlUI* control) {
  return koru::panel::PanelOf<CDeviceProfileUI>(control, CDeviceProfileUI::kInterface);
}
template <void (CDeviceProfileUI::*action)()>
void ProfileAction(IRouteTarget&, const RouteCall& c) {
  // Does nothing when the sender is outside any profile panel.
  if (CDeviceProfileUI* panel = ProfilePanelOf(c.sender)) (panel->*action)();
}
template <void (CDeviceProfileUI::*action)(koru::DialogOwner)>
void ProfileAsking(IRouteTarget& t, const RouteCall& c) {
  if (CDeviceProfileUI* panel = ProfilePanelOf(c.sender)) (panel->*action)(t.Dialogs());
}

// The headset's equaliser and microphone panel, and its voice changer panel.
CVoice6533ControlUI* VoicePanelOf(CControlUI* control) {
  return koru::panel::PanelOf<CVoice6533ControlUI>(control, CVoice6533ControlUI::kInterface);
}
template <void (CVoice6533ControlUI::*action)()>
void Voice(IRouteTarget&, const RouteCall& c) {
  if (CVoice6533ControlUI* panel = VoicePanelOf(c.sender)) (panel->*action)();
}
template <void (CVoice6533ControlUI::*action)(int)>
void VoiceNumbered(IRouteTarget&, const RouteCall& c) {
  // The band or preset number comes from the control's name: 6533_eq_hz_slider_4 passes 4.
  if (CVoice6533ControlUI* panel = VoicePanelOf(c.sender)) (panel->*action)(c.index);
}
void VoiceSave(IRouteTarget& t, const RouteCall& c) {
  if (CVoice6533ControlUI* panel = VoicePanelOf(c.sender)) panel->OnSaveCustom(t.Dialogs());
}
CMagicControlUI* MagicPanelOf(CControlUI* control) {
  return koru::panel::PanelOf<CMagicControlUI>(control, CMagicControlUI::kInterface);
}
void MagicEnable(IRouteTarget&, const RouteCall& c) {
  if (CMagicControlUI* panel = MagicPanelOf(c.sender)) panel->OnEnableSwitched();
}
void MagicVoice(IRouteTarget&, const RouteCall& c) {
  // The voice number is the one in the option's name, from 1 to 4 as the row allows.
  if (CMagicControlUI* panel = MagicPanelOf(c.sender)) panel->OnVoiceSelected(c.index);
}

// The recoil pattern panel that holds the control.
CShootControlUI* ShootPanelOf(CControlUI* control) {
  return koru::panel::PanelOf<CShootControlUI>(control, CShootControlUI::kInterface);
}
template <void (CShootControlUI::*action)()>
void Shoot(IRouteTarget&, const RouteCall& c) {
  if (CShootControlUI* panel = ShootPanelOf(c.sender)) (panel->*action)();
}
template <void (CShootControlUI::*action)(koru::DialogOwner)>
void ShootAsking(IRouteTarget& t, const RouteCall& c) {
  if (CShootControlUI* panel = ShootPanelOf(c.sender)) (panel->*action)(t.Dialogs());
}
// Gun and shot options: only the one chosen acts, not the one it unselects.
template <void (CShootControlUI::*action)(int)>
void ShootChoice(IRouteTarget&, const RouteCall& c) {
  CShootControlUI* panel = ShootPanelOf(c.sender);
  // Both the chosen option and the one it unselects report, so only a selected option acts.
  if (panel != nullptr && IsSelected(c.sender)) (panel->*action)(c.index);
}
template <CShootControlUI::Axis axis>
void ShootDirection(IRouteTarget&, const RouteCall& c) {
  if (CShootControlUI* panel = ShootPanelOf(c.sender)) panel->OnDirectionChanged(axis);
}
// The patterns to the mouse, with the shot being typed in them.
void ShootSave(IRouteTarget& t, const RouteCall& c) {
  // Without a recoil pattern panel around the sender, nothing is sent to the mouse.
  CShootControlUI* panel = ShootPanelOf(c.sender);
  if (panel == nullptr) return;
  // OnSaving runs before the page downloads the patterns. OnSent then gets the download's result
  // and the dialog owner.
  panel->OnSaving();
  panel->OnSent(t.Dialogs(), c.page->DownloadShootPatterns());
}

// A function tab: the page shows that function. A recording belongs to the macro page it started on.
template <int mode>
void FunctionTab(IRouteTarget& t, const RouteCall& c) {
  // The tab being unselected reports too, and it is ignored here.
  if (!IsSelected(c.sender)) return;
  // Recording stops before the function changes, so a recording never carries over to another
  // function.
  t.StopMacroRecording();
  // The number comes from the row's template argument, not from the control's name.
  c.page->ShowFunction(mode);
}

// The keyboard's system page.
template <KeyboardSetting setting>
void KeyboardFlag(IRouteTarget&, const RouteCall& c) {
  // Sends 1 when the option is selected and 0 when it is not, so both ticking and clearing are
  // applied.
  c.page->ApplyKeyboardSetting(setting, IsSelected(c.sender) ? 1 : 0);
}
template <KeyboardSetting setting>
void KeyboardChoice(IRouteTarget&, const RouteCall& c) {
  // Only the option that became selected sends its number; the one it unselected stays silent.
  if (IsSelected(c.sender)) c.page->ApplyKeyboardSetting(setting, c.index);
}
template <KeyboardSetting setting>
void KeyboardSlider(IRouteTarget&, const RouteCall& c) {
  // Applies the slider's current value; a sender that is not a slider sends nothing.
  if (const std::optional<int> value = SliderValue(c.sender)) c.page->ApplyKeyboardSetting(setting, *value);
}
// The mouse's DPI, system and pointer pages.
void ApplyMouse(IRouteTarget& t, const RouteCall& c, koru::MouseSetting setting, int value) {
  const ScreenSize screen = t.Screen();
  // Passes the stage number from the name (0 for exact rows), with the value and the screen size.
  c.page->ApplyMouseSetting(setting, c.index, value, screen.width, screen.height);
}
template <koru::MouseSetting setting>
void MouseSlider(IRouteTarget& t, const RouteCall& c) {
  if (const std::optional<int> value = SliderValue(c.sender)) ApplyMouse(t, c, setting, *value);
}
template <koru::MouseSetting setting>
void MouseFlag(IRouteTarget& t, const RouteCall& c) {
  ApplyMouse(t, c, setting, IsSelected(c.sender) ? 1 : 0);
}
void DpiStageSelected(IRouteTarget& t, const RouteCall& c) {
  // The stage comes from the index and the value is always 1; the option being unselected sends
  // nothing.
  if (IsSelected(c.sender)) ApplyMouse(t, c, koru::MouseSetting::DpiStageSelected, 1);
}
void DpiMoving(IRouteTarget&, const RouteCall& c) {
  // While the slider moves, the value is only shown. The DPI_slider_ value row is the one that
  // applies it through MouseSlider.
  if (const std::optional<int> value = SliderValue(c.sender)) c.page->ShowDpiWhileMoving(c.index, *value);
}
void DpiTyped(IRouteTarget& t, const RouteCall& c) {
  // An edit that loses focus reports its text here. Without a sender there is no text to apply.
  if (c.sender == nullptr) return;
  const ScreenSize screen = t.Screen();
  // The text is passed as typed; the page parses it and applies it for the stage in c.index.
  c.page->ApplyTypedDpi(c.index, c.sender->GetText(), screen.width, screen.height);
}
void MouseSettingsPage(IRouteTarget&, const RouteCall& c) {
  if (IsSelected(c.sender)) c.page->SelectMouseSettingsPage(c.index);
}
// A DPI stage's colour, picked in the colour picker. Pages live as long as
// the window, which ends the picker when it goes.
void DpiStageColour(IRouteTarget& t, const RouteCall& c) {
  // When the page has no colour for this stage, no picker opens.
  const std::optional<std::uint32_t> colour = c.page->DpiStageColour(c.index);
  if (!colour) return;
  // A cancelled picker, giving nullopt, leaves the stage unchanged. The mask keeps the low 24
  // bits: 0xFF112233 becomes 0x112233.
  if (const std::optional<std::uint32_t> picked = t.PickColour(*colour))
    ApplyMouse(t, c, koru::MouseSetting::DpiColour, static_cast<int>(*picked & 0xFFFFFF));
}
// Pointer values go to the profile, and to the desktop when the user chose so.
void TellDesktop(IRouteTarget& t, const RouteCall& c) {
  // When the page gives no pointer values, the target is not told anything.
  if (const std::optional<MouseSystemStages> stages = c.page->PointerValues())
    t.PointerValuesChanged(koru::pointer::ToDesktop(*stages));
}
template <koru::MouseSetting setting>
void PointerSlider(IRouteTarget& t, const RouteCall& c) {
  // The page is changed first, so PointerValues is read after the change.
  MouseSlider<setting>(t, c);
  TellDesktop(t, c);
}
template <koru::MouseSetting setting>
void PointerFlag(IRouteTarget& t, const RouteCall& c) {
  MouseFlag<setting>(t, c);
  TellDesktop(t, c);
}
void PollingRate(IRouteTarget& t, const RouteCall& c) {
  // Keyboard and mouse share the option names. The keyboard path checks selection inside
  // KeyboardChoice, and the mouse path checks it here.
  if (c.page->PageKind() == kKindKeyboard) {
    KeyboardChoice<KeyboardSetting::PollingRate>(t, c);
  } else if (IsSelected(c.sender)) {
    ApplyMouse(t, c, koru::MouseSetting::PollingRate, c.index);
  }
}

// clang-format off
constexpr ControlRoute kRoutes[] = {
    // The window's own life.
    EveryName(DUI_MSGTYPE_WINDOWINIT, [](IRouteTarget& t, const RouteCall&) { t.StartSequence(); }),
    Exact(DUI_MSGTYPE_WINDOWSIZE, "root", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.RescaleIfPending(); }),
    EveryName("click_wpremove", Nothing).NotForBase(),
    EveryName("click_wpedit", Nothing).NotForBase(),

    // Clicks.
    Exact(kClick, "closebtn", kWindowOnly, Panel::Window, HideToTray),
    Exact(kClick, "minbtn", kWindowOnly, Panel::Window, Caption),
    Exact(kClick, "maxbtn", kWindowOnly, Panel::Window, Caption),
    Exact(kClick, "restorebtn", kWindowOnly, Panel::Window, Caption),
    Exact(kClick, "skinbtn", kWindowOnly, Panel::SkinFrame,
          [](IRouteTarget& t, const RouteCall& c) { t.OpenSkinFrame(c.sender); }),
    Exact(kClick, "setbtn", kWindowOnly, Panel::Window, OpenSettings),
    Exact(kClick, "nodevice_ok_btn", kWindowOnly, Panel::Window, HideToTray),
    Exact(kClick, "control_light_status", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.ToggleLightingControl(); }),
    Exact(kClick, "device_access_warning_close", kWindowOnly, Panel::Window,
          [](IRouteTarget&, const RouteCall& c) {
            // Hides the close button's parent, the warning's container, and skips the step when
            // either is missing.
            if (c.sender != nullptr && c.sender->GetParent() != nullptr) c.sender->GetParent()->SetVisible(false);
          }),
    Exact(kClick, "data_folder_warning_close", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.CloseDataFolderWarning(); }),
    Prefix(kClick, "key_", 0, kMaxPictureKeys - 1, kAnyPage, Panel::DevicePicture,
           [](IRouteTarget&, const RouteCall& c) { c.page->KeyClicked(c.index); }),
    Prefix(kClick, "color_option_", 0, kLastSkinChoice, kAnyPage, Panel::Lighting, LightPreset),
    Prefix(kClick, "audiocolor_option_", 0, kLastSkinChoice, kAnyPage, Panel::AudioLighting, AudioPreset),
    // 0 the desktop's keyboard settings, 1 its mouse settings.
    Prefix(kClick, "windowdeviceset_", 0, 1, kWindowOnly, Panel::SystemSettings,
           [](IRouteTarget& t, const RouteCall& c) { t.OpenDesktopSettings(c.index); }),
    Prefix(kClick, "DPI_color_option_", 0, kLastStage, kMouse, Panel::ColourPicker, DpiStageColour),
    Exact(kClick, "default_btn", kAnyPage, Panel::Profiles,
          [](IRouteTarget& t, const RouteCall& c) { t.RestoreDefaults(*c.page); })
        .Asking("message_text_22"),
    Exact(kClick, "reset_repeat_btn", kKeyboard, Panel::KeyboardSystem,
          [](IRouteTarget&, const RouteCall& c) { c.page->ResetKeyRepeat(); }),
    Exact(kClick, "device_add_btn", kAnyPage, Panel::Profiles, ProfileAsking<&CDeviceProfileUI::OnAdd>)
        .Asking("message_text_27"),
    Exact(kClick, "device_sub_btn", kAnyPage, Panel::Profiles, ProfileAction<&CDeviceProfileUI::OnDelete>)
        .Asking("message_text_29"),
    Exact(kClick, "device_copy_btn", kAnyPage, Panel::Profiles, ProfileAsking<&CDeviceProfileUI::OnCopy>)
        .Asking("message_text_26"),
    Exact(kClick, "device_reset_btn", kAnyPage, Panel::Profiles,
          [](IRouteTarget& t, const RouteCall& c) { t.ResetProfile(*c.page); })
        .Asking("message_text_22"),
    Exact(kClick, "device_export_btn", kAnyPage, Panel::Profiles, ProfileAsking<&CDeviceProfileUI::OnExport>),
    Exact(kClick, "device_import_btn", kAnyPage, Panel::Profiles, ProfileAsking<&CDeviceProfileUI::OnImport>),
    Exact(kClick, "device_profile_edit_save_btn", kAnyPage, Panel::Profiles,
          ProfileAsking<&CDeviceProfileUI::OnRename>),
    Exact(kClick, "profile_fun_spread_btn", kAnyPage, Panel::Profiles, ProfileAction<&CDeviceProfileUI::OnToggleMenu>),
    Exact(kClick, "key_butt_keysave", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kClick, "key_butt_keydefalut", kKeyboardMouse, Panel::KeyEditor, KeysAsking<&CKeySetControlUI::OnDefault>),
    Exact(kClick, "key_butt_keycancel", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnCancel>),
    Exact(kClick, "key_butt_prosave", kKeyboardMouse, Panel::KeyEditor,
          KeysAsking<&CKeySetControlUI::OnProfileSave>),
    Exact(kClick, "macro_btn_starredio", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::Append, Timing::AsChecked>),
    Exact(kClick, "macro_btn_stopredio", kKeyboardMouse, Panel::MacroEditor,
          [](IRouteTarget& t, const RouteCall&) { t.StopMacroRecording(); }),
    Exact(kClick, "macro_btn_name_add", kKeyboardMouse, Panel::MacroEditor,
          MacrosAsking<&CMacroControlUI::OnNewMacro>).Asking("message_text_28"),
    // The second question (keys that use the macro) depends on the profile: the editor asks it.
    Exact(kClick, "macro_btn_name_sub", kKeyboardMouse, Panel::MacroEditor,
          MacrosAsking<&CMacroControlUI::OnDeleteMacro>).Asking("message_text_4"),
    Exact(kClick, "macro_btn_name_edit", kKeyboardMouse, Panel::MacroEditor,
          MacrosAsking<&CMacroControlUI::OnRenameMacro>),
    Exact(kClick, "macro_btn_save", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::OnDelayTyped>),
    Exact(kClick, "macro_btn_cancel", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::ReloadMacro>),
    Exact(kClick, "macro_btn_export", kKeyboardMouse, Panel::MacroEditor,
          MacrosAsking<&CMacroControlUI::OnExportMacro>),
    Exact(kClick, "macro_btn_import", kKeyboardMouse, Panel::MacroEditor,
          MacrosAsking<&CMacroControlUI::OnImportMacro>),
    Exact(kClick, "macro_btn_up", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::MoveEventUp>),
    Exact(kClick, "macro_btn_down", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::MoveEventDown>),
    Exact(kClick, "macro_btn_uptop", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::MoveEventTop>),
    Exact(kClick, "macro_btn_downbottom", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::MoveEventBottom>),
    Exact(kClick, "macro_btn_delete", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::DeleteEvent>),
    Exact(kClick, "macro_btn_deleteall", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::DeleteAllEvents>),
    Exact(kClick, "macro_inset_moveleftkey_btn", kKeyboardMouse, Panel::MacroEditor,
          MacroMove<koru::keys::MoveDirection::Left>),
    Exact(kClick, "macro_inset_moverightkey_btn", kKeyboardMouse, Panel::MacroEditor,
          MacroMove<koru::keys::MoveDirection::Right>),
    Exact(kClick, "macro_inset_moveupkey_btn", kKeyboardMouse, Panel::MacroEditor,
          MacroMove<koru::keys::MoveDirection::Up>),
    Exact(kClick, "macro_inset_movedownkey_btn", kKeyboardMouse, Panel::MacroEditor,
          MacroMove<koru::keys::MoveDirection::Down>),
    Exact(kClick, "shootdate_save_btn", kMouse, Panel::Shooting, ShootSave),
    Exact(kClick, "shootdate_reset_btn", kMouse, Panel::Shooting, ShootAsking<&CShootControlUI::OnReset>),
    Exact(kClick, "shootdate_import_btn", kMouse, Panel::Shooting, ShootAsking<&CShootControlUI::OnImport>),
    Exact(kClick, "shootdate_export_btn", kMouse, Panel::Shooting, ShootAsking<&CShootControlUI::OnExport>),
    Exact(kClick, "bullet_selected_prev", kMouse, Panel::Shooting, Shoot<&CShootControlUI::OnPreviousShot>),
    Exact(kClick, "bullet_selected_next", kMouse, Panel::Shooting, Shoot<&CShootControlUI::OnNextShot>),
    Exact(kClick, "custom_bright_color_btn", kKeyboard, Panel::Lighting, CustomPaint<false>),
    Exact(kClick, "custom_off_color_btn", kKeyboard, Panel::Lighting, CustomPaint<true>),
    Exact(kClick, "deng_same_mode", kAnyPage, Panel::Window,
          [](IRouteTarget& t, const RouteCall& c) { t.JoinSynchronisedLighting(*c.page); }),
    Exact(kClick, "hs_EQ_btn_save", kHeadset, Panel::Headset, VoiceSave),
    Exact(kClick, "hs_EQ_btn_delete", kHeadset, Panel::Headset, Voice<&CVoice6533ControlUI::OnDeleteCustom>),
    Exact(kClick, "device_select_prev", kWindowOnly, Panel::DeviceStrip,
          [](IRouteTarget& t, const RouteCall&) { t.SelectPreviousTab(); }),
    Exact(kClick, "device_select_next", kWindowOnly, Panel::DeviceStrip,
          [](IRouteTarget& t, const RouteCall&) { t.SelectNextTab(); }),
    Exact(kClick, "Close_bkColor_btn", kAnyPage, Panel::AudioLighting, Audio<&CLightControlUI::OnAudioBackgroundCleared>),
    Exact(kClick, "music_setting_btn", kWindowOnly, Panel::AudioStyleWindow,
          [](IRouteTarget& t, const RouteCall&) { t.OpenAudioStyles(); }),

    // Selections.
    Prefix(kSelect, "DPI_enable_check_", 0, kLastStage, kMouse, Panel::MouseSystem,
           MouseFlag<koru::MouseSetting::DpiStageEnabled>),
    Prefix(kSelect, "DPI_select_check_", 0, kLastStage, kMouse, Panel::MouseSystem, DpiStageSelected),
    // The keyboard's and the mouse's system pages name their polling rates alike.
    Prefix(kSelect, "polling_rate_option_", 0, 3, kKeyboardMouse, Panel::KeyboardSystem, PollingRate),
    Exact(kSelect, "pointer_precision_check", kMouse, Panel::MouseSystem,
          PointerFlag<koru::MouseSetting::PointerPrecision>),
    Exact(kSelect, "scrolls_page_check", kMouse, Panel::MouseSystem, PointerFlag<koru::MouseSetting::ScrollPage>),
    Prefix(kSelect, "repeat_delay_check_", 0, 3, kKeyboard, Panel::KeyboardSystem,
           KeyboardChoice<KeyboardSetting::RepeatDelay>),
    Exact(kSelect, "winlockflag_option", kKeyboard, Panel::KeyboardSystem, KeyboardFlag<KeyboardSetting::WinFlag>),
    Exact(kSelect, "wflag_option", kKeyboard, Panel::KeyboardSystem, KeyboardFlag<KeyboardSetting::WFlag>),
    Exact(kSelect, "6flag_option", kKeyboard, Panel::KeyboardSystem, KeyboardFlag<KeyboardSetting::Key6Flag>),
    Prefix(kSelect, "mouse_device_seting_option_", 0, kLastSkinChoice, kMouse, Panel::MouseSystem, MouseSettingsPage),
    Prefix(kSelect, "shoot_gun_op_", 0, 3, kMouse, Panel::Shooting, ShootChoice<&CShootControlUI::OnGunChosen>),
    Prefix(kSelect, "bullet_op_", 0, 29, kMouse, Panel::Shooting, ShootChoice<&CShootControlUI::OnShotChosen>),
    Exact(kSelect, "bullet_x_check", kMouse, Panel::Shooting, ShootDirection<CShootControlUI::kHorizontal>),
    Exact(kSelect, "bullet_y_check", kMouse, Panel::Shooting, ShootDirection<CShootControlUI::kVertical>),
    // The headset's options are taken on their selection change alone, never
    // on the click that causes it, and the handler reads the option's state
    // instead of toggling: a click and its selection change must not act twice.
    Prefix(kSelect, "magic_option_", 1, 4, kHeadset, Panel::Headset, MagicVoice),
    Exact(kSelect, "magic_enable_option", kHeadset, Panel::Headset, MagicEnable),
    Prefix(kSelect, "6533_eq_option_", 1, 13, kHeadset, Panel::Headset,
           VoiceNumbered<&CVoice6533ControlUI::OnPresetSelected>),
    Exact(kSelect, "6533_MicIn_option", kHeadset, Panel::Headset, Voice<&CVoice6533ControlUI::OnMicrophoneSwitched>),
    Exact(kSelect, "6533_MicMoniter_option", kHeadset, Panel::Headset,
          Voice<&CVoice6533ControlUI::OnMonitoringSwitched>),
    Prefix(kSelect, "key_ComBox_check_", 0, 4, kKeyboardMouse, Panel::KeyEditor,
           KeysNumbered<&CKeySetControlUI::OnModifierChecked>),
    // The keyboard page's on-screen keys of the key editor.
    Prefix(kSelect, "keyboard_key_", 0, 125, kKeyboard, Panel::KeyEditor,
           KeysNumbered<&CKeySetControlUI::OnLayoutKeyChecked>),
    Exact(kSelect, "keyset_fn", kKeyboard, Panel::KeyboardSystem,
          [](IRouteTarget&, const RouteCall& c) { c.page->SetFnKeysetFlag(IsSelected(c.sender)); }),
    Exact(kSelect, "device_select", kWindowOnly, Panel::DeviceStrip,
          [](IRouteTarget& t, const RouteCall&) { t.TabSelected(); }),
    // Read when the tabs change, nothing to do when it does.
    Exact(kSelect, "synchro_device_select", kWindowOnly, Panel::DeviceStrip, Nothing),
    Exact(kSelect, "deng_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<1>),
    Exact(kSelect, "key_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<2>),
    Exact(kSelect, "macro_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<3>),
    Exact(kSelect, "system_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<4>),
    Exact(kSelect, "cursor_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<5>),
    Exact(kSelect, "6533_voice_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<6>),
    Exact(kSelect, "magic_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<7>),
    Exact(kSelect, "Virtual7.1_Op_tab", kAnyPage, Panel::FunctionTabs, FunctionTab<8>),
    // The mouse's recoil patterns, until the profile panel gives them a tab of their own.
    Exact(kSelect, "shoot_Op_tab", kMouse, Panel::FunctionTabs, FunctionTab<7>),
    Exact(kSelect, "deng_FXL_check", kAnyPage, Panel::Lighting, LightDirection<true>),
    Exact(kSelect, "deng_FXR_check", kAnyPage, Panel::Lighting, LightDirection<false>),
    Exact(kSelect, "deng_7color_check", kAnyPage, Panel::Lighting, Light<&CLightControlUI::OnMultiColourChanged>),
    Exact(kSelect, "deng_7audiocolor_check", kAnyPage, Panel::AudioLighting, Audio<&CLightControlUI::OnAudioChoiceChanged>),
    Exact(kSelect, "audio_FgColor_check", kAnyPage, Panel::AudioLighting, AudioTarget),
    Exact(kSelect, "audio_BkColor_check", kAnyPage, Panel::AudioLighting, AudioTarget),

    // Values.
    Prefix(kValue, "DPI_slider_", 0, kLastStage, kMouse, Panel::MouseSystem, MouseSlider<koru::MouseSetting::DpiPosition>),
    Exact(kValue, "pointer_speed_slider", kMouse, Panel::MouseSystem, PointerSlider<koru::MouseSetting::PointerSpeed>),
    Exact(kValue, "scroll_speed_slider", kMouse, Panel::MouseSystem, PointerSlider<koru::MouseSetting::WheelLines>),
    Exact(kValue, "double_click_slider", kMouse, Panel::MouseSystem,
          PointerSlider<koru::MouseSetting::DoubleClickTime>),
    Exact(kValue, "repeat_rate_slider", kKeyboard, Panel::KeyboardSystem, KeyboardSlider<KeyboardSetting::Repeat>),
    Exact(kValue, "voice_sensitivity", kKeyboard, Panel::KeyboardSystem,
          KeyboardSlider<KeyboardSetting::VoiceSensitivity>),
    Exact(kValue, "deng_light_slider", kAnyPage, Panel::Lighting, Light<&CLightControlUI::OnBrightnessMoved>),
    Exact(kValue, "deng_speed_slider", kAnyPage, Panel::Lighting, Light<&CLightControlUI::OnSpeedMoved>),
    Prefix(kValue, "6533_eq_hz_slider_", 0, 9, kHeadset, Panel::Headset, VoiceNumbered<&CVoice6533ControlUI::OnBandMoved>),
    Exact(kValue, "6533_MicIn_slider", kHeadset, Panel::Headset, Voice<&CVoice6533ControlUI::OnMicrophoneLevel>),
    Exact(kValue, "6533_MicMoniter_slider", kHeadset, Panel::Headset, Voice<&CVoice6533ControlUI::OnMonitoringLevel>),
    Exact(kValue, "R_light_slider", kWindowOnly, Panel::Lighting),
    Exact(kValue, "G_light_slider", kWindowOnly, Panel::Lighting),
    Exact(kValue, "B_light_slider", kWindowOnly, Panel::Lighting),
    Prefix(kMoveValue, "DPI_slider_", 0, kLastStage, kMouse, Panel::MouseSystem, DpiMoving),
    Prefix(kMoveValue, "morva_DPI_slider_", 0, kLastStage, kMouse, Panel::MouseSystem, DpiMoving),

    // Edits left.
    Prefix(kKillFocus, "DPI_edit_", 0, kLastStage, kMouse, Panel::MouseSystem, DpiTyped),
    Prefix(kKillFocus, "morva_DPI_edit_", 0, kLastStage, kMouse, Panel::MouseSystem, DpiTyped),
    Exact(kKillFocus, "deng_edit_R", kAnyPage, Panel::Lighting, LightColourTyped<CLightControlUI::kRed>),
    Exact(kKillFocus, "deng_edit_G", kAnyPage, Panel::Lighting, LightColourTyped<CLightControlUI::kGreen>),
    Exact(kKillFocus, "deng_edit_B", kAnyPage, Panel::Lighting, LightColourTyped<CLightControlUI::kBlue>),
    Exact(kKillFocus, "deng_audioedit_R", kKeyboardMouse, Panel::AudioLighting, AudioColourTyped<CLightControlUI::kRed>),
    Exact(kKillFocus, "deng_audioedit_G", kKeyboardMouse, Panel::AudioLighting, AudioColourTyped<CLightControlUI::kGreen>),
    Exact(kKillFocus, "deng_audioedit_B", kKeyboardMouse, Panel::AudioLighting, AudioColourTyped<CLightControlUI::kBlue>),
    Exact(kKillFocus, "bullet_x_eidt", kMouse, Panel::Shooting, Shoot<&CShootControlUI::OnValueTyped>),
    Exact(kKillFocus, "bullet_y_eidt", kMouse, Panel::Shooting, Shoot<&CShootControlUI::OnValueTyped>),
    Exact(kKillFocus, "bullet_delay_eidt", kMouse, Panel::Shooting, Shoot<&CShootControlUI::OnValueTyped>),
    Exact(kKillFocus, "macro_delay", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::OnDelayTyped>),
    // Key capture runs while the capture field has the focus.
    Exact(kSetFocus, "keyset_keyboard_text_edit", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.SetKeyCapture(true); }),
    Exact(kKillFocus, "keyset_keyboard_text_edit", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.SetKeyCapture(false); }),
    Exact(kKillFocus, "keyset_mouseswing_num_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mouseswing_delay_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mouseswing_speed_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mousewheel_num_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mousewheel_delay_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mousewheel_speed_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mousefire_interval_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_mousefire_num_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kKillFocus, "keyset_macro_cycle_edit", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),

    // Combo boxes.
    Exact(kItemSelect, "light_combo_modeSelect", kAnyPage, Panel::Lighting, Light<&CLightControlUI::OnEffectPicked>),
    // Custom effects and the third mode list exist on the keyboard alone.
    Exact(kItemSelect, "light_combo_custommodeSelect", kKeyboard, Panel::Lighting,
          Light<&CLightControlUI::OnCustomEffectPicked>),
    Exact(kItemSelect, "light_combo_ZZCCmodeSelect", kKeyboard, Panel::Lighting, Light<&CLightControlUI::OnVariantPicked>),
    Exact(kItemSelect, "light_combo_audiomodeSelect", kAnyPage, Panel::AudioLighting,
          Audio<&CLightControlUI::OnAudioChoiceChanged>),
    Exact(kItemSelect, "keyset_function_combo", kKeyboardMouse, Panel::KeyEditor,
          Keys<&CKeySetControlUI::OnCategoryPicked>),
    Exact(kItemSelect, "keyset_macro_over_combo", kKeyboardMouse, Panel::KeyEditor,
          Keys<&CKeySetControlUI::OnPlayModePicked>),
    Exact(kItemSelect, "keyset_combokey_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_mousekey_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_mouseswing_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_mousewheel_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_mousedpi_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_media_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_system_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_macro_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "keyset_gunkey_combo", kKeyboardMouse, Panel::KeyEditor, Keys<&CKeySetControlUI::OnApply>),
    Exact(kItemSelect, "macro_name_list", kKeyboardMouse, Panel::MacroEditor,
          Macros<&CMacroControlUI::OnSelectMacro>),
    Exact(kItemSelect, "custom_eq_name_combo", kHeadset, Panel::Headset, Voice<&CVoice6533ControlUI::OnCustomPicked>),
    Exact(kItemSelect, "device_profile_combo", kAnyPage, Panel::Profiles,
          [](IRouteTarget& t, const RouteCall& c) { t.ArmProfileSwitch(*c.page); }),

    // Palettes, band selection on the picture, context menus.
    Exact(kColour, "deng_Color_Pallet", kAnyPage, Panel::Lighting, Light<&CLightControlUI::OnPaletteColour>),
    Exact(kColour, "deng_audioColor_Pallet", kAnyPage, Panel::AudioLighting, Audio<&CLightControlUI::OnAudioPaletteColour>),
    Exact(kSelectEnd, "device_key_light", kKeyboard, Panel::DevicePicture),
    Exact(kSelectEnd, "mouse_device_key_light", kMouse, Panel::DevicePicture),
    Exact(kMenu, "macro_action", kKeyboardMouse, Panel::MacroEditor,
          MacroMenu),

    // Menu items.
    Exact(kMenuCommand, "exit", kWindowOnly, Panel::Window, [](IRouteTarget& t, const RouteCall&) { t.ExitProgram(); }),
    Exact(kMenuCommand, "about_menu", kWindowOnly, Panel::Window,
          [](IRouteTarget& t, const RouteCall&) { t.ShowAbout(); }),
    Exact(kMenuCommand, "setwnd_menu", kWindowOnly, Panel::Window, OpenSettings),
    Exact(kMenuCommand, "redio_previous_record_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::Before, Timing::AsChecked>),
    Exact(kMenuCommand, "redio_later_record_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::After, Timing::AsChecked>),
    Exact(kMenuCommand, "redio_previous_constant_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::Before, Timing::Fixed>),
    Exact(kMenuCommand, "redio_later_constant_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::After, Timing::Fixed>),
    Exact(kMenuCommand, "redio_previous_ignore_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::Before, Timing::Ignored>),
    Exact(kMenuCommand, "redio_later_ignore_time", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::After, Timing::Ignored>),
    Exact(kMenuCommand, "macro_action_edit", kKeyboardMouse, Panel::MacroEditor,
          MacroRecord<koru::input::CaptureMode::Replace, Timing::Ignored>),
    Exact(kMenuCommand, "left_down", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x01, Press::Down>),
    Exact(kMenuCommand, "left_up", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x01, Press::Up>),
    Exact(kMenuCommand, "left_click", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x01, Press::Click>),
    Exact(kMenuCommand, "middle_down", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x04, Press::Down>),
    Exact(kMenuCommand, "middle_up", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x04, Press::Up>),
    Exact(kMenuCommand, "middle_click", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x04, Press::Click>),
    Exact(kMenuCommand, "right_down", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x02, Press::Down>),
    Exact(kMenuCommand, "right_up", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x02, Press::Up>),
    Exact(kMenuCommand, "right_click", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x02, Press::Click>),
    Exact(kMenuCommand, "forward_down", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x10, Press::Down>),
    Exact(kMenuCommand, "forward_up", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x10, Press::Up>),
    Exact(kMenuCommand, "forward_click", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x10, Press::Click>),
    Exact(kMenuCommand, "back_down", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x08, Press::Down>),
    Exact(kMenuCommand, "back_up", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x08, Press::Up>),
    Exact(kMenuCommand, "back_click", kKeyboardMouse, Panel::MacroEditor,
          MacroButton<0x08, Press::Click>),
};
// clang-format on

bool Matches(const ControlRoute& row, std::string_view name, const std::optional<koru::NumberedName>& numbered) {
  // A non-prefix row matches when its name is empty or equal to the name, ignoring case.
  if (!row.prefix) return row.name.empty() || koru::ui::EqualsNoCase(row.name, name);
  // A prefix row needs the split name, a number within first to last, and an equal prefix.
  // DPI_slider_5 fails the 0 to 4 range and goes on to later rows.
  return numbered && numbered->number >= row.first && numbered->number <= row.last &&
         koru::ui::EqualsNoCase(row.name, numbered->prefix);
}

}  // namespace

// Maps a page's kind number to its bit in ControlRoute::pages. Any other kind gives 0, so a
// page-limited row is always dropped for it.
unsigned PageBit(int kind) {
  switch (kind) {
    case 1:
      return kKeyboard;
    case 2:
      return kMouse;
    case 3:
      return kMousePad;
    case 7:
      return kHeadset;
    default:
      return 0;
  }
}

// A readable label for each Panel. "?" is only for a value outside the enum.
std::string_view PanelName(Panel panel) {
  switch (panel) {
    case Panel::Window:
      return "main window";
    case Panel::DeviceStrip:
      return "device strip";
    case Panel::DevicePicture:
      return "device picture";
    case Panel::FunctionTabs:
      return "function tabs";
    case Panel::Lighting:
      return "lighting panel";
    case Panel::AudioLighting:
      return "audio lighting";
    case Panel::Profiles:
      return "profile panel";
    case Panel::KeyEditor:
      return "key editor";
    case Panel::MacroEditor:
      return "macro editor";
    case Panel::Shooting:
      return "shooting panel";
    case Panel::KeyboardSystem:
      return "keyboard system page";
    case Panel::MouseSystem:
      return "mouse system page";
    case Panel::Headset:
      return "headset panels";
    case Panel::ColourPicker:
      return "colour picker";
    case Panel::SkinFrame:
      return "skin frame";
    case Panel::AudioStyleWindow:
      return "audio light style window";
    case Panel::SystemSettings:
      return "desktop settings";
  }
  return "?";
}

// A view over the static table, valid for as long as the program runs.
std::span<const ControlRoute> RouteTable() { return kRoutes; }

// The first matching row in table order wins, so a name matched by two rows of one type always
// takes the earlier row.
std::optional<RouteMatch> FindRoute(std::string_view type, std::string_view name) {
  // Split once, by the rule the device pictures bind their buttons with.
  const std::optional<koru::NumberedName> numbered = koru::SplitNumberedName(name);
  // Rows of other types are skipped first; DPI_slider_ thus reaches a different row for value
  // changes and for moves.
  for (const ControlRoute& row : kRoutes) {
    if (row.type != type || !Matches(row, name, numbered)) continue;
    // For a prefix row, numbered is known to hold a value, because Matches has just checked it.
    // Exact rows carry index 0.
    return RouteMatch{&row, row.prefix ? numbered->number : 0};
  }
  return std::nullopt;
}

RouteResult RouteNotification(IRouteTarget& target, std::string_view type, std::string_view name, CControlUI* sender,
                              TNotifyUI* msg) {
  const std::optional<RouteMatch> match = FindRoute(type, name);
  // Unrouted only when no row matches. From here on, every return gives the row's result, even
  // when the handler does not run.
  if (!match) return RouteResult::Unrouted;
  const ControlRoute& row = *match->row;
  // Rows marked NotForBase answer HandledOnly; every other matched row answers Handled.
  const RouteResult taken = row.skipBase ? RouteResult::HandledOnly : RouteResult::Handled;
  // The page stays null for window-only rows, whose handlers do not read it.
  RouteCall call{msg, sender, nullptr, match->index};
  // A notification queued on a page stays with that page, even when another
  // tab has been selected before it is delivered.
  const auto pageOfSender = [&]() -> IDevicePage* {
    // PageOwning gives nullopt when the sender is in no page, and then the selected page is used.
    const std::optional<IDevicePage*> owner =
        sender != nullptr ? target.PageOwning(sender) : std::optional<IDevicePage*>();
    return owner ? *owner : target.SelectedPage();
  };
  if (row.pages != kWindowOnly) {
    call.page = pageOfSender();
    // A missing page, or a page whose kind bit is not in the row, drops the call. A kMouse row
    // from a keyboard page stops here, since PageBit(1) gives kKeyboard.
    if (call.page == nullptr || (row.pages & PageBit(call.page->PageKind())) == 0) return taken;
  }
  if (!row.confirm.empty()) {
    // A refused question drops the action, but the notification still counts as taken.
    if (!target.Confirm(row.confirm)) return taken;
    // The question ran a nested loop: the device may have gone meanwhile.
    if (row.pages != kWindowOnly && pageOfSender() != call.page) return taken;
  }
  if (row.handler == nullptr) {
    // Rows without a handler report their panel, type and name, so the R, G and B slider rows and
    // the picture selection rows arrive here.
    target.NotYetBuilt(row.panel, type, name);
    return taken;
  }
  row.handler(target, call);
  return taken;
}

// The rows that would go to NotYetBuilt, in table order, with pointers into the static table.
std::vector<const ControlRoute*> UnbuiltRoutes() {
  std::vector<const ControlRoute*> rows;
  for (const ControlRoute& row : kRoutes)
    if (row.handler == nullptr) rows.push_back(&row);
  return rows;
}

}  // namespace routes
