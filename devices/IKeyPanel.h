#pragma once
// The key assignment panel as its page sees it, found with
// GetInterface(kKeyPanelInterface) on the control "KeySetControlItem". Every
// call fills controls silently. User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {

class IPanelPage;

inline constexpr std::string_view kKeyPanelInterface = "KeyPanel";

class IKeyPanel {
 public:
  // The page the panel's handlers act on, and its kind (1 keyboard, 2 mouse).
  virtual void BindKeyPage(const IPanelPage& page, int kind) = 0;
  // The device's macros by name, in list order; nothing selected.
  virtual void SetMacroNames(const std::vector<std::string>& names) = 0;
  // The key picked on the picture: its three assignments, the layer shown.
  virtual void ShowAssignment(const KeyListItem& item, bool fnLayer) = 0;
  virtual void SetPanelVisible(bool visible) = 0;

 protected:
  ~IKeyPanel() = default;
};

}  // namespace koru
