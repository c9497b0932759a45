// The mouse page's key capture: a key typed while the capture field has the
// focus becomes the button's keyboard action, its modifier from the boxes.
// The panel is built from the skin's markup against a page that records what
// it is given.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <vector>

#include "devices/PageHandle.h"
#include "editors/CKeySetControlUI.h"
#include "tests/support/SourceDir.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/markup/CDialogBuilder.h"

namespace koru::test {
namespace {

// A mouse page with one button, whose factory action is the left button.
class OneButtonPage : public IPanelPage {
 public:
  // The page reports one key and no lights, so the panel has a single button to edit.
  int GetKind() const override { return 2; }
  int GetSubKind() const override { return 0; }
  int GetKeyCount() const override { return 1; }
  int GetLightCount() const override { return 0; }
  const DeviceNameLists& NameLists() const override { return names_; }
  int GetLightSetIndex() const override { return 0; }
  LightInfoData GetLightInfo() const override { return {}; }
  void SetLightInfo(const LightInfoData&) override {}
  AudioLightInfoData GetAudioLightInfo() override { return {}; }
  void SetAudioLightInfo(const AudioLightInfoData&) override {}
  void SaveProfile() override {}
  int LoadProfileToPage() override { return 1; }
  int WriteDeviceSettings(int, int, int, int, int) override { return 0; }
  int WriteCurrentSettings(int, int) override { return 0; }
  void SetSyncLighting(bool) override {}
  void SelectKey(int) override {}
  int GetSelectedKey() const override { return 0; }
  void SetFunctionPage(int) override {}
  int GetFunctionPage() const override { return 2; }
  PageHandle Handle() const override { return life_.Handle(); }
  // Only key 0 exists; any other key returns false and leaves out untouched.
  bool GetKeyItem(int key, KeyListItem& out) const override {
    if (key != 0) return false;
    out = item;
    return true;
  }
  // Records each applied assignment in packed form, so tests read what the panel sent: 0x200406 is
  // type 0x20, p1 0x04, p2 0x06.
  int ApplyKeyItem(int, const KeyListItem& applied) override {
    item = applied;
    sent.push_back(applied.assignment.Packed());
    return 0;
  }

  // All three actions start as the left-button action, the page's factory action.
  KeyListItem item{{0, 0x10, 0x01, 0}, {0, 0x10, 0x01, 0}, {0, 0x10, 0x01, 0}};
  std::vector<uint32_t> sent;

 private:
  DeviceNameLists names_;
  PageLife life_{this};
};

class KeyCaptureTest : public ::testing::Test {
 protected:
  // The panel is built from the skin markup into panel, bound to the page, shown the page's item
  // and switched to the keyboard key category before any key is captured.
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(SkinDir());
    CDialogBuilder builder;
    ASSERT_NE(builder.Create("XML/CustomControlXML/KeySetControl.xml", nullptr, nullptr, panel.get()), nullptr)
        << builder.GetLastError();
    panel->BindKeyPage(page, 2);
    panel->ShowAssignment(page.item, false);
    panel->SelectCategory(keyset::kKeyboardKey);
  }
  static input::CaptureEvent Key(uint16_t code, bool down = true) {
    return {.kind = input::InputKind::Key, .code = code, .down = down};
  }
  // Returns the first selected modifier box, from 0 to kModifierBoxes - 1, or -1 when none is
  // selected.
  int CheckedBox() {
    for (int n = 0; n < keyset::kModifierBoxes; ++n) {
      auto* box = dynamic_cast<COptionUI*>(
          CPaintManagerUI::FindSubControlByName(panel.get(), "key_ComBox_check_" + std::to_string(n)));
      if (box != nullptr && box->IsSelected()) return n;
    }
    return -1;
  }
  std::string FieldText() {
    return CPaintManagerUI::FindSubControlByName(panel.get(), "keyset_keyboard_text_edit")->GetText();
  }

  OneButtonPage page;
  std::unique_ptr<CKeySetControlUI> panel = std::make_unique<CKeySetControlUI>();
};

TEST_F(KeyCaptureTest, AKeyAloneIsSentWithNoModifier) {
  panel->OnKeyCaptured(Key(KEY_TAB));
  // Tab alone sends type 0x20, modifier 0, usage 0x2B.
  EXPECT_EQ(page.sent.back(), 0x20002Bu);
  EXPECT_EQ(CheckedBox(), 0) << "the no-modifier box";
  EXPECT_FALSE(FieldText().empty());
  // Releases and keys that are no keyboard key change nothing.
  const size_t before = page.sent.size();
  // A release, and a key outside the keyboard table, send nothing further.
  panel->OnKeyCaptured(Key(KEY_TAB, false));
  panel->OnKeyCaptured(Key(KEY_MUTE));
  EXPECT_EQ(page.sent.size(), before);
}

TEST_F(KeyCaptureTest, AModifierChecksItsBoxAndTheNextKeyCarriesIt) {
  panel->OnKeyCaptured(Key(KEY_RIGHTALT));
  EXPECT_EQ(CheckedBox(), 3) << "right Alt checks the Alt box";
  // A modifier alone leaves the capture field empty and sends just its box's bit.
  EXPECT_TRUE(FieldText().empty());
  EXPECT_EQ(page.sent.back(), 0x200400u) << "the box's bit, the left Alt's, not 0x40";
  panel->OnKeyCaptured(Key(KEY_C));
  // C carries the checked box's 0x04 together with usage 0x06.
  EXPECT_EQ(page.sent.back(), 0x200406u);
  EXPECT_EQ(CheckedBox(), 3);
  // Another modifier replaces it.
  panel->OnKeyCaptured(Key(KEY_RIGHTCTRL));
  EXPECT_EQ(CheckedBox(), 1);
  // Right Ctrl checks box 1 and sends 0x01 with no usage, dropping the earlier key.
  EXPECT_EQ(page.sent.back(), 0x200100u);
}

}  // namespace
}  // namespace koru::test
