#pragma once
// The device tab strip as the main window sees it: which page is selected,
// how many tabs show, the device events it turns into pages and tabs, and the
// user's tab choices. The strip with its tab items and power indicators
// implements it; until a device has a page, CEmptyDeviceStrip stands in and
// shows no tab.
#include <optional>

class CControlUI;
class IDevicePage;

class IDeviceStrip {
 public:
  virtual ~IDeviceStrip() = default;
  // The mouse, keyboard and mouse pad get their page, tab and indicator at
  // start, hidden, so the tab order never depends on the plug order.
  virtual void CreatePagesInAdvance() {}
  // The page of the first visible selected tab; null when there is none.
  virtual IDevicePage* SelectedPage() = 0;
  // The page whose control tree holds the control: nothing when no page
  // does, null when that page has no visible tab.
  virtual std::optional<IDevicePage*> PageOwning(const CControlUI*) { return std::nullopt; }
  virtual int CountVisibleTabs() const = 0;
  // On the user-interface thread, with the slot list as the scanner left it.
  virtual void OnInterfaceAttached(int slot) = 0;
  virtual void OnInterfaceDetached(int slot) = 0;
  // Message 0x0D03: show (true) or remove a tab.
  virtual void ShowTab(int index, bool show) = 0;
  // The user picked a tab ("device_select" changed): its power indicator follows.
  virtual void OnTabSelected() {}
  // The arrows beside the tabs: the nearest visible tab before or after the selected one.
  virtual void SelectPrevious() {}
  virtual void SelectNext() {}
};

class CInterfaceSlotList;

// No pages yet: device events are traced, no tab is ever shown.
class CEmptyDeviceStrip : public IDeviceStrip {
 public:
  explicit CEmptyDeviceStrip(const CInterfaceSlotList& slots);
  IDevicePage* SelectedPage() override { return nullptr; }
  int CountVisibleTabs() const override { return 0; }
  void OnInterfaceAttached(int slot) override;
  void OnInterfaceDetached(int slot) override;
  void ShowTab(int, bool) override {}

 private:
  const CInterfaceSlotList& slots_;
};
