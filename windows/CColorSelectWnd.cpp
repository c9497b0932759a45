/*
 * Runs the colour picker dialog. The colour being edited lives in colour_. Every input (the
 * palette, the RGB edits, a preset or a collected slot) sets colour_, and ShowColour then pushes
 * it back onto the preview, the edits and, unless it came from there, the palette. LoadOptions
 * lays the stored presets, collected colours and both selected slots onto the controls once the
 * window starts. SaveOptions rebuilds them from those controls on each pick, so the controls are
 * what gets saved. A new colour also lands in the collected slot when that slot is checked, and
 * Pick hands the accepted colour out through acceptHandler_.
 */
#include "windows/CColorSelectWnd.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "profiles/ProfileFolders.h"
#include "toolkit/controls/CColorPaletteUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/UIEvents.h"

namespace {

using koru::ColourOptions;

// Control names the markup must use; each lookup below checks for null, so a control the skin
// lacks is simply skipped.
constexpr std::string_view kPalette = "Pallet";
constexpr std::string_view kPreview = "color_show_btn";
constexpr std::string_view kSeven = "7color";
constexpr std::string_view kSevenLayout = "7color_layout";
constexpr std::string_view kSevenImage = "common/base1.png";
constexpr std::string_view kPresetPrefix = "color_option_";
constexpr std::string_view kCollectedPrefix = "collect_color_option_";
constexpr std::string_view kEdits[] = {"color_edit_r", "color_edit_g", "color_edit_b"};

// Builds a numbered control name: ("color_option_", 7) gives "color_option_7".
std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name.append(std::to_string(n));
  return name;
}

// The slot a name numbers after `prefix` ("color_option_7" is 7); -1 when none fits.
int SlotOf(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
  int n = -1;
  const std::string_view digits = name.substr(prefix.size());
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars must consume every character after the prefix, so "color_option_7x" gives -1 and a
  // bare prefix fails the size test above. "color_option_07" still gives 7, and a parsed "-1"
  // fails the range test below.
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return n >= 0 && n < CColorSelectWnd::kSlots ? n : -1;
}

// A typed component: decimal digits, clamped to 0..255; anything else 0.
int Component(std::string_view text) {
  // Only plain digits pass: "-5", " 12" and "12a" all give 0, while "300" parses and is clamped to
  // 255.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  int value = 0;
  // Too many digits for an int (say "99999999999") overflow, which from_chars reports as an error,
  // so such text also reads as 255.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 255;
  return std::clamp(value, 0, 255);
}

// Returns whatever GetInterface answers for DUI_CTR_OPTION, cast to an option; a null control
// gives null without the call.
COptionUI* AsOption(CControlUI* control) {
  return control != nullptr ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

}  // namespace

CColorSelectWnd::CColorSelectWnd(std::string userFile, std::string factoryFile)
    : userFile_(std::move(userFile)), factoryFile_(std::move(factoryFile)) {}

HWND CColorSelectWnd::OpenWindow() { return OpenDialogOf("ColorSelectWnd"); }

void CColorSelectWnd::InitWindow() {
  CAuxiliaryWnd::InitWindow();
  // The stored options are laid onto the controls once, right after the base set-up.
  LoadOptions();
}

void CColorSelectWnd::LoadOptions() {
  // Both copies of the colour file go to Load. A preset or collected colour with no value leaves
  // the markup's own colour on that control, and an unset selected slot falls back to its default.
  const ColourOptions options = koru::ColourOptionFile::Load(userFile_, factoryFile_);
  // The guard lasts until the function returns, so the whole fill below runs under it.
  CPaintManagerUI::SilentFill silent(m_pm);
  presetSelected_ = options.presetSelected.value_or(ColourOptions::kDefaultPreset);
  collectedSelected_ = options.collectedSelected.value_or(ColourOptions::kDefaultCollected);
  for (int i = 0; i < kSlots; ++i) {
    const auto at = static_cast<size_t>(i);
    if (COptionUI* preset = AsOption(m_pm.FindControl(Numbered(kPresetPrefix, i)))) {
      if (options.presets[at]) preset->SetBkColor(*options.presets[at]);
      preset->Selected(i == presetSelected_, false);
    }
    if (COptionUI* slot = AsOption(m_pm.FindControl(Numbered(kCollectedPrefix, i)))) {
      // A collected slot takes a colour only when a value exists and it is marked filled. User
      // data "1" is that filled mark, read back by SaveOptions and PickCollected.
      if (options.collected[at] && options.collectedFilled[at]) {
        slot->SetBkColor(*options.collected[at]);
        slot->SetSelectedBkColor(*options.collected[at]);
      }
      slot->SetUserData(options.collectedFilled[at] ? "1" : "");
      slot->Selected(i == collectedSelected_, false);
    }
  }
}

// Rebuilds the options from the controls, not from memory. Each preset saves its current
// background, and each collected slot saves its filled mark and, only when filled, its colour (0
// otherwise). A slot missing from the skin keeps the defaults of a fresh ColourOptions.
void CColorSelectWnd::SaveOptions() {
  ColourOptions options;
  for (int i = 0; i < kSlots; ++i) {
    const auto at = static_cast<size_t>(i);
    if (CControlUI* preset = m_pm.FindControl(Numbered(kPresetPrefix, i))) options.presets[at] = preset->GetBkColor();
    if (CControlUI* slot = m_pm.FindControl(Numbered(kCollectedPrefix, i))) {
      options.collectedFilled[at] = slot->GetUserData() == "1";
      options.collected[at] = options.collectedFilled[at] ? slot->GetBkColor() : 0;
    }
  }
  options.presetSelected = presetSelected_;
  options.collectedSelected = collectedSelected_;
  // Only the user copy is written; the factory copy is never written here.
  koru::ColourOptionFile::Save(userFile_, options);
}

void CColorSelectWnd::SetInitialColour(uint32_t argb) {
  colour_ = argb;
  if (CControlUI* preview = m_pm.FindControl(kPreview)) preview->SetBkImage("");
  ShowColour(true);
}

// Disabling the seven-colour option also clears it, so a caller that forbids it never has it set.
// Its layout is shown or hidden along with it.
void CColorSelectWnd::SetSevenColourAllowed(bool allowed) {
  CPaintManagerUI::SilentFill silent(m_pm);
  if (CControlUI* seven = m_pm.FindControl(kSeven)) {
    seven->SetEnabled(allowed);
    if (!allowed) SetSevenColour(false);
  }
  if (CControlUI* layout = m_pm.FindControl(kSevenLayout)) layout->SetVisible(allowed);
}

// Keeps sevenColour_, the option's check and the preview image in step; the option is set under
// the guard.
void CColorSelectWnd::SetSevenColour(bool on) {
  sevenColour_ = on;
  CPaintManagerUI::SilentFill silent(m_pm);
  if (COptionUI* seven = AsOption(m_pm.FindControl(kSeven))) seven->Selected(on, false);
  ShowPreview();
}

// The preview's background is colour_, with the rainbow image over it only in seven-colour mode;
// an empty view clears the image.
void CColorSelectWnd::ShowPreview() {
  CControlUI* preview = m_pm.FindControl(kPreview);
  if (preview == nullptr) return;
  preview->SetBkColor(colour_);
  preview->SetBkImage(sevenColour_ ? kSevenImage : std::string_view());
}

// The current colour on the preview and the edits, and on the palette unless it came from there.
void CColorSelectWnd::ShowColour(bool palette) {
  CPaintManagerUI::SilentFill silent(m_pm);
  ShowPreview();
  if (palette) {
    if (auto* pallet = dynamic_cast<CColorPaletteUI*>(m_pm.FindControl(kPalette))) pallet->SetSelectColor(colour_);
  }
  // Splits the ARGB value into red, green and blue; alpha never reaches the edits. For example,
  // 0xFFFF0000 shows 255, 0, 0.
  const int components[] = {int(colour_ >> 16 & 0xFF), int(colour_ >> 8 & 0xFF), int(colour_ & 0xFF)};
  for (int c = 0; c < 3; ++c) {
    if (CControlUI* edit = m_pm.FindControl(kEdits[c])) edit->SetText(std::to_string(components[c]));
  }
}

// Writes colour_ into the collected slot at collectedSelected_ only when that option is checked,
// marks it filled, drops its border and saves at once. Whether or not it wrote, a new colour
// always ends seven-colour mode.
void CColorSelectWnd::UpdateCollected() {
  COptionUI* slot = AsOption(m_pm.FindControl(Numbered(kCollectedPrefix, collectedSelected_)));
  if (slot != nullptr && slot->IsSelected()) {
    slot->SetBkColor(colour_);
    slot->SetSelectedBkColor(colour_);
    slot->SetUserData("1");
    slot->SetBorderSize(0);
    SaveOptions();
  }
  SetSevenColour(false);
}

// The selection is saved first, and then colour_ takes the preset's background. UpdateCollected
// may then copy that colour into the checked collected slot and save again.
void CColorSelectWnd::PickPreset(int slot) {
  presetSelected_ = slot;
  SaveOptions();
  if (CControlUI* preset = m_pm.FindControl(Numbered(kPresetPrefix, slot))) colour_ = preset->GetBkColor();
  UpdateCollected();
  ShowColour(true);
}

void CColorSelectWnd::PickCollected(int slot) {
  collectedSelected_ = slot;
  CControlUI* option = m_pm.FindControl(Numbered(kCollectedPrefix, slot));
  // A slot counts as filled only with user data "1"; a slot missing from the skin counts as empty.
  if (option == nullptr || option->GetUserData() != "1") {
    // An empty slot only becomes the one the next colour goes into.
    SaveOptions();
    return;
  }
  // A filled slot's colour becomes the current one and ends seven-colour mode. UpdateCollected is
  // not called, so the slot is not rewritten with its own colour.
  SaveOptions();
  colour_ = option->GetBkColor();
  SetSevenColour(false);
  ShowColour(true);
}

void CColorSelectWnd::TakeTyped() {
  // All three edits are read whenever any one is left, each through Component; a missing edit
  // counts as 0.
  int components[3] = {};
  for (int c = 0; c < 3; ++c) {
    const CControlUI* edit = m_pm.FindControl(kEdits[c]);
    components[c] = edit != nullptr ? Component(edit->GetText()) : 0;
  }
  // Alpha is forced opaque: 18, 52 and 86 give 0xFF123456.
  colour_ = 0xFF000000u | uint32_t(components[0]) << 16 | uint32_t(components[1]) << 8 | uint32_t(components[2]);
  UpdateCollected();
  // The edits show what was taken: a value above 255 reads back as 255.
  ShowColour(true);
}

void CColorSelectWnd::Notify(TNotifyUI& msg) {
  // A message without a sender gets an empty name, which matches none of the names below.
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (msg.sType == DUI_MSGTYPE_COLORCHANGED && name == kPalette) {
    // The colour came from the palette, so ShowColour(false) leaves the palette alone instead of
    // setting it back.
    if (auto* pallet = dynamic_cast<CColorPaletteUI*>(msg.pSender)) colour_ = pallet->GetSelectColor();
    UpdateCollected();
    ShowColour(false);
    return;
  }
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    const COptionUI* option = AsOption(msg.pSender);
    const bool selected = option != nullptr && option->IsSelected();
    if (name == kSeven) {
      // When the user toggles it, sevenColour_ follows the option directly rather than through
      // SetSevenColour, which would set the option's check again.
      sevenColour_ = selected;
      ShowPreview();
    } else if (const int preset = SlotOf(name, kPresetPrefix); preset >= 0 && selected) {
      PickPreset(preset);
    } else if (const int slot = SlotOf(name, kCollectedPrefix); slot >= 0 && selected) {
      PickCollected(slot);
    }
    return;
  }
  if (msg.sType == DUI_MSGTYPE_KILLFOCUS || msg.sType == DUI_MSGTYPE_RETURN) {
    // Leaving an edit or pressing Return in it takes all three fields. These message types stop
    // here even from other controls and never reach the base.
    if (std::find(std::begin(kEdits), std::end(kEdits), name) != std::end(kEdits)) TakeTyped();
    return;
  }
  CAuxiliaryWnd::Notify(msg);
}

void CColorSelectWnd::OnClick(TNotifyUI& msg) {
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (name == "okbtn") {
    const CControlUI* preview = m_pm.FindControl(kPreview);
    // Without a palette the dialog closes with kAcceptedWithoutPalette and calls no handler, so
    // Pick answers nothing.
    if (m_pm.FindControl(kPalette) == nullptr) {
      Close(kAcceptedWithoutPalette);
      return;
    }
    // The accepted colour is the one the preview shows, and the handler gets it before Close.
    if (preview != nullptr) colour_ = preview->GetBkColor();
    if (acceptHandler_) acceptHandler_(colour_);
    Close(kAccepted);
    return;
  }
  if (name == "laterbtn") {
    Close(0);
    return;
  }
  CAuxiliaryWnd::OnClick(msg);  // "closebtn" and the other caption buttons
}

std::optional<uint32_t> CColorSelectWnd::Pick(HWND owner, uint32_t initial, int dpi, const std::string& userFile,
                                              const std::string& factoryFile) {
  auto window = std::make_unique<CColorSelectWnd>(userFile, factoryFile);
  CColorSelectWnd* dialog = window.get();  // alive until the modal loop ends
  std::optional<uint32_t> picked;
  // picked is captured by reference; the handler runs from OnClick inside RunModal, while picked
  // is still in scope.
  dialog->acceptHandler_ = [&picked](uint32_t colour) { picked = colour; };
  OpenParams params;
  params.owner = owner;
  params.title = "PalletDialog";
  params.cx = kWidth;
  params.cy = kHeight;
  params.dpi = dpi;
  // The setup gives the initial colour and hides the seven-colour choice, so a Pick never ends in
  // seven-colour mode.
  const unsigned result = RunModal(std::move(window), params, [&] {
    dialog->SetInitialColour(initial);
    dialog->SetSevenColourAllowed(false);
  });
  // Only kAccepted counts; kAcceptedWithoutPalette and 0 both give nothing.
  if (result != kAccepted) return std::nullopt;
  return picked;
}

std::optional<uint32_t> PickColour(HWND owner, uint32_t initial, int dpi, const std::string& userFile,
                                   const std::string& factoryFile) {
  return CColorSelectWnd::Pick(owner, initial, dpi, userFile, factoryFile);
}

std::optional<uint32_t> PickColour(HWND owner, uint32_t initial, int dpi) {
  const std::string user = koru::UserDataFolder();
  const std::string factory = koru::FactoryDataFolder();
  // An empty folder gives an empty path rather than the bare file name; otherwise the file name is
  // appended to the folder as returned.
  return PickColour(owner, initial, dpi, user.empty() ? std::string() : user + koru::ColourOptionFile::kFileName,
                    factory.empty() ? std::string() : factory + koru::ColourOptionFile::kFileName);
}
