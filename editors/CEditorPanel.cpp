#include "editors/CEditorPanel.h"

#include "windows/CMsgWnd.h"

namespace koru {

IPanelPage* CEditorPanel::ConfirmOnPage(HWND owner, std::string_view textId, int dpi) const {
  if (Page() == nullptr) return nullptr;
  const int answer = ShowMessageBox(owner, {}, textId, dpi, true, kMsgConfirmCancel);
  return answer == 1 ? Page() : nullptr;
}

}  // namespace koru
