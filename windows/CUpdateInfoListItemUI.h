#pragma once
// One row of the settings window's update list: a device (or the program),
// its version, the version an update would bring, a progress bar while it
// updates, and the check box "check_name_select" that picks it for an update.
// A row the user cannot update shows no check box.
#include <string>

#include "toolkit/controls/CListContainerElementUI.h"

class CCheckBoxUI;
class CLabelUI;
class CProgressUI;

class CUpdateInfoListItemUI : public CListContainerElementUI {
 public:
  // Statuses: 1 and 2 idle, 3 confirmed for the update, 7 updated, 8 failed.
  static constexpr int kIdle = 1;
  static constexpr int kIdleWithUpdate = 2;
  static constexpr int kConfirmed = 3;
  static constexpr int kUpdated = 7;
  static constexpr int kFailed = 8;
  static constexpr int kRowHeight = 36;

  // `name` is a language text when `nameIsTextId`.
  CUpdateInfoListItemUI(std::string name, bool nameIsTextId, std::string version, std::string newVersion,
                        bool updatable);

  int Status() const { return status_; }
  void SetStatus(int status);
  bool IsIdle() const;
  bool IsUpdatable() const { return updatable_; }
  bool IsTicked() const;
  // The program's own change: reports nothing.
  void SetTicked(bool ticked);
  void EnableTick(bool enabled);
  bool IsTickEnabled() const;
  CCheckBoxUI* Tick() const { return tick_; }
  const std::string& DeviceName() const { return name_; }
  const std::string& Version() const { return version_; }
  const std::string& NewVersion() const { return newVersion_; }
  // The update went in: the new version is the current one.
  void TakeNewVersion();
  void SetProgress(int percent);
  int Progress() const;

 private:
  std::string name_;
  std::string version_;
  std::string newVersion_;
  bool updatable_;
  int status_ = kIdle;
  CCheckBoxUI* tick_ = nullptr;
  CLabelUI* versionLabel_ = nullptr;
  CLabelUI* newVersionLabel_ = nullptr;
  CProgressUI* progress_ = nullptr;
};
