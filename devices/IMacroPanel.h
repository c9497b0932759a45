#pragma once
// The macro editor as its page sees it, found with
// GetInterface(kMacroPanelInterface) on the control "MacroControlItem".
// User-interface thread only.
#include <string_view>

namespace koru {

class IPanelPage;

inline constexpr std::string_view kMacroPanelInterface = "MacroPanel";

class IMacroPanel {
 public:
  // The page whose macro library (in its data folder) the panel edits; the list loads.
  virtual void BindMacroPage(const IPanelPage& page) = 0;

 protected:
  ~IMacroPanel() = default;
};

}  // namespace koru
