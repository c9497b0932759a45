#pragma once
// The skin frame: a small popup below the main window's "skinbtn" that
// changes the main window's background to a picture of the skin, a plain
// colour, a PNG of the user's or the default picture. It publishes the choice
// on the skin-change subject and keeps it in "main.ini" (section
// "SKINIMAGE"), which the main window reads at start. It closes when it loses
// the focus and deletes itself.
#include <functional>
#include <optional>
#include <string>

#include "app/SkinChange.h"
#include "toolkit/window/WindowImplBase.h"

struct SkinFrameServices {
  // Asks for a picture file; nothing when the user cancelled. Null: the open-file dialog.
  std::function<std::optional<std::string>()> chooseFile;
  // Where the choice is kept; empty: "main.ini" in the user's data folder.
  std::string settingsPath;
};

class CSkinFrame : public WindowImplBase {
 public:
  static constexpr const char* kDefaultBackground = "common/background.png";
  static constexpr const char* kSettingsFile = "main.ini";

  // Opens the popup below `anchor` (a control of `owner`'s window), its right
  // edge on the anchor's; answers its window (null when it could not be made).
  static HWND Open(HWND owner, CControlUI* anchor, SkinFrameServices services = {});
  // The open popup of this thread, or null.
  static HWND OpenFrame();

  // "main.ini" in the user's data folder ("" without a home).
  static std::string DefaultSettingsPath();
  // The background kept in the settings file: a picture or a colour; nothing
  // for the default picture or an unusable file.
  static std::optional<SkinChangedParam> StoredBackground(const std::string& settingsPath);
  static bool StoreBackground(const std::string& settingsPath, const SkinChangedParam& background, bool reset = false);
  // The background image string for a picture file, or nothing when the path
  // cannot be one.
  static std::optional<std::string> ImageStringForPath(const std::string& path);

  void Notify(TNotifyUI& msg) override;

 protected:
  std::string GetWindowClassName() const override { return "UISkinFrame"; }
  unsigned GetClassStyle() const override { return 0x0008; }  // double clicks
  std::string GetSkinFile() override { return "XML\\skin.xml"; }
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  CSkinFrame(HWND owner, SkinFrameServices services);
  void Place(const UIRect& anchorInOwner);
  void Choose(const SkinChangedParam& background, bool keep, bool reset = false);
  void ChooseCustomFile();

  HWND owner_;
  SkinFrameServices services_;
  bool closing_ = false;
};
