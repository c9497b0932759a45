#pragma once
// The headset's voice changer panel: on/off and four voices. It shows what
// its page fills in (IMagicPanel, silently) and hands the user's actions to
// the page's sound operations; the voices are usable only while the changer
// is on and the headset has one.
#include <string>
#include <string_view>

#include "devices/IAudioPanel.h"
#include "editors/CEditorPanel.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CMagicControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::IMagicPanel {
 public:
  static constexpr std::string_view kInterface = "MagicControl";
  static constexpr int kVoices = 4;

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- IMagicPanel (silent fills)
  void BindMagicPage(const koru::IPanelPage& page, int kind) override;
  void ShowAvailability(const koru::AudioAvailability& availability) override;
  void ShowEnabled(bool on) override;
  void ShowVoice(int voice) override;

  bool IsEnabled() const;
  int Voice() const { return voice_; }
  int DeviceKind() const { return kind_; }

  // ---- The user's actions, routed by the main window
  void OnEnableSwitched();
  void OnVoiceSelected(int voice);  // only for the option that became selected

 private:
  CControlUI* Find(std::string_view name) const;
  void UpdateVoicesEnabled();

  int kind_ = 0;
  int voice_ = 0;
  bool available_ = false;
  bool groupsOwned_ = false;
};
