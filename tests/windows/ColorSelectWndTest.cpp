// The colour picker as the user meets it: presets, the palette, typed
// components, collected colours, and what the colour file keeps whether the
// picker is accepted or not.
#include <gtest/gtest.h>

#include <fstream>

#include "profiles/ColourOptionFile.h"
#include "profiles/JsonFile.h"
#include "tests/support/TempFolder.h"
#include "tests/windows/DialogTestSupport.h"
#include "toolkit/controls/CColorPaletteUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CColorSelectWnd.h"

namespace koru::test {
namespace {

// Peer and Manager dereference whatever picker CColorSelectWnd::OpenWindow reports, so they serve
// only inside the actions run while a picker is open.
class ColorSelectWndTest : public DialogTest {
 protected:
  static HeadlessWindowPeer& Peer() { return *HeadlessWindowBackend::PeerOf(CColorSelectWnd::OpenWindow()); }
  static CPaintManagerUI& Manager() {
    return dynamic_cast<WindowImplBase*>(WindowFromHandle(CColorSelectWnd::OpenWindow()))->GetPaintManager();
  }
  template <class T = CControlUI>
  static T* Find(const std::string& name) {
    return dynamic_cast<T*>(Manager().FindControl(name));
  }
  static void Click(const std::string& name) { EXPECT_TRUE(Peer().ClickControl(name)) << name; }
  // The edit's value is judged once focus moves to the next control, which is when the picker
  // shows it clamped, as in 300 becoming 255.
  static void Type(const std::string& edit, const std::string& text, const std::string& next) {
    Click(edit);
    Find<CEditUI>(edit)->SetText(text);
    Click(next);
  }
  // Joins the three component edits as decimal text, for example "16,32,48" for the initial colour
  // 0xFF102030.
  static std::string Edits() {
    return Find("color_edit_r")->GetText() + "," + Find("color_edit_g")->GetText() + "," +
           Find("color_edit_b")->GetText();
  }
  // Returns the picked colour on OK and nothing on any other way out; the owner window comes from
  // OpenOwner.
  std::optional<uint32_t> Pick(uint32_t initial) { return PickColour(ownerHwnd, initial, 96, userFile, factoryFile); }
  ColourOptions Saved() const {
    ColourOptions options;
    ColourOptionFile::Parse(JsonFile::ReadJson(userFile), options);
    return options;
  }

  // A fresh temporary folder means each test starts with no user colour file, so the factory file
  // from the source tree supplies the presets.
  TempFolder temp;
  const std::string userFile = temp / ColourOptionFile::kFileName;
  const std::string factoryFile = SourceDir() + "/DefaultData/" + ColourOptionFile::kFileName;
};

TEST_F(ColorSelectWndTest, PresetsTypedComponentsAndThePaletteFillTheChosenSlot) {
  OpenOwner();
  uint32_t fromPalette = 0;
  Act([&] {
    // First run: the factory colours, the initial colour in the edits, no seven colours.
    EXPECT_EQ(Find("color_option_4")->GetBkColor(), 0xFF00FF00u);
    EXPECT_TRUE(Find<COptionUI>("color_option_4")->IsSelected());
    EXPECT_EQ(Edits(), "16,32,48");
    EXPECT_EQ(Find("color_show_btn")->GetBkColor(), 0xFF102030u);
    EXPECT_FALSE(Find("7color_layout")->IsVisible());

    Click("collect_color_option_2");
    EXPECT_EQ(Find("collect_color_option_2")->GetUserData(), "") << "an empty slot waits for a colour";
    // Typing into an empty collected slot fills it: red 300 is clamped to 255, the slot becomes
    // 0xFFFF2030 and its user data "1" marks it filled.
    Type("color_edit_r", "300", "color_edit_g");
    EXPECT_EQ(Edits(), "255,32,48") << "shown clamped";
    EXPECT_EQ(Find("collect_color_option_2")->GetBkColor(), 0xFFFF2030u);
    EXPECT_EQ(Find("collect_color_option_2")->GetUserData(), "1");
    Type("color_edit_b", "x", "color_edit_r");
    EXPECT_EQ(Edits(), "255,32,0") << "not a number: 0";

    Click("color_option_6");
    const uint32_t preset = Find("color_option_6")->GetBkColor();
    EXPECT_EQ(Find("color_show_btn")->GetBkColor(), preset);
    EXPECT_EQ(Find("collect_color_option_2")->GetBkColor(), preset);

    Click("Pallet");
    fromPalette = Find<CColorPaletteUI>("Pallet")->GetSelectColor();
    EXPECT_EQ(Find("color_show_btn")->GetBkColor(), fromPalette);
    // The edits show the palette colour's bits 16 to 23, 8 to 15 and 0 to 7 as decimal red, green
    // and blue.
    EXPECT_EQ(Edits(), std::to_string(fromPalette >> 16 & 0xFF) + "," + std::to_string(fromPalette >> 8 & 0xFF) + "," +
                           std::to_string(fromPalette & 0xFF));
    Click("okbtn");
  });
  EXPECT_EQ(Pick(0xFF102030), fromPalette);
  EXPECT_EQ(CColorSelectWnd::OpenWindow(), nullptr);
  const ColourOptions saved = Saved();
  EXPECT_EQ(saved.presetSelected, 6);
  EXPECT_EQ(saved.collectedSelected, 2);
  EXPECT_TRUE(saved.collectedFilled[2]);
  EXPECT_EQ(saved.collected[2], fromPalette);
  EXPECT_EQ(saved.presets[4], 0xFF00FF00u) << "the presets come along";

  // Opened again: the collected colour is there, and picking its slot picks it.
  Act([&] {
    EXPECT_EQ(Find("collect_color_option_2")->GetBkColor(), fromPalette);
    // Selecting another slot and then slot 2 again must load its stored colour, not keep the
    // initial 0xFF000000.
    Click("collect_color_option_0");
    Click("collect_color_option_2");
    EXPECT_EQ(Find("color_show_btn")->GetBkColor(), fromPalette);
    Click("okbtn");
  });
  EXPECT_EQ(Pick(0xFF000000), fromPalette);
}

TEST_F(ColorSelectWndTest, EveryWayOutButOkPicksNothingYetKeepsWhatWasCollected) {
  OpenOwner();
  // Later, the close button and a window-manager close must all leave Pick empty, yet the preset
  // choice made before closing is already written to the file.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"later", [] { Click("laterbtn"); }},
      {"close button", [] { Click("closebtn"); }},
      {"window manager", [] { ::PostMessage(CColorSelectWnd::OpenWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    Act([close] {
      Click("color_option_9");
      close();
    });
    EXPECT_EQ(Pick(0xFF102030), std::nullopt);
    EXPECT_EQ(CColorSelectWnd::OpenWindow(), nullptr);
    EXPECT_TRUE(::IsWindow(ownerHwnd)) << "only the picker closed";
    EXPECT_EQ(Saved().presetSelected, 9) << "already saved";
  }
}

TEST_F(ColorSelectWndTest, AHostileFileOpensWithItsNumbersBoundedAndBadColoursAsZero) {
  // Selections of 4000 and -7 are out of range and must fall back to preset 4 and slot 0; an
  // unparsable colour reads as 0, and a slot copied past the end of the list must not stop the
  // picker from opening.
  Json::Value document = ColourOptionFile::ToJson({});
  Json::Value& info = document["coloroptioninfo"];
  info["palletDialogcoloroption_selectitem"] = 4000;
  info["palletDialogcollectcoloroption_selectitem"] = -7;
  info["palletDialogcoloroption"][0]["color"] = "not a colour";
  info["palletDialogcollectcoloroption"][5]["color"] = "FF0000FF";
  info["palletDialogcollectcoloroption"][5]["UserData"] = "1";
  info["palletDialogcollectcoloroption"].append(info["palletDialogcollectcoloroption"][5]);
  ASSERT_TRUE(JsonFile::WriteJson(userFile, document));
  OpenOwner();
  Act([] {
    EXPECT_TRUE(Find<COptionUI>("color_option_4")->IsSelected()) << "the default preset";
    EXPECT_TRUE(Find<COptionUI>("collect_color_option_0")->IsSelected()) << "the default slot";
    EXPECT_EQ(Find("color_option_0")->GetBkColor(), 0u);
    EXPECT_EQ(Find("collect_color_option_5")->GetBkColor(), 0xFF0000FFu);
    Click("okbtn");
  });
  // Only OK was clicked, so the picked colour is the initial one unchanged.
  EXPECT_EQ(Pick(0xFF102030), 0xFF102030u);
}

}  // namespace
}  // namespace koru::test
