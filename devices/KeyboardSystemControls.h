#pragma once
// The controls of the keyboard's system page, and the Fn layer switch of its
// key page, found by name inside the page on first use and kept. They show
// the page's values; the user's changes reach the page through the main
// window's handlers, which read the controls themselves.
#include <functional>
#include <string>
#include <string_view>

#include "profiles/ProfileRecords.h"

class CContainerUI;
class CControlUI;
class CEditUI;
class CLabelUI;
class COptionUI;
class CSliderUI;

namespace koru {

// A language text by its identifier, as the page's controls show it.
using TextOf = std::function<std::string(std::string_view id)>;

class CKeyboardSystemControls {
 public:
  static constexpr int kChoices = 4;  // repeat delays and polling rates

  struct Values {
    KeyboardSystemStages stages;
    int voiceSensitivity = 0;
    bool fnKeyset = false;
  };

  explicit CKeyboardSystemControls(CContainerUI& page) : page_(page) {}

  // Shows every value. The caller keeps the paint manager silent, so no
  // control tells anyone it changed.
  void Fill(const Values& values, const TextOf& textOf);
  // The label under the delay options, for the delay shown.
  void ShowRepeatDelayTime(int delay, const TextOf& textOf);
  void ShowVoiceSensitivity(int value);
  void ShowFnKeysetLayout(bool show);

  // A stored choice out of the options' range shows the first option.
  static int ShownChoice(int value) { return value >= 0 && value < kChoices ? value : 0; }
  // "Repeat_Delay_Time" followed by the delay in milliseconds: the
  // translation is joined, never used as a format.
  static std::string RepeatDelayTimeText(int delay, const TextOf& textOf);

 private:
  template <class T>
  T* Find(T*& cached, std::string_view name, const char* kind);
  COptionUI* Option(COptionUI*& cached, std::string_view name);
  static void Select(COptionUI* option, bool selected);

  CContainerUI& page_;
  COptionUI* winLock_ = nullptr;
  COptionUI* wLock_ = nullptr;
  COptionUI* key6_ = nullptr;
  CSliderUI* repeatRate_ = nullptr;
  COptionUI* repeatDelay_[kChoices] = {};
  CLabelUI* repeatDelayTime_ = nullptr;
  CEditUI* repeatInput_ = nullptr;
  COptionUI* pollingRate_[kChoices] = {};
  CSliderUI* voiceSensitivity_ = nullptr;
  CLabelUI* voiceSensitivityValue_ = nullptr;
  COptionUI* fnKeyset_ = nullptr;
  CControlUI* fnKeysetLayout_ = nullptr;
};

}  // namespace koru
