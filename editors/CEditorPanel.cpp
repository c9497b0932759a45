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

}  // namespace koru
