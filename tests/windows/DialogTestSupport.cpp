/*
 * Gives dialog tests a headless host with the real skin and English texts, plus an actor window
 * that runs test actions from inside a dialog's modal loop. Queue stores an action and posts
 * kRunAction, and each such message runs the oldest stored action. SetUp must run first. TearDown
 * destroys the owner and actor, drains messages, then checks that no message box is left.
 */
#include "tests/windows/DialogTestSupport.h"

#include <cstdlib>
#include <stdexcept>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/headless/HeadlessWindow.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CMsgWnd.h"

// Fontconfig keeps a cache for the life of the process that the leak checker
// reports at exit; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace koru::test {

std::string OwnerWindow::GetSkinFile() {
  return R"(<Window size="600,400"><VerticalLayout name="owner_root" bkcolor="#FF0B0E13"/></Window>)";
}

LRESULT OwnerWindow::HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (message != kRunAction) return WindowImplBase::HandleCustomMessage(message, wParam, lParam, handled);
  handled = true;
  if (!m_actions.empty()) {
    // The action is moved out and erased before it runs, because it may open a dialog whose modal
    // loop handles more kRunAction messages here, and those must get the next action rather than
    // this one again.
    std::function<void()> action = std::move(m_actions.front());
    m_actions.erase(m_actions.begin());
    action();
  }
  return 0;
}

void OwnerWindow::Queue(std::function<void()> action) {
  m_actions.push_back(std::move(action));
  PostMessage(kRunAction, 0, 0);
}

void OwnerWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The object is deleted only after the base handler is done with it; afterwards pointers to it
  // dangle, so callers test the HWND with IsWindow first.
  if (deleteOnFinal) delete this;
}

void DialogTest::SetUp() {
  backend = &UseHeadlessWindowBackend();
  CPaintManagerUI::SetResourcePath(SourceDir() + "/skin");
  ASSERT_TRUE(CResourceManager::GetInstance().LoadResource(SourceDir() + "/skin"));
  ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage("lan_en.xml"));
  // The dialogs take their fonts and styles from the main window's markup, as in the program.
  HeadlessWindow main;
  // This window lives only for this scope; loading it gives the dialogs the main markup's fonts
  // and styles.
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  actor = OpenWindow(96);
  actorHwnd = actor->GetHWND();
  DispatchPendingMessages();
}

void DialogTest::TearDown() {
  // Each pointer is used only while its HWND still exists, since the object deletes itself on its
  // final message.
  if (ownerHwnd != nullptr && ::IsWindow(ownerHwnd)) owner->DestroyWindow();
  if (actorHwnd != nullptr && ::IsWindow(actorHwnd)) actor->DestroyWindow();
  DispatchPendingMessages();
  EXPECT_EQ(CMsgWnd::OpenBox(), nullptr) << "a message box outlived its test";
  // Clears loaded texts so a language a test switched to does not carry into the next test.
  CResourceManager::GetInstance().ResetTexts();
}

OwnerWindow* DialogTest::OpenWindow(int dpi) {
  auto* window = new OwnerWindow;
  window->deleteOnFinal = true;
  window->Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0, 200, 100, 600, 400);
  window->SetDPI(dpi);
  return window;
}

HWND DialogTest::OpenOwner(int dpi) {
  owner = OpenWindow(dpi);
  ownerHwnd = owner->GetHWND();
  DispatchPendingMessages();  // the owner takes its size at its DPI
  return ownerHwnd;
}

void DialogTest::Act(std::function<void()> action) { actor->Queue(std::move(action)); }

HWND DialogTest::Box() { return CMsgWnd::OpenBox(); }

HeadlessWindowPeer& DialogTest::BoxPeer() {
  HeadlessWindowPeer* peer = HeadlessWindowBackend::PeerOf(Box());
  if (peer == nullptr) throw std::runtime_error("no message box is open");
  return *peer;
}

CPaintManagerUI& DialogTest::BoxManager() {
  auto* box = dynamic_cast<WindowImplBase*>(WindowFromHandle(Box()));
  if (box == nullptr) throw std::runtime_error("no message box is open");
  return box->GetPaintManager();
}

}  // namespace koru::test
