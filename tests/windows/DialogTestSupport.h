#pragma once
// An owner window for the dialogs and a fixture on the headless host with the
// real skin. A test queues what the user does with Act(); each action runs on
// a window of its own inside the dialog's modal loop, as input would, so an
// action may also destroy the dialog's owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/SourceDir.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/WindowImplBase.h"

class CPaintManagerUI;

namespace koru::test {

// A plain window that runs queued actions, one per posted message.
class OwnerWindow : public WindowImplBase {
 public:
  static constexpr unsigned kRunAction = WM_USER + 7;
  // Runs `action` when the window's thread next handles its messages.
  void Queue(std::function<void()> action);
  bool deleteOnFinal = false;

 protected:
  std::string GetWindowClassName() const override { return "DialogOwner"; }
  std::string GetSkinFile() override;
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  std::vector<std::function<void()>> m_actions;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the owner at `dpi`, visible, at a known place.
  HWND OpenOwner(int dpi = 96);
  static OwnerWindow* OpenWindow(int dpi);
  // Queues `action` to run once the dialog is open (inside its modal loop),
  // on the actor window, which is not the owner.
  void Act(std::function<void()> action);
  // The open message box's window, peer and paint manager.
  static HWND Box();
  static HeadlessWindowPeer& BoxPeer();
  static CPaintManagerUI& BoxManager();

  HeadlessWindowBackend* backend = nullptr;
  OwnerWindow* actor = nullptr;
  HWND actorHwnd = nullptr;
  OwnerWindow* owner = nullptr;  // deletes itself when the test destroys it
  HWND ownerHwnd = nullptr;
};

}  // namespace koru::test
