// The device tab item: its tile by device kind, the synchronised-lighting box,
// its binding, and the timers that drive the device's connection life.
#include <thread>
#include <vector>

#include "controls/CDeviceOptionUI.h"
#include "controls/IDeviceTabPage.h"
#include "tests/controls/ControlsTestSupport.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/layout/CVerticalLayoutUI.h"

namespace koru::test {
namespace {

// Stands in for the device page: the public flags decide its answers, and each counter records how
// often the item called it; by default the channel is open, cabled, wireless-capable, previewing
// and linked.
class FakePage : public IDeviceTabPage {
 public:
  bool IsChannelOpen() const override { return open; }
  bool IsReceiverMode() const override { return receiver; }
  bool IsWirelessCapable() const override { return wireless; }
  bool IsPreviewActive() const override { return preview; }
  void RefreshLightFrame() override { ++refreshes; }
  void RepaintPicture() override { ++repaints; }
  bool IsWirelessLinkUp() override {
    ++linkQueries;
    return linkUp;
  }
  void SyncWithDevice() override { ++syncs; }
  void UpdatePowerStatus() override { ++powerUpdates; }
  void ReloadFromDevice() override { ++reloads; }
  void SetPictureShown(bool shown) override { pictureShown = shown; }

  bool open = true, receiver = false, wireless = true, preview = true, linkUp = true, pictureShown = false;
  int refreshes = 0, repaints = 0, linkQueries = 0, syncs = 0, powerUpdates = 0, reloads = 0;
};

class DeviceOptionTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The tree is built by hand under the names the item looks up: a strip "device_select_layout"
    // and a two-page tab layout "device_switch".
    auto* root = new CVerticalLayoutUI;
    strip_ = new CHorizontalLayoutUI;
    strip_->SetName("device_select_layout");
    strip_->SetFixedHeight(48);
    root->Add(strip_);
    pages_ = new CTabLayoutUI;
    pages_->SetName("device_switch");
    pages_->Add(new CControlUI);
    pages_->Add(new CControlUI);
    root->Add(pages_);
    // The placeholder puts item_ at index 1 of the strip, matching the index the show-tab requests
    // carry in the receiver test.
    strip_->Add(new CControlUI);  // another item before ours
    item_ = new CDeviceOptionUI;
    // BuildContent runs before the item is added and the tree attached, so its inner tile and
    // labels exist when the window is built.
    ASSERT_TRUE(item_->BuildContent());
    strip_->Add(item_);
    ASSERT_TRUE(window_.Attach(root, {600, 200}));
    item_->SetPage(&page_);
    // Each request is recorded and applied to the item's visibility, as the real handler is
    // expected to do, so later visibility checks follow the requests.
    item_->SetShowTabRequest([this](int index, bool show) {
      requests_.push_back({index, show});
      item_->SetVisible(show);
    });
  }
  // The option control named "device_select" inside the item's content, whose images the kind and
  // sync tests read.
  COptionUI* Tile() { return window_.Find<COptionUI>("device_select"); }

  struct Request {
    int index;
    bool show;
    // The defaulted comparison lets EXPECT_EQ compare whole requests.
    bool operator==(const Request&) const = default;
  };
  HeadlessWindow window_;
  CHorizontalLayoutUI* strip_ = nullptr;
  CTabLayoutUI* pages_ = nullptr;
  CDeviceOptionUI* item_ = nullptr;
  FakePage page_;
  std::vector<Request> requests_;
};

// Before any kind is set, the item uses the unknown-device images and is 168 wide.
TEST_F(DeviceOptionTest, StartsWithTheUnknownDevicesTiles) {
  EXPECT_EQ(item_->GetClass(), "DeviceOption");
  EXPECT_EQ(item_->GetFixedWidth(), 168);
  EXPECT_EQ(item_->GetNormalImage(), "common/device_ico/unknow_device_normal.png");
  EXPECT_EQ(item_->GetSelectedImage(), "common/device_ico/unknow_device_selected.png");
  EXPECT_EQ(item_->GetSyncNormalImage(), "common/device_ico/unknow_device_synchro_normal.png");
  EXPECT_EQ(item_->GetSyncSelectedImage(), "common/device_ico/unknow_device_synchro_selected.png");
}

TEST_F(DeviceOptionTest, KindPicksTileAndName) {
  struct Case {
    int kind, variant;
    const char* stem;
    const char* name;
  };
  // Kind 3 depends on the variant: 0 gives the hard pad, 1 and 2 the soft one; kinds 4 and 7 share
  // the headset tiles, and an unrecognised kind such as 9 falls back to the unknown device.
  const Case cases[] = {
      {1, 5, "kb_device_", "kb_device_name_text"},           {2, 0, "ms_device_", "ms_device_name_text"},
      {3, 0, "hard_mp_device_", "hard_mp_device_name_text"}, {3, 1, "soft_mp_device_", "soft_mp_device_name_text"},
      {3, 2, "soft_mp_device_", "soft_mp_device_name_text"},  // unchanged from the row before
      {4, 0, "hd_device_", "hd_device_name_text"},           {7, 0, "hd_device_", "hd_device_name_text"},
      {5, 0, "hub_device_", "hub_device_name_text"},         {9, 0, "unknow_device_", "unknow_device_name_text"},
  };
  auto* name = window_.Find<CLabelUI>("device_select_name");
  for (const Case& c : cases) {
    item_->SetKind(c.kind, c.variant);
    std::string stem = std::string("common/device_ico/") + c.stem;
    EXPECT_EQ(Tile()->GetNormalImage(), stem + "normal.png") << c.kind << "/" << c.variant;
    EXPECT_EQ(Tile()->GetSelectedImage(), stem + "selected.png") << c.kind << "/" << c.variant;
    EXPECT_EQ(item_->GetSyncSelectedImage(), stem + "synchro_selected.png");
    // The label holds a text key, not display text, so GetRawText is compared.
    EXPECT_EQ(name->GetRawText(), c.name) << c.kind << "/" << c.variant;
    EXPECT_EQ(item_->GetKind(), c.kind);
    EXPECT_EQ(item_->GetVariant(), c.variant);
  }
}

TEST_F(DeviceOptionTest, SyncBoxSwitchesToTheSynchronisedTilesSilently) {
  item_->SetKind(1, 0);
  item_->ShowSyncBox(true);
  EXPECT_TRUE(window_.Find("synchro_device_select")->IsOwnVisible());
  window_.ClearNotifications();
  // Checking the sync box swaps the tile to its synchronised images, and even after a pump no
  // "selectchanged" is sent.
  item_->SetSyncChecked(true);
  EXPECT_TRUE(item_->IsSyncChecked());
  EXPECT_EQ(Tile()->GetNormalImage(), "common/device_ico/kb_device_synchro_normal.png");
  EXPECT_EQ(Tile()->GetSelectedImage(), "common/device_ico/kb_device_synchro_selected.png");
  window_.Pump();
  EXPECT_EQ(window_.CountNotify("selectchanged"), 0);
  item_->SetSyncChecked(false);
  EXPECT_EQ(Tile()->GetNormalImage(), "common/device_ico/kb_device_normal.png");
  item_->ShowSyncBox(false);
  EXPECT_FALSE(window_.Find("synchro_device_select")->IsOwnVisible());
}

TEST_F(DeviceOptionTest, BindingSelectsThePageAndKeepsThePowerIndex) {
  item_->BindPage("device_switch", 1);
  item_->SetGroup("tab_header_device");
  EXPECT_EQ(item_->GetPageIndex(), 1);
  EXPECT_EQ(item_->GetPageLayoutName(), "device_switch");
  // The click goes through the tile, and must select page 1 of the bound tab layout and mark the
  // item selected.
  ASSERT_TRUE(window_.Click("device_select"));
  EXPECT_EQ(pages_->GetCurSel(), 1);
  EXPECT_TRUE(item_->IsSelected());

  item_->SetPowerLayout("device_power_switch", 2);
  // An index of -1 leaves the stored power index 2 unchanged.
  item_->SetPowerLayout("device_power_switch", -1);
  EXPECT_EQ(item_->GetPowerIndex(), 2);
  EXPECT_EQ(item_->GetPowerLayoutName(), "device_power_switch");

  // Without BuildContent the item has nothing to bind: no page index and never selected.
  CDeviceOptionUI bare;  // no markup: nothing to bind
  EXPECT_EQ(bare.GetPageIndex(), -1);
  EXPECT_FALSE(bare.IsSelected());
}

TEST_F(DeviceOptionTest, ActivationNotifiesFromTheItem) {
  // Activation sends exactly one "selectchanged"; a hidden item refuses to activate.
  EXPECT_TRUE(item_->Activate());
  window_.Pump();
  EXPECT_EQ(window_.CountNotify("selectchanged"), 1);
  item_->SetVisible(false);
  EXPECT_FALSE(item_->IsItemVisible());
  EXPECT_FALSE(item_->Activate());
}

TEST_F(DeviceOptionTest, ConnectByCableSyncsThenRefreshesAndPollsPower) {
  item_->Select(true);
  // Cabled timeline: the sync comes at 500 ms and never asks for the wireless link; the first
  // refresh and repaint at 505 ms; the first power update at 550 ms.
  item_->ArmConnect();
  window_.AdvanceTime(499);
  EXPECT_EQ(page_.syncs, 0);
  window_.AdvanceTime(1);
  EXPECT_EQ(page_.syncs, 1);
  EXPECT_EQ(page_.linkQueries, 0);
  window_.AdvanceTime(5);
  EXPECT_EQ(page_.refreshes, 1);
  EXPECT_EQ(page_.repaints, 1);
  EXPECT_TRUE(page_.pictureShown);
  window_.AdvanceTime(45);
  EXPECT_EQ(page_.powerUpdates, 1);
  window_.AdvanceTime(1000);
  // Refreshes at 505, 555, … up to 1505 ms make 21 by 1550 ms.
  EXPECT_EQ(page_.refreshes, 21);  // every 50 ms
  window_.AdvanceTime(5000);
  // One more power update arrives between 1550 and 6550 ms, and the cabled item never arms the
  // link timer or asks to show or hide its tab.
  EXPECT_EQ(page_.powerUpdates, 2);
  EXPECT_FALSE(window_.Manager().HasTimer(item_, tabtimer::kLink));
  EXPECT_TRUE(requests_.empty());

  // Deselected, the page hears that nobody sees its picture.
  item_->Select(false);
  window_.AdvanceTime(50);
  EXPECT_FALSE(page_.pictureShown);

  // A closed channel ends the refresh; a page that is not shown is not repainted.
  int repaints = page_.repaints;
  // With the channel closed the refresh timer is removed within 200 ms; the item is deselected, so
  // repaints stay as they were.
  page_.open = false;
  window_.AdvanceTime(200);
  EXPECT_FALSE(window_.Manager().HasTimer(item_, tabtimer::kRefresh));
  EXPECT_EQ(page_.repaints, repaints);
}

TEST_F(DeviceOptionTest, ReceiverWaitsForTheLinkBeforeShowingTheTab) {
  // A receiver whose link is down never syncs; the first attempt comes at 500 ms, then one every
  // 3000 ms.
  page_.receiver = true;
  page_.linkUp = false;
  item_->SetVisible(false);
  item_->ArmConnect();
  // Twenty-one failed attempts: the count wraps to 0 at 20, leaving 1.
  for (int attempt = 1; attempt <= 21; ++attempt) window_.AdvanceTime(attempt == 1 ? 500 : 3000);
  EXPECT_EQ(page_.syncs, 0);
  EXPECT_EQ(item_->GetFailedLinkCount(), 1) << "wraps to 0 at 20";
  EXPECT_TRUE(requests_.empty()) << "a hidden tab is not removed again";

  page_.linkUp = true;
  // The first success asks to show the tab at index 1, syncs, clears the failure count and leaves
  // the link timer armed to watch the link.
  window_.AdvanceTime(3000);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0], (Request{1, true}));
  EXPECT_EQ(page_.syncs, 1);
  EXPECT_EQ(item_->GetFailedLinkCount(), 0);
  EXPECT_TRUE(window_.Manager().HasTimer(item_, tabtimer::kLink));

  // The link drops: the link timer removes the tab, and shows it again with fresh power when it is back.
  page_.linkUp = false;
  // A dropped link is noticed within 2000 ms and the tab is hidden; when the link returns, the tab
  // is shown again with one fresh power update.
  window_.AdvanceTime(2000);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1], (Request{1, false}));
  page_.linkUp = true;
  int power = page_.powerUpdates;
  window_.AdvanceTime(3000);
  ASSERT_EQ(requests_.size(), 3u);
  EXPECT_EQ(requests_[2], (Request{1, true}));
  EXPECT_EQ(page_.powerUpdates, power + 1);

  // Back on the cable, the link timer ends.
  page_.receiver = false;
  // Once the page is no longer a receiver, the link timer is removed within 3000 ms.
  window_.AdvanceTime(3000);
  EXPECT_FALSE(window_.Manager().HasTimer(item_, tabtimer::kLink));
}

TEST_F(DeviceOptionTest, LinkTimerIsArmedOnlyWhileTheChannelIsOpen) {
  // ArmLink does nothing while the channel is closed.
  page_.open = false;
  item_->ArmLink(2000);
  EXPECT_FALSE(window_.Manager().HasTimer(item_, tabtimer::kLink));
  page_.open = true;
  item_->ArmLink(2000);
  EXPECT_TRUE(window_.Manager().HasTimer(item_, tabtimer::kLink));
}

TEST_F(DeviceOptionTest, ReloadTimerArmedFromAnotherThreadReloadsOnce) {
  // The timer is set from another thread, which is joined before time advances; a 50 ms timer
  // firing once in 200 ms shows the reload does not repeat.
  std::thread([this] { window_.Manager().SetTimer(item_, tabtimer::kReload, 50); }).join();
  window_.AdvanceTime(200);
  EXPECT_EQ(page_.reloads, 1);
}

TEST_F(DeviceOptionTest, CabledPageWithoutBatteryIsNotPolled) {
  // A page without wireless gets no power polling even after 6000 ms.
  page_.wireless = false;
  item_->ArmConnect();
  window_.AdvanceTime(6000);
  EXPECT_EQ(page_.powerUpdates, 0);
}

}  // namespace
}  // namespace koru::test
