#pragma once
// The audio style window: the four colour styles of the audio companion, their
// names and red, green and blue levels 0..9. The style picked is the one in
// use. "okbtn" accepts (1); "closebtn" and the window manager's close cancel (0).
#include <functional>
#include <optional>
#include <string_view>

#include "profiles/AudioStyleFile.h"
#include "windows/CAuxiliaryWnd.h"

class CMusicWnd : public CAuxiliaryWnd {
 public:
  static constexpr int kWidth = 369;
  static constexpr int kHeight = 276;

  // Runs the window modally over `owner` with `styles`; the edited styles
  // when the user accepted, nothing otherwise (or when one is already open).
  static std::optional<koru::AudioStyleSet> Edit(HWND owner, const koru::AudioStyleSet& styles, int dpi);
  // The open window of this thread, or null.
  static HWND OpenWindow();

  void SetStyles(const koru::AudioStyleSet& styles);
  // Whether the markup has the style options and the three sliders.
  bool HasControls();
  const koru::AudioStyleSet& Styles() const { return styles_; }

 protected:
  std::string GetWindowClassName() const override { return "MusicWnd"; }
  std::string GetSkinFile() override { return "XML_MUSIC"; }
  std::string_view DpiErrorLine() const override { return "SET_WND DPI SET ERROR"; }
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

 private:
  // The picked style's option and levels, and the four names (silent).
  void ShowStyles();
  void PickStyle(int style);
  void TakeLevel(int component);
  void TakeName(int style);

  koru::AudioStyleSet styles_;
  std::function<void(const koru::AudioStyleSet&)> acceptHandler_;
};
