#pragma once
// What every editor panel shares, whatever control it is built as: the page
// it edits, reached through koru::IPanelPage and kept as a handle, never as a
// pointer, and questions whose answer counts only while the page is still
// there. Filling its controls from the page runs inside
// CPaintManagerUI::SilentFill, so the panel's own handlers never hear it.
#include <string_view>

#include "devices/IPanelPage.h"
#include "devices/PageHandle.h"
#include "toolkit/window/WindowTypes.h"

namespace koru {

// Where a panel's message boxes open: over the main window, at its scale.
struct DialogOwner {
  HWND window = nullptr;
  int dpi = 96;
};

class CEditorPanel {
 public:
  virtual ~CEditorPanel() = default;

  void BindPage(const IPanelPage& page) { page_ = page.Handle(); }
  // The page, or null once it has been destroyed.
  IPanelPage* Page() const { return page_.Get(); }
  // The page's sound operations; null without a page or for a kind without sound.
  IHeadsetAudio* PageAudio() const {
    IPanelPage* page = Page();
    return page != nullptr ? page->HeadsetAudio() : nullptr;
  }

 protected:
  // Asks `textId` (a language text) with the message box, confirm and cancel.
  // The box runs a nested loop in which the device may go: the page comes
  // back only when the user confirmed and the page is still there.
  IPanelPage* ConfirmOnPage(HWND owner, std::string_view textId, int dpi) const;
  // Tells the user a language text (with `number` put in, when given) and
  // answers the page if it is still there once the box is closed.
  IPanelPage* TellOnPage(DialogOwner owner, std::string_view textId) const;
  IPanelPage* TellNumberOnPage(DialogOwner owner, std::string_view textId, long long number) const;
  // Saving the keys: the macros they use go to the device, then the key
  // tables, and the profile is saved. A macro image too large (its events too
  // many, > 0) is told and stops before the key tables; other failures are
  // told and the save goes on. Answers the macro download's result.
  int SaveKeysOnPage(DialogOwner owner) const;

 private:
  PageHandle page_;
};

}  // namespace koru
