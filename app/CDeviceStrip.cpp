/*
 * Keeps the main window's device tabs in step with the attached USB interfaces. Each device is
 * keyed by its cable command row. It gets a page, a tab item and a power indicator added to the
 * window's layouts, plus an adapter registered with the window's page list. Attach and detach
 * events look up the interface slot, map it to that cable row, and open, switch or close the
 * page's endpoints; when a device is present on both cable and receiver, the cable is preferred.
 * Removing a device only hides its tab, so its controls and entry stay ready for its return. Every
 * visibility change ends in AfterVisibilityChange.
 */
#include "app/CDeviceStrip.h"

#include <string>

#include "app/CMainWnd.h"
#include "catalogue/DeviceCatalogue.h"
#include "controls/CDeviceOptionUI.h"
#include "controls/CMpDevicePowerUI.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/DevicePageFactory.h"
#include "platform/DebugOutput.h"
#include "protocol/DeviceCommands.h"
#include "toolkit/core/CContainerUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/markup/CDialogBuilder.h"
#include "toolkit/window/WindowRegistry.h"

// These tie the page's message numbers to the main window's, so messages posted by a page reach
// the window's matching handlers.
static_assert(CKestroUSBDevice::kDataFolderMessage == mainwnd::kDataFolderUnwritable);
static_assert(CKestroUSBDevice::kLightEffectMessage == mainwnd::kLightEffectChanged);

namespace {

constexpr const char* kSelectLayout = "device_select_layout";
constexpr const char* kPageLayout = "device_switch";
// Every model's indicator lives here (the catalogue's power layout).
constexpr const char* kPowerLayout = "device_power_switch";

void Trace(const std::string& line) {
  if (koru::DebugOutputEnabled()) koru::DebugOutput(line);
}

// The kind is first reduced with CableKindOf, so a receiver interface traces like its cable
// counterpart; kinds outside the four listed trace nothing.
void TraceEvent(uint16_t kind, bool attached) {
  switch (CableKindOf(kind)) {
    case kKindKeyboard:
      Trace(attached ? "添加一个键盘设备" : "删除一个键盘设备");
      break;
    case kKindMouse:
      Trace(attached ? "添加一个鼠标设备" : "删除一个鼠标设备");
      break;
    case kKindMousePad:
    case kKindHeadset:
      Trace(attached ? "添加一个鼠标垫设备" : "删除一个鼠标垫设备");
      break;
    default:
      break;
  }
}

// The cable command row that keys a device, for the command row of any of its
// paths; -1 when the row does not lead to one.
int CableRowOf(int commandRow) {
  // An out-of-range or negative row, such as a failed FindInterfaceRow result of -1, leads to no
  // device.
  if (commandRow < 0 || std::size_t(commandRow) >= DeviceInterfaceTable.size()) return -1;
  const InterfaceSlot& row = DeviceInterfaceTable[std::size_t(commandRow)];
  // A cable row keys itself, while a receiver row is redirected to its twin. For example, a
  // receiver row with twinIndex 3 gives 3.
  if (!IsReceiverKind(row.kind)) return commandRow;
  if (row.hasTwin == 0 || row.twinIndex >= DeviceInterfaceTable.size()) return -1;
  return int(row.twinIndex);
}

// Mice and keyboards change chunk size with the path; the pad and the headset keep theirs.
int ConnectionModeFor(uint16_t kind) {
  // The pad and headset get mode 0; mice and keyboards get the receiver or cable mode according to
  // the interface's own kind.
  const uint16_t cable = CableKindOf(kind);
  if (cable != kKindKeyboard && cable != kKindMouse) return 0;
  return IsReceiverKind(kind) ? CDeviceChannel::kReceiverMode : CDeviceChannel::kCableMode;
}

}  // namespace

CDeviceStrip::CDeviceStrip(CMainWnd& window) : window_(window) {}

// The controls belong to the window's tree; only the adapters are ours.
CDeviceStrip::~CDeviceStrip() = default;

// The control is asked for its container interface instead of being cast by name, so a control of
// another type yields null.
CContainerUI* CDeviceStrip::Container(const char* name) const {
  CControlUI* control = window_.GetPaintManager().FindControl(name);
  return control != nullptr ? static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
}

CDeviceStrip::Device* CDeviceStrip::Find(int cableRow) {
  for (Device& device : devices_)
    if (device.cableRow == cableRow) return &device;
  return nullptr;
}

CKestroUSBDevice* CDeviceStrip::PageOfKind(int kind) const {
  for (const Device& device : devices_)
    if (device.page->GetKind() == kind) return device.page;
  return nullptr;
}

// A hidden tab may still carry the selected flag, so only a visible, selected tab counts.
IDevicePage* CDeviceStrip::SelectedPage() {
  for (Device& device : devices_)
    if (device.item->IsItemVisible() && device.item->IsSelected()) return device.adapter.get();
  return nullptr;
}

// The walk goes up the control's parents. An engaged nullptr means the control lies inside a
// hidden device's page; nullopt means no device page owns it at all.
std::optional<IDevicePage*> CDeviceStrip::PageOwning(const CControlUI* control) {
  for (; control != nullptr; control = control->GetParent()) {
    for (Device& device : devices_) {
      if (device.page == control) return device.item->IsItemVisible() ? device.adapter.get() : nullptr;
    }
  }
  return std::nullopt;
}

int CDeviceStrip::CountVisibleTabs() const {
  int visible = 0;
  for (const Device& device : devices_)
    if (device.item->IsItemVisible()) ++visible;
  return visible;
}

// ---------------------------------------------------------------------------
// Pages

CDeviceStrip::Device* CDeviceStrip::Create(int commandRow, int cableRow) {
  // A negative model means the row belongs to no known model, which is checked below.
  const int model = FindModelOfInterfaceRow(commandRow);
  CContainerUI* selectLayout = Container(kSelectLayout);
  CContainerUI* powerLayout = nullptr;
  CContainerUI* pageLayout = Container(kPageLayout);
  // Each model names its own power layout, looked up only once the model is known.
  if (model >= 0) powerLayout = Container(std::string(DeviceModelTable[std::size_t(model)].powerLayout).c_str());
  if (model < 0 || selectLayout == nullptr || powerLayout == nullptr || pageLayout == nullptr) {
    Trace("no page for interface row " + std::to_string(commandRow));
    return nullptr;
  }
  const DeviceModel& modelRow = DeviceModelTable[std::size_t(model)];
  const DevicePage& pageRow = DevicePageTable[std::size_t(model)];
  CPaintManagerUI& manager = window_.GetPaintManager();

  // All three are built before any joins the window, so a missing file adds nothing.
  auto indicator = std::make_unique<CMpDevicePowerUI>();
  auto item = std::make_unique<CDeviceOptionUI>();
  CDialogBuilder builder;
  // The builder's raw result is held by a unique_ptr until the page is added, so the failure
  // return below frees it along with the indicator and the item.
  std::unique_ptr<CControlUI> built(builder.Create(pageRow.pageFile, &window_, &manager));
  CKestroUSBDevice* page = AsDevicePage(built.get());
  // The checks run in order and stop at the first failure; SetUpDevicePage runs only when all
  // three parts were built.
  if (!indicator->BuildContent(kMpDevicePowerMarkup, &window_) || !item->BuildContent(modelRow.tabItemFile, &window_) ||
      page == nullptr || !SetUpDevicePage(*page, commandRow, window_.GetHWND(), indicator.get())) {
    Trace("device page could not be built: " + std::string(pageRow.pageFile));
    return nullptr;
  }

  const uint16_t kind = modelRow.kind;
  indicator->SetKind(kind, modelRow.variant);
  indicator->ShowBattery(pageRow.wireless);
  // Each control is released from its unique_ptr just before Add, which hands it to the layout.
  CMpDevicePowerUI* indicatorControl = indicator.release();
  powerLayout->Add(indicatorControl);
  built.release();
  pageLayout->Add(page);

  CDeviceOptionUI* itemControl = item.release();
  selectLayout->Add(itemControl);
  itemControl->SetGroup(modelRow.optionGroup);
  // The name comes with the kind, from the language file.
  itemControl->SetKind(kind, modelRow.variant);
  // Both indices are read after the Adds, so they refer to the controls' actual positions in their
  // layouts.
  itemControl->BindPage(kPageLayout, pageLayout->GetItemIndex(page));
  itemControl->SetPowerLayout(modelRow.powerLayout, powerLayout->GetItemIndex(indicatorControl));
  itemControl->SetPage(page);
  itemControl->SetIndicator(indicatorControl);
  HWND hwnd = window_.GetHWND();
  // The item asks for showing or hiding by posting its layout index with 1 or 0, so the change
  // happens later on the window's message loop.
  itemControl->SetShowTabRequest(
      [hwnd](int index, bool show) { ::PostMessage(hwnd, mainwnd::kShowDeviceTab, WPARAM(index), show ? 1 : 0); });
  // The tab stays hidden until a command endpoint opens or the link check shows it.
  itemControl->SetVisible(false);
  page->SetTabItem(itemControl);
  page->SetProfileName(modelRow.typeName);
  // A window started in the tray shows no picture until it is shown.
  page->SetPreviewActive(window_.IsVisible() ? 1 : 0);

  Device device;
  device.cableRow = cableRow;
  device.page = page;
  device.item = itemControl;
  device.indicator = indicatorControl;
  // The Device owns the adapter; the window's page list gets only its raw pointer.
  device.adapter = std::make_unique<CDevicePageAdapter>(*page);
  // The light thread starts when the device answers (SyncWithDevice), so a
  // page made in advance costs no wake-ups until its device comes.
  window_.Pages().Add(device.adapter.get());
  devices_.push_back(std::move(device));
  return &devices_.back();
}

void CDeviceStrip::CreatePagesInAdvance() {
  // The first three model rows: mouse, keyboard, mouse pad. The headset's page
  // comes when it is first seen.
  for (std::size_t model = 0; model < 3 && model < DeviceModelTable.size(); ++model) {
    const DeviceModel& row = DeviceModelTable[model];
    const int commandRow = FindInterfaceRow(row.vendorId, row.productId, row.kind, row.variant);
    const int cableRow = CableRowOf(commandRow);
    // The Find check prevents a second page for a device that already has one.
    if (cableRow >= 0 && Find(cableRow) == nullptr) Create(commandRow, cableRow);
  }
  // No tab shows yet: neither a page nor an indicator may.
  AfterVisibilityChange();
}

// ---------------------------------------------------------------------------
// Device events

void CDeviceStrip::OnInterfaceAttached(int slot) {
  const std::optional<InterfaceSlot> record = window_.Slots().Get(slot);
  if (!record) return;
  TraceEvent(record->kind, true);
  // The command row is looked up even for a notify interface, so both roles of a device find the
  // same entry.
  const int commandRow = FindInterfaceRow(record->vendorId, record->productId, record->kind, kRoleCommand);
  const int cableRow = CableRowOf(commandRow);
  if (cableRow < 0) return;
  Device* device = Find(cableRow);
  // Devices without an advance page, such as the headset, get one on first attach.
  if (device == nullptr) device = Create(commandRow, cableRow);
  if (device == nullptr) return;

  const bool receiver = IsReceiverKind(record->kind);
  if (record->role == kRoleCommand) {
    AttachCommand(slot, *record, *device);
  } else if (!device->page->Connection().IsNotifyEndpointOpen(receiver)) {
    device->page->Connection().OpenNotifyEndpoint(receiver, record->path);
  }
}

// The twin counts only if it is connected, has a path, and points back to this slot. This makes
// the pairing mutual.
std::optional<InterfaceSlot> CDeviceStrip::ConnectedTwin(int slot, const InterfaceSlot& record) const {
  if (record.hasTwin == 0) return std::nullopt;
  std::optional<InterfaceSlot> twin = window_.Slots().Get(int(record.twinIndex));
  if (!twin || twin->connected == 0 || twin->path.empty() || int(twin->twinIndex) != slot) return std::nullopt;
  return twin;
}

void CDeviceStrip::AttachCommand(int slot, const InterfaceSlot& record, Device& device) {
  const bool receiver = IsReceiverKind(record.kind);
  // If the receiver arrives while the cable is already up, nothing changes.
  if (ConnectedTwin(slot, record)) {
    // Present on both paths: the cable wins, whichever came second.
    if (!receiver) SwitchConnection(device, true, record.path);
    return;
  }
  CKestroUSBDevice& page = *device.page;
  // An open channel means an earlier attach already set up this device.
  if (page.IsChannelOpen()) return;
  if (!page.Connection().OpenCommandEndpoint(receiver, record.path, ConnectionModeFor(record.kind)))
    Trace("command endpoint did not open: " + record.path);
  // A receiver's tab waits for the link check of the connect timer.
  if (!receiver) Show(device);
  device.item->ArmConnect();
}

void CDeviceStrip::OnInterfaceDetached(int slot) {
  const std::optional<InterfaceSlot> record = window_.Slots().Get(slot);
  if (!record) return;
  TraceEvent(record->kind, false);
  const int commandRow = FindInterfaceRow(record->vendorId, record->productId, record->kind, kRoleCommand);
  // A row with no device gives -1. Create is only ever called with a row of 0 or more, so Find
  // then returns null.
  Device* device = Find(CableRowOf(commandRow));
  if (device == nullptr) return;
  if (record->role == kRoleCommand) DetachCommand(*record, *device);
  else device->page->Connection().CloseNotifyEndpoint(IsReceiverKind(record->kind));
}

void CDeviceStrip::DetachCommand(const InterfaceSlot& record, Device& device) {
  // The detached slot is free already, so its twin cannot point back through it.
  std::optional<InterfaceSlot> twin;
  // No back-pointer is checked here, unlike in ConnectedTwin.
  if (record.hasTwin != 0) twin = window_.Slots().Get(int(record.twinIndex));
  const bool twinConnected = twin && twin->connected != 0 && !twin->path.empty();
  const bool receiver = IsReceiverKind(record.kind);
  // There are three cases. With no twin, the device is closed and its tab removed. If the cable
  // left, the device moves to the receiver. If the receiver left, only the receiver's endpoint is
  // closed.
  if (!twinConnected) {
    if (CableKindOf(record.kind) == kKindMouse) Trace("鼠标设备丢失");
    device.page->Connection().CloseCommandEndpoints();
    // Gone from both paths: nothing to animate until it comes back.
    device.page->StopLightThread();
    Remove(device);
  } else if (!receiver) {
    SwitchConnection(device, false, twin->path);
  } else {
    // The cable carries the device; the receiver's endpoint is dead.
    device.page->Connection().CloseCommandEndpoint(true);
  }
}

void CDeviceStrip::SwitchConnection(Device& device, bool toCable, const std::string& path) {
  CKestroUSBDevice& page = *device.page;
  const bool receiver = !toCable;
  // If the switch fails, the device's tab is hidden.
  if (!page.Connection().SwitchTo(receiver, path)) {
    Trace("switching the device's path failed: " + path);
    Remove(device);
    return;
  }
  if (receiver) {
    // The link is asked once (inside the power read) rather than waited for
    // here: the link timer shows or hides the tab as it comes and goes.
    if (page.IsWirelessCapable()) page.UpdatePowerStatus();
    page.Connection().BeginSession();
    device.item->ArmLink(tabtimer::kLinkFirstMs);
    page.SyncWithDevice();
  } else {
    device.item->ArmConnect();
    Show(device);
    if (page.IsWirelessCapable()) page.UpdatePowerStatus();
  }
}

// ---------------------------------------------------------------------------
// Tabs

int CDeviceStrip::IndexOf(const Device& device) const {
  // The result is -1 when the select layout is missing, and AtIndex rejects -1.
  CContainerUI* selectLayout = Container(kSelectLayout);
  return selectLayout != nullptr ? selectLayout->GetItemIndex(device.item) : -1;
}

// This maps a position in the select layout back to its device; an empty or out-of-range index
// gives null.
CDeviceStrip::Device* CDeviceStrip::AtIndex(int index) {
  CContainerUI* selectLayout = Container(kSelectLayout);
  if (selectLayout == nullptr || index < 0 || index >= selectLayout->GetCount()) return nullptr;
  CControlUI* item = selectLayout->GetItemAt(index);
  for (Device& device : devices_)
    if (device.item == item) return &device;
  return nullptr;
}

int CDeviceStrip::SelectedIndex() {
  for (Device& device : devices_)
    if (device.item->IsItemVisible() && device.item->IsSelected()) return IndexOf(device);
  return -1;
}

// kindOffset counts the earlier devices of the same kind. For example, with two keyboards the
// second gets offset 1.
void CDeviceStrip::Remember(const Device& device) {
  current_.index = IndexOf(device);
  current_.kind = device.item->GetKind();
  current_.variant = device.item->GetVariant();
  current_.kindOffset = 0;
  for (const Device& other : devices_) {
    if (&other == &device) break;
    if (other.item->GetKind() == current_.kind) ++current_.kindOffset;
  }
}

CTabLayoutUI* CDeviceStrip::TabLayout(std::string_view name) const {
  CControlUI* control = window_.GetPaintManager().FindControl(name);
  return control != nullptr ? static_cast<CTabLayoutUI*>(control->GetInterface(DUI_CTR_TABLAYOUT)) : nullptr;
}

void CDeviceStrip::ShowIndicatorOf(const Device* device) {
  // With no device, the shared power layout is used and hidden, since the index is -1.
  CTabLayoutUI* powerLayout = TabLayout(device != nullptr ? device->item->GetPowerLayoutName() : kPowerLayout);
  if (powerLayout == nullptr) return;
  const int index = device != nullptr ? device->item->GetPowerIndex() : -1;
  if (index >= 0) powerLayout->SelectItem(index, false);
  powerLayout->SetVisible(index >= 0);
}

// Selecting also shows the page layout on the device's page, shows its indicator, and remembers it
// as current.
void CDeviceStrip::ShowTab(int index, bool show, bool select) {
  Device* device = AtIndex(index);
  if (device == nullptr) return;
  device->item->SetVisible(show);
  if (select) {
    if (CTabLayoutUI* pages = TabLayout(kPageLayout)) {
      pages->SetVisible(true);
      pages->SelectItem(device->item->GetPageIndex(), false);
    }
    ShowIndicatorOf(device);
    Remember(*device);
  }
  // The program selects without a notification: only the user's choice is routed.
  device->item->Select(select);
  AfterVisibilityChange();
}

// Hidden tabs count toward neither the visible nor the synced total.
void CDeviceStrip::AfterVisibilityChange() {
  int visible = 0;
  int synced = 0;
  for (Device& device : devices_) {
    if (!device.item->IsItemVisible()) continue;
    ++visible;
    if (device.item->IsSyncChecked()) ++synced;
  }
  // With no visible tabs, both layouts are reset to their first item and hidden, and current_ is
  // forgotten.
  if (visible == 0) {
    // Nothing of the last device may show through the no-device panel.
    for (const char* name : {kPageLayout, kPowerLayout}) {
      if (CTabLayoutUI* layout = TabLayout(name)) {
        layout->SelectItem(0, false);
        layout->SetVisible(false);
      }
    }
    current_ = {};
  }
  // Sync lighting is offered only with two or more visible tabs. For example, with one visible tab
  // it is withdrawn and switched off everywhere. All sync checks are cleared when fewer than two
  // are checked.
  const bool offered = visible > 1;
  for (Device& device : devices_) {
    device.adapter->SetSyncLightingOffered(offered);
    if (!offered) device.adapter->SetSyncLighting(false);
    if (synced < 2) device.item->SetSyncChecked(false);
  }
  UpdateArrows();
}

void CDeviceStrip::Show(Device& device) {
  // The device is selected only when no tab shows or none is selected. A tab that is already
  // visible, with nothing to select, is left alone.
  const bool select = CountVisibleTabs() == 0 || SelectedPage() == nullptr;
  if (!device.item->IsItemVisible() || select) ShowTab(IndexOf(device), true, select);
}

void CDeviceStrip::Remove(Device& device) { RemoveTab(IndexOf(device)); }

void CDeviceStrip::RemoveTab(int index) {
  Device* device = AtIndex(index);
  if (device == nullptr) return;
  // Only a visible, selected tab needs a successor, and open popups and key capture are ended
  // first.
  const bool wasSelected = device->item->IsItemVisible() && device->item->IsSelected();
  int next = -1;
  if (wasSelected) {
    window_.ClosePopups();
    window_.StopKeyCapture();
    // The successor is the first other visible device in devices_ order, not in layout order.
    for (Device& other : devices_) {
      if (&other != device && other.item->IsItemVisible()) {
        next = IndexOf(other);
        break;
      }
    }
  }
  ShowTab(index, false, false);
  if (next >= 0) ShowTab(next, true, true);
}

// This two-argument overload serves the tab items' posted requests.
void CDeviceStrip::ShowTab(int index, bool show) {
  Device* device = AtIndex(index);
  if (device == nullptr) return;
  // A request posted by a timer before the device went arrives after it.
  if (show && !device->page->IsChannelOpen()) return;
  if (show && !device->item->IsItemVisible()) Show(*device);
  if (!show && device->item->IsItemVisible()) Remove(*device);
}

// This is called after the user picks a tab. With no visible selection, AtIndex(-1) gives null and
// the indicator is hidden.
void CDeviceStrip::OnTabSelected() {
  const int index = SelectedIndex();
  Device* device = AtIndex(index);
  if (device != nullptr) Remember(*device);
  ShowIndicatorOf(device);
  UpdateArrows();
}

int CDeviceStrip::NeighbourOfSelected(int step) {
  const int selected = SelectedIndex();
  if (selected < 0) return -1;
  // The search moves one step at a time past hidden tabs until it finds a visible one or leaves
  // the layout. For example, with tab 1 selected and tab 0 hidden, step -1 gives -1.
  for (int index = selected + step;; index += step) {
    Device* device = AtIndex(index);
    if (device == nullptr) return -1;
    if (device->item->IsItemVisible()) return index;
  }
}

void CDeviceStrip::SelectPrevious() {
  if (const int index = NeighbourOfSelected(-1); index >= 0) ShowTab(index, true, true);
}

void CDeviceStrip::SelectNext() {
  if (const int index = NeighbourOfSelected(1); index >= 0) ShowTab(index, true, true);
}

void CDeviceStrip::UpdateArrows() {
  // An arrow that has nowhere to go looks it.
  for (const auto& [name, step] : {std::pair{"device_select_prev", -1}, std::pair{"device_select_next", 1}}) {
    if (CControlUI* arrow = window_.GetPaintManager().FindControl(name))
      arrow->SetEnabled(NeighbourOfSelected(step) >= 0);
  }
}
