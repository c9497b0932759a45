#pragma once
// The main window's device strip: for every device model that has been seen,
// a page in "device_switch", a power indicator in "device_power_switch" and a
// tab item in "device_select_layout". Device events open and close the page's
// channel and show or remove its tab; a device reached by cable and by
// receiver at once uses the cable.
//
// Threads: everything runs on the user-interface thread (the scanner's events
// arrive there as synchronous messages).
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/DevicePageAdapter.h"
#include "app/IDeviceStrip.h"
#include "catalogue/InterfaceSlot.h"

class CMainWnd;
class CContainerUI;
class CDeviceOptionUI;
class CKestroUSBDevice;
class CMpDevicePowerUI;
class CTabLayoutUI;

class CDeviceStrip : public IDeviceStrip {
 public:
  // The window's controls are looked up when the first device comes, so the
  // strip may be made before the window's markup is built.
  explicit CDeviceStrip(CMainWnd& window);
  ~CDeviceStrip() override;

  void CreatePagesInAdvance() override;
  IDevicePage* SelectedPage() override;
  std::optional<IDevicePage*> PageOwning(const CControlUI* control) override;
  int CountVisibleTabs() const override;
  void OnInterfaceAttached(int slot) override;
  void OnInterfaceDetached(int slot) override;
  void ShowTab(int index, bool show) override;
  void OnTabSelected() override;
  void SelectPrevious() override;
  void SelectNext() override;

  // Shows or hides the tab at `index` of the strip; `select` also selects it
  // with its page and power indicator. Afterwards synchronised lighting is
  // offered only while more than one tab shows.
  void ShowTab(int index, bool show, bool select);
  // Hides the tab; when it was the selected one, its popups close, key
  // capture stops, and the first other visible tab is selected.
  void RemoveTab(int index);

  // The page of a device kind (cable kinds), or null before it has one.
  CKestroUSBDevice* PageOfKind(int kind) const;

  // The device the editors work on: the tab the user selected last.
  struct CurrentTab {
    int index = -1;
    int kind = 0;
    int variant = 0;
    int kindOffset = -1;  // its place among the pages of its kind
  };
  const CurrentTab& Current() const { return current_; }

 private:
  struct Device {
    int cableRow = -1;  // DeviceInterfaceTable row of the cable command interface
    CKestroUSBDevice* page = nullptr;
    CDeviceOptionUI* item = nullptr;
    CMpDevicePowerUI* indicator = nullptr;
    std::unique_ptr<CDevicePageAdapter> adapter;
  };

  Device* Find(int cableRow);
  Device* Create(int commandRow, int cableRow);
  void AttachCommand(int slot, const InterfaceSlot& record, Device& device);
  void DetachCommand(const InterfaceSlot& record, Device& device);
  // Moves the channel to the cable (toCable) or to the receiver on `path`.
  void SwitchConnection(Device& device, bool toCable, const std::string& path);
  // The other path's slot when it is connected and points back to `slot`.
  std::optional<InterfaceSlot> ConnectedTwin(int slot, const InterfaceSlot& record) const;
  // Shows the device's tab, selected when no other tab is visible.
  void Show(Device& device);
  void Remove(Device& device);
  int IndexOf(const Device& device) const;
  Device* AtIndex(int index);
  int SelectedIndex();
  // The nearest visible tab before (step -1) or after (1) the selected one; -1 when none.
  int NeighbourOfSelected(int step);
  void UpdateArrows();
  void Remember(const Device& device);
  // The selected tab's indicator, or none.
  void ShowIndicatorOf(const Device* device);
  void AfterVisibilityChange();
  CContainerUI* Container(const char* name) const;
  CTabLayoutUI* TabLayout(std::string_view name) const;

  CMainWnd& window_;
  std::vector<Device> devices_;
  CurrentTab current_;
};
