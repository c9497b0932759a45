#pragma once
// The recoil pattern panel as the mouse page sees it, found with
// GetInterface(kShootPanelInterface) on the control "ShootControlItem".
// User-interface thread only.
#include <string>
#include <string_view>

namespace koru {

class IPanelPage;

inline constexpr std::string_view kShootPanelInterface = "ShootPanel";

class IShootPanel {
 public:
  // The user's pattern files and their factory copies, then the panel reads
  // them (a missing or unreadable one is restored from its factory copy).
  virtual void SetShootFolders(const std::string& userFolder, const std::string& factoryFolder) = 0;
  // The page the panel's messages belong to (told only while it is there).
  virtual void BindShootPage(const IPanelPage& page) = 0;

 protected:
  ~IShootPanel() = default;
};

}  // namespace koru
