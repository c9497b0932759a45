// The key assignment panel's markup against the program's key tables: the
// panel turns a combo's item index into the table row of that number, and the
// on-screen key at position N into LayoutKeyTable row N, so an item out of
// order or a key in the wrong place assigns a different action than it shows.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keys/ActionTables.h"
#include "keys/KeyTables.h"
#include "tests/skin/SkinTestSupport.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CContainerUI.h"
#include "toolkit/headless/HeadlessWindow.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace koru::test {
namespace {

constexpr const char* kKeySetMarkup = "XML/CustomControlXML/KeySetControl.xml";
// The inside of the card each page gives the panel: the keyboard page's is
// lower, since its Fn layer switch sits above the card.
constexpr UISize kKeyboardCard{932, 88};
constexpr UISize kMouseCard{932, 116};
constexpr int kCategories = 12;
constexpr int kOnScreenKeys = 126;

std::vector<std::string> NamesOf(std::span<const keys::ActionRow> table) {
  std::vector<std::string> names;
  for (const keys::ActionRow& row : table) names.emplace_back(row.name);
  return names;
}

class KeySetMarkupTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // The main window declares the fonts and the shared styles the panel uses.
    ASSERT_TRUE(main_.Load("XML_MAIN")) << main_.GetLastError();
  }

  // Loads the panel at the size of a card, its editing area shown as after a key was picked.
  void LoadPanel(HeadlessWindow& panel, UISize card) {
    ASSERT_TRUE(panel.Load(kKeySetMarkup, nullptr, card)) << panel.GetLastError();
    ASSERT_NE(panel.Find("keyset_layout"), nullptr);
    panel.Find("keyset_layout")->SetVisible(true);
    panel.Pump();
  }

  static std::vector<std::string> ItemTexts(CControlUI* combo) {
    std::vector<std::string> texts;
    auto* items = static_cast<CContainerUI*>(combo->GetInterface(DUI_CTR_CONTAINER));
    for (int i = 0; items && i < items->GetCount(); ++i) texts.push_back(items->GetItemAt(i)->GetText());
    return texts;
  }

  HeadlessWindow main_;
};

TEST_F(KeySetMarkupTest, CategoryCombosListTheirTablesInOrder) {
  HeadlessWindow panel;
  LoadPanel(panel, kMouseCard);
  struct Row {
    const char* combo;
    std::vector<std::string> items;
  };
  const Row rows[] = {
      {"keyset_mousekey_combo", NamesOf(keys::MouseButtonTable())},
      {"keyset_mousedpi_combo", NamesOf(keys::DpiActionTable())},
      {"keyset_media_combo", NamesOf(keys::MediaActionTable())},
      {"keyset_system_combo", NamesOf(keys::SystemActionTable())},
      {"keyset_combokey_combo", NamesOf(keys::ShortcutActionTable())},
      {"keyset_gunkey_combo", {keys::kGunSlotNames.begin(), keys::kGunSlotNames.end()}},
      // Item 1 is the direction whose bit 7 is set.
      {"keyset_mouseswing_combo", {"mouse_key_left_Swing", "mouse_key_right_Swing"}},
      {"keyset_mousewheel_combo", {"mouse_key_up_Swing", "mouse_key_down_Swing"}},
      // Filled by the program from the macro list.
      {"keyset_macro_combo", {}},
  };
  for (const Row& row : rows) {
    CControlUI* combo = panel.Find(row.combo);
    ASSERT_NE(combo, nullptr) << row.combo;
    ASSERT_NE(combo->GetInterface(DUI_CTR_COMBO), nullptr) << row.combo;
    EXPECT_EQ(ItemTexts(combo), row.items) << row.combo;
  }
  // Items 0-3 are play modes, the p2 of a macro action; item 4 asks for a repeat count instead.
  EXPECT_EQ(ItemTexts(panel.Find("keyset_macro_over_combo")).size(), 5u);
}

TEST_F(KeySetMarkupTest, EveryCategoryItemNamesItsIdAndHasItsPage) {
  HeadlessWindow panel;
  LoadPanel(panel, kMouseCard);
  auto* categories = static_cast<CContainerUI*>(panel.Find("keyset_function_combo")->GetInterface(DUI_CTR_CONTAINER));
  ASSERT_NE(categories, nullptr);
  ASSERT_EQ(categories->GetCount(), kCategories);
  for (int i = 0; i < kCategories; ++i) {
    EXPECT_EQ(categories->GetItemAt(i)->GetUserData(), std::to_string(i)) << "item " << i;
  }
  auto* pages = panel.Find<CTabLayoutUI>("function_switch_tablayout");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetCount(), kCategories);
}

TEST_F(KeySetMarkupTest, OnScreenKeysShowTheKeyOfTheirPositionWithoutOverlapping) {
  HeadlessWindow panel;
  LoadPanel(panel, kKeyboardCard);
  panel.Find<CTabLayoutUI>("function_switch_tablayout")->SelectItem(6, false);
  CControlUI* block = panel.Find("keyset_layoutkeys_layout");
  ASSERT_NE(block, nullptr);
  block->SetVisible(true);
  panel.Pump();

  std::vector<std::pair<int, UIRect>> shown;
  for (int position = 0; position < kOnScreenKeys; ++position) {
    SCOPED_TRACE("keyboard_key_" + std::to_string(position));
    auto* key = panel.Find<COptionUI>("keyboard_key_" + std::to_string(position));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->GetGroup().empty()) << "the panel makes the keys exclusive itself";
    std::optional<int> row = keys::FindKeyTableRow(keys::LayoutKeyTable()[position]);
    if (!row) {
      // A position without a key code is kept for its name but never offered.
      EXPECT_FALSE(key->IsVisible());
      continue;
    }
    EXPECT_EQ(key->GetText(), keys::KeyTable()[*row].name);
    ASSERT_TRUE(key->IsVisible());
    UIRect rc = key->GetPos();
    EXPECT_FALSE(rc.IsEmpty());
    EXPECT_EQ(rc.Intersect(block->GetPos()), rc) << "outside the keyboard block";
    shown.emplace_back(position, rc);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      EXPECT_FALSE(shown[i].second.Intersects(shown[j].second))
          << "keyboard_key_" << shown[i].first << " overlaps keyboard_key_" << shown[j].first;
    }
  }
}

// Every page of every category, with either group of the keyboard key page,
// inside the card of either device page: nothing cut off or squeezed away.
TEST_F(KeySetMarkupTest, EveryPageFitsTheCardOfBothDevicePages) {
  for (UISize card : {kKeyboardCard, kMouseCard}) {
    HeadlessWindow panel;
    LoadPanel(panel, card);
    auto* pages = panel.Find<CTabLayoutUI>("function_switch_tablayout");
    ASSERT_NE(pages, nullptr);
    const UIRect client{0, 0, card.cx, card.cy};
    for (const char* group : {"keyset_keycapture_layout", "keyset_layoutkeys_layout"}) {
      panel.Find("keyset_keycapture_layout")->SetVisible(group == std::string("keyset_keycapture_layout"));
      panel.Find("keyset_layoutkeys_layout")->SetVisible(group == std::string("keyset_layoutkeys_layout"));
      for (int page = 0; page < kCategories; ++page) {
        pages->SelectItem(page, false);
        panel.Pump();
        ForEachControl(panel.Manager().GetRoot(), [&](CControlUI* control) {
          if (!control->IsVisible() || control->GetName().empty()) return;
          UIRect rc = control->GetPos();
          SCOPED_TRACE(std::to_string(card.cy) + " high, " + group + ", page " + std::to_string(page) + ": " +
                       control->GetName());
          EXPECT_FALSE(rc.IsEmpty());
          EXPECT_EQ(rc.Intersect(client), rc);
        });
      }
    }
  }
}

}  // namespace
}  // namespace koru::test
