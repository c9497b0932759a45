#pragma once
// The profile panel as its page sees it, found with
// GetInterface(kProfilePanelInterface) on the control "DeviceProfileItem":
// the view of the page's profile list (its combo and name field) and the
// function tabs. Every call fills controls silently. User-interface thread only.
#include <string_view>

namespace koru {

class IPanelPage;
class ProfileListView;

inline constexpr std::string_view kProfilePanelInterface = "ProfilePanel";

class IProfilePanel {
 public:
  // The page the panel's handlers act on; its kind decides which tabs show.
  virtual void BindProfilePage(const IPanelPage& page, int kind) = 0;
  virtual ProfileListView& ListView() = 0;
  // Tab 1..8 (lighting, keys, macros, system, pointer, the headset's three;
  // the mouse's recoil patterns are its 7) shows picked and the others not;
  // any other number leaves none picked.
  virtual void SelectTab(int tab) = 0;

 protected:
  ~IProfilePanel() = default;
};

}  // namespace koru
