/*
 * Implements the panel's message boxes and the key save. After each box closes, the page is read
 * again through its handle, because the box's nested loop may outlive the page.
 */
#include "editors/CEditorPanel.h"

#include "windows/CMsgWnd.h"

namespace koru {

IPanelPage* CEditorPanel::ConfirmOnPage(HWND owner, std::string_view textId, int dpi) const {
  if (Page() == nullptr) return nullptr;
  const int answer = ShowMessageBox(owner, {}, textId, dpi, true, kMsgConfirmCancel);
  return answer == 1 ? Page() : nullptr;
}

IPanelPage* CEditorPanel::TellOnPage(DialogOwner owner, std::string_view textId) const {
  if (Page() == nullptr) return nullptr;
  ShowMessageBox(owner.window, {}, textId, owner.dpi, true, kMsgConfirmOnly);
  return Page();
}

IPanelPage* CEditorPanel::TellNumberOnPage(DialogOwner owner, std::string_view textId, long long number) const {
  if (Page() == nullptr) return nullptr;
  ShowNumberMessageBox(owner.window, textId, number, owner.dpi, kMsgConfirmOnly);
  return Page();
}

// A result of zero goes straight to the key tables and the save. A positive count is told with its
// number and stops there. A negative result is told, and the save goes on only if the page
// outlived the box.
int CEditorPanel::SaveKeysOnPage(DialogOwner owner) const {
  IPanelPage* page = Page();
  if (page == nullptr) return 0;
  const int macros = page->DownloadUsedMacros();
  if (macros > 0) {
    TellNumberOnPage(owner, "message_text_16", macros);
    return macros;
  }
  if (macros == IPanelPage::kNoMacroMemory) page = TellOnPage(owner, "message_text_7");
  if (macros < 0 && macros != IPanelPage::kNoMacroMemory) page = TellOnPage(owner, "message_text_macro_not_sent");
  if (page == nullptr) return macros;
  page->DownloadKeyAssignments(0);
  page->SaveProfile();
  return macros;
}

}  // namespace koru
