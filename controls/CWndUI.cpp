/*
 * Answers to its own class name and hands every other interface lookup to the base control.
 */
#include "controls/CWndUI.h"

std::string CWndUI::GetClass() const { return kWndClass; }

void* CWndUI::GetInterface(std::string_view name) {
  if (koru::ui::EqualsNoCase(name, kWndClass)) return this;
  return CControlUI::GetInterface(name);
}
