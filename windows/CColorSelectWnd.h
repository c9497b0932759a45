#pragma once
// The colour picker: a continuous palette, red, green and blue fields, twenty
// preset colours and twenty slots of collected colours, and for callers that
// allow it a seven-colour (rainbow) choice. Presets, collected colours and the
// slots selected persist in the colour file (profiles/ColourOptionFile.h)
// and are saved as they change, whether the dialog is then accepted or not.
// "okbtn" accepts (1); "closebtn", "laterbtn" and the window manager's close
// cancel (0) and end only the dialog.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/ColourOptionFile.h"
#include "windows/CAuxiliaryWnd.h"

class CColorSelectWnd : public CAuxiliaryWnd {
 public:
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 432;
  static constexpr int kSlots = koru::ColourOptions::kSlots;
  // What the modal loop ends with.
  static constexpr unsigned kAccepted = 1;
  static constexpr unsigned kAcceptedWithoutPalette = 2;

  // The colour file's user and factory copies.
  CColorSelectWnd(std::string userFile, std::string factoryFile);

  // Runs the picker modally (see PickColour below).
  static std::optional<uint32_t> Pick(HWND owner, uint32_t initial, int dpi, const std::string& userFile,
                                      const std::string& factoryFile);
  // The open picker of this thread, or null.
  static HWND OpenWindow();

  void SetInitialColour(uint32_t argb);
  void SetSevenColourAllowed(bool allowed);
  uint32_t GetColour() const { return colour_; }
  bool IsSevenColour() const { return sevenColour_; }

 protected:
  std::string GetWindowClassName() const override { return "ColorSelectWnd"; }
  std::string GetSkinFile() override { return "XML_PALLET"; }
  std::string_view DpiErrorLine() const override { return "SET_WND DPI SET ERROR"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

 private:
  // The colour file onto the options.
  void LoadOptions();
  void SaveOptions();
  void ShowColour(bool palette);
  void ShowPreview();
  void PickPreset(int slot);
  void PickCollected(int slot);
  void TakeTyped();
  // The current colour into the selected collected slot, when that slot is selected.
  void UpdateCollected();
  void SetSevenColour(bool on);

  std::string userFile_;
  std::string factoryFile_;
  uint32_t colour_ = 0xFFFF0000;
  int presetSelected_ = koru::ColourOptions::kDefaultPreset;
  int collectedSelected_ = koru::ColourOptions::kDefaultCollected;
  bool sevenColour_ = false;
  // Takes the colour accepted while the window still exists.
  std::function<void(uint32_t)> acceptHandler_;
};

// Opens the picker modally over `owner` at its DPI on `initial` (ARGB), the
// seven-colour choice hidden, with the colour file of the user's data folder.
// The colour picked when the user accepted; nothing when cancelled, when a
// picker is already open, or when the owner went meanwhile.
std::optional<uint32_t> PickColour(HWND owner, uint32_t initial, int dpi);
// The same with the colour file's copies named.
std::optional<uint32_t> PickColour(HWND owner, uint32_t initial, int dpi, const std::string& userFile,
                                   const std::string& factoryFile);
