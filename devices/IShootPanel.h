#pragma once
// The recoil pattern panel as its page sees it, found with
// GetInterface(kShootPanelInterface) on the control "ShootControlItem".
// User-interface thread only.
#include <string>
#include <string_view>

namespace koru {

class IPanelPage;

inline constexpr std::string_view kShootPanelInterface = "ShootPanel";

class IShootPanel {
 public:
  // The page whose patterns the panel edits: the working copies in
  // `folder`, the factory copies a reset restores in `defaultFolder` (both
  // ending with '/'). Every gun without a usable file gets the factory one.
  virtual void BindShootPage(const IPanelPage& page, const std::string& folder, const std::string& defaultFolder) = 0;

 protected:
  ~IShootPanel() = default;
};

}  // namespace koru
