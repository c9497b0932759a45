// The audio style window as the user meets it: a style picked, its levels
// dragged, a name emptied, and what accepting or cancelling hands back.
#include <gtest/gtest.h>

#include "tests/windows/DialogTestSupport.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/window/WindowImplBase.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CMusicWnd.h"

namespace koru::test {
namespace {

AudioStyleSet Factory() {
  AudioStyleSet set;
  set.active = 0;
  set.names = {"第一组", "第二组", "第三组", "第四组"};
  set.levels = {{{9, 3, 0}, {0, 9, 9}, {9, 0, 9}, {9, 9, 9}}};
  return set;
}

class MusicWndTest : public DialogTest {
 protected:
  static HeadlessWindowPeer& Peer() { return *HeadlessWindowBackend::PeerOf(CMusicWnd::OpenWindow()); }
  static CPaintManagerUI& Manager() {
    return dynamic_cast<WindowImplBase*>(WindowFromHandle(CMusicWnd::OpenWindow()))->GetPaintManager();
  }
  template <class T = CControlUI>
  static T* Find(const char* name) {
    return dynamic_cast<T*>(Manager().FindControl(name));
  }
};

TEST_F(MusicWndTest, TheStylePickedItsLevelsAndNamesComeBackOnOk) {
  OpenOwner();
  Act([] {
    // Opened on the style in use, its levels on the sliders.
    EXPECT_TRUE(Find<COptionUI>("audio_select_tab1")->IsSelected());
    EXPECT_EQ(Find<CSliderUI>("audio_g_slider")->GetValue(), 3);
    EXPECT_EQ(Find<CSliderUI>("audio_r_slider")->GetMaxValue(), 9);
    ASSERT_TRUE(Peer().ClickControl("audio_select_tab3"));
    EXPECT_EQ(Find<CSliderUI>("audio_r_slider")->GetValue(), 9) << "style 3's levels";
    EXPECT_EQ(Find<CSliderUI>("audio_g_slider")->GetValue(), 0);
    ASSERT_TRUE(Peer().ClickControl(Find("audio_g_slider")));  // the middle of the track: 4 or 5
    // An emptied name gets its style's own back when the field is left.
    ASSERT_TRUE(Peer().ClickControl("audio_edit_name2"));
    Find<CEditUI>("audio_edit_name2")->SetText("");
    ASSERT_TRUE(Peer().ClickControl("audio_edit_name4"));
    EXPECT_EQ(Find("audio_edit_name2")->GetText(), "第二组");
    Find<CEditUI>("audio_edit_name4")->SetText("party");
    ASSERT_TRUE(Peer().ClickControl("okbtn"));
  });
  const std::optional<AudioStyleSet> edited = CMusicWnd::Edit(ownerHwnd, Factory(), 96);
  ASSERT_TRUE(edited.has_value());
  EXPECT_EQ(edited->active, 2);
  EXPECT_GE(edited->levels[2][1], 3);
  EXPECT_LE(edited->levels[2][1], 6);
  EXPECT_EQ(edited->levels[2][0], 9) << "the other levels stay";
  EXPECT_EQ(edited->names[1], "第二组");
  EXPECT_EQ(edited->names[3], "party") << "a name still being typed counts";
  EXPECT_EQ(edited->levels[0], Factory().levels[0]);
}

TEST_F(MusicWndTest, ClosingHandsNothingBackAndEndsOnlyTheWindow) {
  OpenOwner();
  for (auto close :
       std::vector<std::function<void()>>{[] { EXPECT_TRUE(Peer().ClickControl("closebtn")); },
                                          [] { ::PostMessage(CMusicWnd::OpenWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }}) {
    Act([close] {
      ASSERT_TRUE(Peer().ClickControl("audio_select_tab4"));
      close();
    });
    EXPECT_FALSE(CMusicWnd::Edit(ownerHwnd, Factory(), 96).has_value());
    EXPECT_EQ(CMusicWnd::OpenWindow(), nullptr);
  }
}

}  // namespace
}  // namespace koru::test
