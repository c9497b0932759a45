#pragma once
// The base of the program's dialogs (message box, colour picker, settings,
// audio styles). Each opens modally over its owner, centred on it, at the DPI
// its opener asks for, and only one of a kind is open at a time. The DPI goes
// to the dialog's own paint manager only: the owner keeps its scale. Closing
// it by the window manager or "closebtn" ends the dialog with 0, never the
// program. The language message relayouts it.
//
// A dialog is made per use with new and deletes itself when it closes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/window/WindowImplBase.h"

// The main window's language-changed message (wParam: language index); the
// main window and the settings window send it to the dialogs they know.
inline constexpr unsigned kDialogLanguageChanged = 0x0C11;

class CAuxiliaryWnd : public WindowImplBase {
 public:
  static constexpr int kDefaultDpi = 96;

  // The DPI a dialog uses for a requested value: the value when it is one of
  // 48, 72, 96, 120, 144, 168 and 192, else 96 after writing `errorLine` to
  // the debug output.
  static int AcceptedDpi(int requested, std::string_view errorLine);
  // Scales this window (and no other) to the accepted DPI for `requested` and
  // resizes it to match.
  void ApplyDpi(int requested);
  int GetDpi() const { return m_pm.GetDPI(); }

  // The open dialog of a kind (its window class name) on this thread, or null.
  static HWND OpenDialogOf(std::string_view className);
  // Closes every open dialog of this thread with 0 (posted): for an owner that
  // is about to go.
  static void CloseOpenDialogs();
  // Passes the language-changed message on to every open dialog of this thread.
  static void NotifyLanguageChanged(WPARAM language);

 protected:
  struct OpenParams {
    HWND owner = nullptr;
    std::string_view title;
    int cx = CW_USEDEFAULT;  // device pixels; the default is the markup's size
    int cy = CW_USEDEFAULT;
    int dpi = kDefaultDpi;
    // Places the window once it has its size; null centres it on the owner.
    std::function<void(CAuxiliaryWnd&)> place;
  };
  // Creates `dialog` owned by params.owner, lets `prepare` fill it in, applies
  // the DPI, centres it on the owner and runs it modally. Answers the result it
  // was closed with; 0 when one of its kind is already open (it is then not
  // opened at all), when a quit request ended the loop (the dialog is closed),
  // or when the owner went while it was open, since the answer was for a
  // window that is gone. Nothing of the dialog is touched after it returns.
  static unsigned RunModal(std::unique_ptr<CAuxiliaryWnd> dialog, const OpenParams& params,
                           const std::function<void()>& prepare);

  // The debug line for a refused DPI, e.g. "SET_WND DPI SET ERROR".
  virtual std::string_view DpiErrorLine() const = 0;
  // The current language changed: the texts are already re-resolved; the
  // default lays the window out again and repaints it.
  virtual void OnLanguageChanged();

  LRESULT HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSysCommand(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hWnd) override;
};
