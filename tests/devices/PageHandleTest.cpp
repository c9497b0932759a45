#include <gtest/gtest.h>

#include <memory>

#include "catalogue/DeviceCatalogue.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/DevicePageFactory.h"
#include "devices/PageHandle.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

TEST(PageHandleTest, HandleFollowsThePageOfEveryKindUntilItIsDestroyed) {
  for (int kind : {kKindKeyboard, kKindMouse, kKindMousePad, kKindHeadset}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<CKestroUSBDevice> page(CreateDevicePage(kind));
    ASSERT_NE(page, nullptr);
    const koru::PageHandle handle = page->Handle();
    const koru::PageHandle copy = handle;
    EXPECT_FALSE(handle.Expired());
    EXPECT_EQ(handle.Get(), page.get());

    page.reset();
    EXPECT_TRUE(handle.Expired());
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
  }
}

TEST(PageHandleTest, PageRemovedFromItsTabsExpiresAndAnEmptyHandleNeverRefers) {
  EXPECT_TRUE(koru::PageHandle().Expired());
  EXPECT_EQ(koru::PageHandle().Get(), nullptr);

  // The way an unplugged device goes: its page is removed from the tab layout
  // that owns it while a handler still waits in a nested loop.
  CTabLayoutUI tabs;
  auto* stays = new CKestroUSBDevice;
  auto* goes = new CKestroUSBDevice;
  tabs.Add(stays);
  tabs.Add(goes);
  const koru::PageHandle staying = stays->Handle();
  const koru::PageHandle going = goes->Handle();
  ASSERT_TRUE(tabs.Remove(goes));
  EXPECT_TRUE(going.Expired());
  EXPECT_EQ(staying.Get(), stays);
}

}  // namespace
