#pragma once
// The settings window: the interface language and the update area.
//
// The program does not update itself here: the list shows, read only, the
// program's version and the firmware of each connected device, and the hint
// says that updates come with the distribution's packages. An outside updater
// may still add rows the user can tick (AddUpdateItem) and report its
// progress with the update-progress message, which the main window passes on:
// wParam 1 the item is done, 2 a check of the result, 3 it failed, 4 lParam
// is its progress in percent. While a confirmed item waits for its update the
// window cannot be closed; otherwise it always can, and closing it (by its
// buttons or the window manager) ends only this window.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "windows/CAuxiliaryWnd.h"

class COptionUI;

class CUpdateInfoListItemUI;

class CSetWnd : public CAuxiliaryWnd {
 public:
  static constexpr int kWidth = 630;
  static constexpr int kHeight = 500;
  // The window's place: its right edge this far inside the main window's,
  // its top this far below the main window's top (logical pixels).
  static constexpr int kRightInset = 30;
  static constexpr int kTopOffset = 60;
  // How long the ring may spin while nobody answers.
  static constexpr unsigned kBusyLimitMs = 30000;
  static constexpr const char* kUpdateTimeFile = "updatetime.config";

  enum State { kChecking = 0, kUpdateAvailable = 1, kNoUpdate = 2, kUpdating = 3, kLatest = 4 };

  struct Language {
    int index = 0;       // its position in "Language.config": what the main window is told
    std::string textId;  // its name, a language text
  };
  struct Row {
    std::string nameTextId;  // a language text: the device's kind, or the program
    std::string version;
  };
  struct Options {
    HWND mainWindow = nullptr;
    int dpi = kDefaultDpi;
    int currentLanguage = -1;
    std::vector<Language> languages;  // only those whose text file ships
    std::vector<Row> rows;            // the program and the connected devices
    // Centred on the main window, or at its right edge.
    bool centred = true;
    // Where "updatetime.config" lies; empty: the user's data folder.
    std::string updateTimePath;
    // Today, for the first opening's date; null: the clock.
    std::function<std::time_t()> now;
    // The OpenRGB server: whether it runs, and the user's choice (answers
    // whether it runs as asked; null hides the choice).
    bool openRgbServer = false;
    std::function<bool(bool on)> setOpenRgbServer;
  };

  // Runs the window modally; 0 at once when one is already open.
  static unsigned Show(const Options& options);
  static HWND OpenWindow();
  // Whether the user confirmed an update in this process.
  static bool UpdateRequested();
  // The date "updatetime.config" keeps, written on the first opening ("2024-2-21").
  static std::string ReadOrWriteFirstDate(const std::string& path, std::time_t now);

  // For an outside updater: a row the user may tick.
  CUpdateInfoListItemUI* AddUpdateItem(const std::string& name, const std::string& version,
                                       const std::string& newVersion);
  void ShowUpdateState(int state);
  int UpdateState() const { return state_; }
  const std::string& LastUpdateDate() const { return date_; }
  std::vector<CUpdateInfoListItemUI*> Items();
  // A confirmed item still waits for its update.
  bool IsUpdateRunning();

 protected:
  std::string GetWindowClassName() const override { return "SetWnd"; }
  std::string GetSkinFile() override { return "XML\\setwnd.xml"; }
  std::string_view DpiErrorLine() const override { return "SET_WND DPI SET ERROR"; }
  CControlUI* CreateControl(std::string_view className) override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  void OnLanguageChanged() override;
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void Prepare(const Options& options);
  void FillLanguages(const std::vector<Language>& languages, int current);
  void OnLanguagePicked();
  void OnOpenRgbPicked(COptionUI& check);
  void OnTickChanged();
  void ConfirmUpdate();
  void OnProgress(WPARAM step, LPARAM value);
  void ShowConfirmButton(bool on);
  void HideHint();

  HWND mainWindow_ = nullptr;
  std::function<bool(bool on)> setOpenRgbServer_;
  int state_ = kNoUpdate;
  std::string date_;
  int result_ = 0;
};
