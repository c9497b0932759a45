/*
 * Builds and runs the modal message box. Show creates the window, fills its title, text and
 * buttons in the setup passed to RunModal, and maps the end code to 1 or 0. OnClick turns confirm
 * into 1 and cancel into 0. ShowNumberMessageBox puts a number into a translated text before
 * showing it.
 */
#include "windows/CMsgWnd.h"

#include <memory>

#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CResourceManager.h"
#include "windows/NumberText.h"

using koru::ui::EqualsNoCase;

HWND CMsgWnd::OpenBox() { return OpenDialogOf("MsgWnd"); }

void CMsgWnd::SetTitle(std::string_view title) {
  if (title.empty()) return;
  if (CControlUI* label = m_pm.FindControl("MessageTitle")) label->SetText(title);
}

void CMsgWnd::SetText(std::string_view text, bool isResource) {
  if (text.empty()) return;
  if (CControlUI* label = m_pm.FindControl("MessageText")) {
    // The mode first: the text is then kept as an identifier and translated when shown.
    label->SetResourceText(isResource);
    label->SetText(text);
  }
}

void CMsgWnd::SetButtonMode(int buttonMode) {
  CControlUI* cancel = m_pm.FindControl("cancel_btn");
  if (cancel == nullptr) return;
  if (buttonMode == kMsgConfirmOnly) cancel->SetVisible(false);
  if (buttonMode == kMsgConfirmCancel) cancel->SetVisible(true);
}

void CMsgWnd::OnClick(TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  // Button names compare without regard to case.
  if (EqualsNoCase(name, "confirm_btn")) {
    Close(1);
  } else if (EqualsNoCase(name, "cancel_btn")) {
    Close(0);
  } else {
    CAuxiliaryWnd::OnClick(msg);  // the caption buttons
  }
}

int CMsgWnd::Show(HWND parent, std::string_view title, std::string_view text, int dpi, bool textIsResource,
                  int buttonMode) {
  auto box = std::make_unique<CMsgWnd>();
  CMsgWnd* window = box.get();  // alive until the modal loop runs
  OpenParams params;
  params.owner = parent;
  params.title = "msgwnd";
  params.dpi = dpi;
  const unsigned result = RunModal(std::move(box), params, [&] {
    window->SetTitle(title);
    window->SetText(text, textIsResource);
    window->SetButtonMode(buttonMode);
  });
  // Any end code other than 1 answers 0.
  return result == 1 ? 1 : 0;
}

int ShowMessageBox(HWND parent, std::string_view title, std::string_view text, int dpi, bool textIsResource,
                   int buttonMode) {
  return CMsgWnd::Show(parent, title, text, dpi, textIsResource, buttonMode);
}

int ShowNumberMessageBox(HWND parent, std::string_view textId, long long number, int dpi, int buttonMode) {
  // The text is translated and the number put in here, so it goes on as plain text (textIsResource
  // false). The empty title keeps the markup's own.
  const std::string text = koru::FormatTextWithNumber(CResourceManager::GetInstance().GetText(textId), number);
  return ShowMessageBox(parent, {}, text, dpi, false, buttonMode);
}
