#pragma once
// The message box: every confirmation and error the program shows. It holds a
// title, a text (usually a language identifier such as "message_text_22") and
// a confirm button, with or without a cancel button.
#include <string_view>

#include "windows/CAuxiliaryWnd.h"

// Button modes of ShowMessageBox; any other value keeps the markup's buttons.
inline constexpr int kMsgConfirmOnly = 0;
inline constexpr int kMsgConfirmCancel = 1;

class CMsgWnd : public CAuxiliaryWnd {
 public:
  CMsgWnd() = default;

  // The handle of the open message box of this thread, or null.
  static HWND OpenBox();
  // What ShowMessageBox does.
  static int Show(HWND parent, std::string_view title, std::string_view text, int dpi, bool textIsResource,
                  int buttonMode);

  // Each leaves the markup's own text when given an empty one.
  void SetTitle(std::string_view title);
  void SetText(std::string_view text, bool isResource);
  void SetButtonMode(int buttonMode);

 protected:
  std::string GetWindowClassName() const override { return "MsgWnd"; }
  std::string GetSkinFile() override { return "XML_MSG"; }
  std::string_view DpiErrorLine() const override { return "MSG_WND DPI SET ERROR"; }
  void OnClick(TNotifyUI& msg) override;
};

// Shows a modal message box over `parent` (may be null) at the caller's DPI.
// `text` is a language identifier when `textIsResource`, else shown as it is.
// Answers 1 when the user confirmed, 0 for cancel, the close button, the
// window manager's close or any other end; also 0 at once, without a box,
// while another message box is open, and 0 when `parent` went meanwhile.
int ShowMessageBox(HWND parent, std::string_view title, std::string_view text, int dpi, bool textIsResource,
                   int buttonMode);

// Shows the language text `textId`, which carries one number ("{0}"), with
// `number` in it, as plain text; answers as ShowMessageBox.
int ShowNumberMessageBox(HWND parent, std::string_view textId, long long number, int dpi,
                         int buttonMode = kMsgConfirmOnly);
