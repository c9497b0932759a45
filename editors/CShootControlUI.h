#pragma once
// The recoil pattern panel of the mouse page: four guns of 30 shots, each
// shot a horizontal and a vertical correction with their directions and a
// delay. The patterns are files (profiles/ShootPattern.h) that the panel
// edits in place: nothing is cached, every shot shown is read from its file
// and every edit left rewrites it. Saving sends the four patterns to the
// mouse through the page.
#include <string>
#include <string_view>

#include "devices/IShootPanel.h"
#include "editors/CEditorPanel.h"
#include "profiles/CheckedCopy.h"
#include "profiles/ShootPattern.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CShootControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::IShootPanel {
 public:
  static constexpr std::string_view kInterface = "ShootSetControl";
  static constexpr int kGuns = koru::ShootPattern::kGuns;
  static constexpr int kShots = koru::ShootPattern::kShots;
  // The file dialogs' filter.
  static constexpr const char* kFilterText = "Shoot Files(*.shoot)";
  static constexpr const char* kFilterPatterns = "*.shoot;";
  enum Axis { kHorizontal, kVertical };

  ~CShootControlUI() override;
  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- IShootPanel
  // The folders, then InitShootPanel.
  void SetShootFolders(const std::string& userFolder, const std::string& factoryFolder) override;
  void BindShootPage(const koru::IPanelPage& page) override { BindPage(page); }

  void SetShootFolder(const std::string& folder) { folder_ = folder; }
  void SetShootDefaultFolder(const std::string& folder) { defaultFolder_ = folder; }
  // Looks the controls up, gives every gun without a usable pattern the
  // factory one, and shows gun 0, shot 0.
  void InitShootPanel();
  bool HasAllControls() const { return allControls_; }
  int SelectedGun() const { return gun_; }
  int SelectedShot() const { return shot_; }
  std::string GunFile(int gun) const;
  std::string DefaultGunFile(int gun) const;

  // Indices out of range are clamped.
  void SelectGun(int gun);
  void SelectShot(int shot);
  void PreviousShot() { SelectShot(shot_ - 1); }
  void NextShot() { SelectShot(shot_ + 1); }
  // The selected shot of the selected gun, from its file, on the controls.
  void ShowShot();
  // The edits (clamped, and shown clamped) and directions into the file.
  bool SaveShot();
  // Each copies through the safe copy: the target keeps its old content
  // unless a whole, checked pattern replaced it.
  koru::CopyResult ResetGun(int gun);
  koru::CopyResult ImportGun(const std::string& path);
  koru::CopyResult ExportGun(const std::string& path) const;
  void UpdateDirectionText(Axis axis);

  // ---- The user's actions, routed by the main window
  void OnGunChosen(int gun);
  void OnShotChosen(int shot) { SelectShot(shot); }
  void OnPreviousShot() { PreviousShot(); }
  void OnNextShot() { NextShot(); }
  void OnValueTyped() { SaveShot(); }
  void OnDirectionChanged(Axis axis) { UpdateDirectionText(axis); }
  // The save button: the shot being typed into its file; then, with what
  // sending the patterns to the mouse answered (0 sent, 1 a pattern too
  // long, else not sent), a failure told.
  void OnSaving() { SaveShot(); }
  void OnSent(koru::DialogOwner owner, int result);
  void OnReset(koru::DialogOwner owner);
  void OnImport(koru::DialogOwner owner);
  void OnExport(koru::DialogOwner owner);

 private:
  template <class T = CControlUI>
  T* Find(std::string_view name) const;
  void ShowValues(const koru::ShotValues& values);
  // A failed copy is told; "" for none.
  void TellCopyResult(koru::DialogOwner owner, koru::CopyResult result, std::string_view badSourceText);

  std::string folder_;
  std::string defaultFolder_;
  int gun_ = 0;
  int shot_ = 0;  // the shown shot; a valid index from the start
  bool allControls_ = false;
  bool groupsOwned_ = false;
};
