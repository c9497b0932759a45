// Typing rules of the edit field and focus moving between fields.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/headless/HeadlessWindow.h"

namespace {

using koru::HeadlessWindow;

// Each test gets a fresh window with four edits that follow different typing rules, plus a button
// that can take the focus away from them.
class EditTest : public koru::test::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // name_edit holds six characters, dpi_edit only digits up to five, ro_edit refuses typing, and
    // tip_edit shows a pure red hint.
    ASSERT_TRUE(window.Load(R"(<Window size="300,100"><VerticalLayout>
        <Edit name="name_edit" height="24" maxchar="6"/>
        <Edit name="dpi_edit" height="24" numberonly="true" maxchar="5"/>
        <Edit name="ro_edit" height="24" readonly="true" text="fixed"/>
        <Edit name="tip_edit" height="24" tipvalue="Type here" tipvaluecolor="#FFFF0000"/>
        <Button name="other" height="20"/>
      </VerticalLayout></Window>)"));
    // Loading may already have sent notifications; clearing them makes every count start from what
    // the test itself did.
    window.ClearNotifications();
  }
  CEditUI* Edit(const char* name) { return window.Find<CEditUI>(name); }
  HeadlessWindow window;
};

TEST_F(EditTest, TypingObeysLimitsAndReportsEachChange) {
  struct Case {
    const char* edit;
    const char* typed;
    const char* result;
    int changes;
  };
  // "Grüße!!" is seven characters but nine bytes; the limit keeps the first six, one textchanged
  // each. From "12a3.4-5" only the five digits go in. The read-only edit keeps "fixed" and reports
  // nothing.
  const Case cases[] = {
      {"name_edit", "Grüße!!", "Grüße!", 6},  // six characters, not six bytes
      {"dpi_edit", "12a3.4-5", "12345", 5},
      {"ro_edit", "xyz", "fixed", 0},
  };
  for (const Case& c : cases) {
    // Cleared per case so each count covers that case's typing alone.
    window.ClearNotifications();
    ASSERT_TRUE(window.Type(c.edit, c.typed));
    EXPECT_EQ(Edit(c.edit)->GetText(), c.result) << c.edit;
    EXPECT_EQ(window.CountNotify("textchanged", c.edit), c.changes) << c.edit;
  }
}

// The hint stands in for the text only while there is none to see and
// nobody is typing.
TEST_F(EditTest, TheTipShowsWhileTheFieldIsEmptyAndUnfocused) {
  // Counts strongly red pixels inside tip_edit; the tip colour is pure red, so a non-zero count
  // means the tip was drawn.
  const auto tipPixels = [&] {
    const QImage& shot = window.Snapshot();
    const UIRect rc = Edit("tip_edit")->GetPos();
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        const QRgb p = shot.pixel(x, y);
        if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80) ++count;
      }
    return count;
  };
  EXPECT_GT(tipPixels(), 0) << "empty, no focus";
  ASSERT_TRUE(window.Click("tip_edit"));
  EXPECT_EQ(tipPixels(), 0) << "focused";
  ASSERT_TRUE(window.Type("tip_edit", "x"));
  ASSERT_TRUE(window.Click("other"));
  EXPECT_EQ(tipPixels(), 0) << "with a text";
  EXPECT_EQ(window.CountNotify("textchanged", "tip_edit"), 1) << "the tip is no text";
  EXPECT_EQ(Edit("tip_edit")->GetText(), "x");
}

TEST_F(EditTest, SelectionCaretAndDeletionKeys) {
  window.Type("name_edit", "abcdef");
  CEditUI* edit = Edit("name_edit");
  // Typing leaves the caret after f. LEFT moves it before f, and two Shift+LEFTs extend the
  // selection over e and then d.
  window.PressKey(UIKEY_LEFT);
  window.PressKey(UIKEY_LEFT, UIKEYSTATE_SHIFT);
  window.PressKey(UIKEY_LEFT, UIKEYSTATE_SHIFT);
  EXPECT_EQ(edit->GetSelText(), "de");
  window.Manager().OnChar(U'X');  // replaces the selection
  EXPECT_EQ(edit->GetText(), "abcXf");
  // HOME then DELETE removes a, and END then BACK removes f, so "abcXf" becomes "bcX".
  window.PressKey(UIKEY_HOME);
  window.PressKey(UIKEY_DELETE);
  window.PressKey(UIKEY_END);
  window.PressKey(UIKEY_BACK);
  EXPECT_EQ(edit->GetText(), "bcX");
  // Ctrl+A selects everything, so one BACK empties the field.
  window.PressKey(UIKEY_A, UIKEYSTATE_CONTROL);
  window.PressKey(UIKEY_BACK);
  EXPECT_EQ(edit->GetText(), "");
  // Text from code obeys the limit and is not reported.
  int changes = window.CountNotify("textchanged");
  edit->SetText("123456789");
  EXPECT_EQ(edit->GetText(), "123456");
  EXPECT_EQ(window.CountNotify("textchanged"), changes);
}

TEST_F(EditTest, FocusMovesWithClicksAndTabAndIsReported) {
  window.Click("name_edit");
  EXPECT_EQ(window.Manager().GetFocus(), Edit("name_edit"));
  EXPECT_EQ(window.CountNotify("setfocus", "name_edit"), 1);
  // Tab follows markup order from name_edit to dpi_edit; Shift+Tab goes back.
  window.PressKey(UIKEY_TAB);
  EXPECT_EQ(window.Manager().GetFocus(), Edit("dpi_edit"));
  EXPECT_EQ(window.CountNotify("killfocus", "name_edit"), 1);
  window.PressKey(UIKEY_TAB, UIKEYSTATE_SHIFT);
  EXPECT_EQ(window.Manager().GetFocus(), Edit("name_edit"));
  // RETURN in the focused edit is reported as "return" from that edit.
  window.PressKey(UIKEY_RETURN);
  EXPECT_EQ(window.CountNotify("return", "name_edit"), 1);
  // Clicking a button takes the focus away: the typed value is committed.
  window.Click("other");
  // This is the second killfocus; the first came from the Tab to dpi_edit.
  EXPECT_EQ(window.CountNotify("killfocus", "name_edit"), 2);
  // A hidden edit loses its focus.
  window.Click("dpi_edit");
  // Hiding the focused edit must clear the manager's focus rather than leave it on an invisible
  // control.
  Edit("dpi_edit")->SetVisible(false);
  EXPECT_EQ(window.Manager().GetFocus(), nullptr);
}

}  // namespace
