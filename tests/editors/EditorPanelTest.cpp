// A panel's question runs the message box's nested loop, in which the device
// may be unplugged and its page destroyed: the answer counts only for a page
// that is still there.
#include <gtest/gtest.h>

#include "catalogue/DeviceCatalogue.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/DevicePageFactory.h"
#include "editors/CEditorPanel.h"
#include "tests/windows/DialogTestSupport.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace koru::test {
namespace {

class QuestionPanel : public CEditorPanel {
 public:
  using CEditorPanel::ConfirmOnPage;
};

class EditorPanelTest : public DialogTest {};

TEST_F(EditorPanelTest, AnAnswerCountsOnlyForAPageThatOutlivedTheQuestion) {
  struct Case {
    const char* name;
    const char* button;
    bool unpluggedMeanwhile;
    bool pageBack;
  } const cases[] = {
      {"confirmed", "confirm_btn", false, true},
      {"cancelled", "cancel_btn", false, false},
      {"confirmed after the device went", "confirm_btn", true, false},
  };
  OpenOwner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTabLayoutUI pages;
    CKestroUSBDevice* page = CreateDevicePage(kKindMouse);
    ASSERT_NE(page, nullptr);
    pages.Add(page);
    QuestionPanel panel;
    panel.BindPage(*page);
    ASSERT_EQ(panel.Page(), page);

    Act([&] {
      // The strip removes an unplugged device's page from the layout that owns it.
      if (c.unpluggedMeanwhile) pages.Remove(page);
      EXPECT_TRUE(BoxPeer().ClickControl(c.button));
    });
    IPanelPage* answered = panel.ConfirmOnPage(ownerHwnd, "message_text_4", 96);
    EXPECT_EQ(answered != nullptr, c.pageBack);
    EXPECT_EQ(panel.Page() == nullptr, c.unpluggedMeanwhile);
  }
}

TEST_F(EditorPanelTest, NoQuestionIsAskedForAPageAlreadyGone) {
  OpenOwner();
  QuestionPanel panel;
  {
    std::unique_ptr<CKestroUSBDevice> page(CreateDevicePage(kKindKeyboard));
    panel.BindPage(*page);
  }
  EXPECT_EQ(panel.ConfirmOnPage(ownerHwnd, "message_text_4", 96), nullptr);
  EXPECT_EQ(Box(), nullptr);
}

}  // namespace
}  // namespace koru::test
