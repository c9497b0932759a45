/*
 * Supplies a window and a fixture for toolkit window tests. TestWindow loads its layout from a
 * markup string and lets a test hook in through onInit, onMessage and onFinal. Its custom-message
 * handler records each message from WM_USER up, and WM_COPYDATA, with the handling thread's id,
 * under a mutex so another thread may call Seen at any time. Clicks and timer ids are appended
 * without that mutex. WindowTest::SetUp installs the headless backend, the skin and an empty queue
 * before each test, and Peer reaches the headless peer behind a window.
 */
#pragma once
// A toolkit window for tests: built from markup text, recording every message
// its custom handler sees and the thread that handled it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SourceDir.h"  // SkinDir(), for the real "menu.xml"
#include "toolkit/core/CControlUI.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/WindowImplBase.h"

namespace koru::test {

// A 300 by 200 window whose top 30 pixels are caption, with caption buttons and an "ok_btn" to
// click; "restorebtn" starts hidden.
inline constexpr const char* kTestWindowMarkup = R"(<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout name="root" bkcolor="#FF202428">
    <HorizontalLayout height="30">
      <Label name="title" text="Test"/>
      <Button name="minbtn" width="30"/>
      <Button name="maxbtn" width="30"/>
      <Button name="restorebtn" width="30" visible="false"/>
      <Button name="closebtn" width="30"/>
    </HorizontalLayout>
    <Button name="ok_btn" text="OK" height="40"/>
  </VerticalLayout>
</Window>)";

// One call to the custom handler as seen: its arguments and the thread that ran it, so tests can
// check which thread handled a message.
struct SeenMessage {
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::thread::id thread;
};

class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::string markup = kTestWindowMarkup) : m_markup(std::move(markup)) {}

  // Messages from WM_USER up, as the custom handler saw them.
  std::vector<SeenMessage> Seen() const {
    // Returns a copy taken under the lock, so a test thread can inspect it while the window's
    // thread keeps appending.
    std::lock_guard lock(m_mutex);
    return m_seen;
  }
  // Runs for each message from WM_USER up (and WM_TIMER); answers the message's result.
  std::function<LRESULT(unsigned, WPARAM, LPARAM)> onMessage;
  std::function<void()> onInit;
  std::function<void()> onFinal;
  std::vector<std::string> clicks;
  std::vector<unsigned> timers;
  bool deleteOnFinal = false;

 protected:
  std::string GetWindowClassName() const override { return "TestWnd"; }
  std::string GetSkinFile() override { return m_markup; }
  void InitWindow() override {
    if (onInit) onInit();
  }
  void OnClick(TNotifyUI& msg) override {
    clicks.push_back(msg.pSender->GetName());
    WindowImplBase::OnClick(msg);
  }
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // WM_COPYDATA lies below WM_USER yet is recorded as well; every other system message goes to
    // the base handler unrecorded.
    if (message < WM_USER && message != WM_COPYDATA)
      return WindowImplBase::HandleCustomMessage(message, wParam, lParam, handled);
    {
      std::lock_guard lock(m_mutex);
      m_seen.push_back({message, wParam, lParam, std::this_thread::get_id()});
    }
    handled = true;
    // With no onMessage hook set, each recorded message is answered with 0.
    return onMessage ? onMessage(message, wParam, lParam) : 0;
  }
  LRESULT OnTimer(unsigned, WPARAM wParam, LPARAM, bool& handled) override {
    handled = true;
    timers.push_back(static_cast<unsigned>(wParam));
    // The hook's result is dropped here, and it sees an lParam of 0.
    if (onMessage) onMessage(WM_TIMER, wParam, 0);
    return 0;
  }
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    if (onFinal) onFinal();
    // Deleting comes last because no member may be touched afterwards; set deleteOnFinal only on a
    // window made with new.
    if (deleteOnFinal) delete this;
  }

 private:
  std::string m_markup;
  // Mutable so that the const Seen can lock it.
  mutable std::mutex m_mutex;
  std::vector<SeenMessage> m_seen;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  HeadlessWindowBackend& Backend() { return *m_backend; }
  HeadlessWindowPeer& Peer(HWND hwnd);

 private:
  HeadlessWindowBackend* m_backend = nullptr;
};

}  // namespace koru::test
