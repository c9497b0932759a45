#pragma once
// The window host's place in markup. Nothing is hosted in it here: it lays
// out and paints as a plain control, under a class of its own.
#include "toolkit/core/CControlUI.h"

inline constexpr const char* kWndClass = "Wnd";

class CWndUI : public CControlUI {
 public:
  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;
};
