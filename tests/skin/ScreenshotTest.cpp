// Pictures of the skin's screens for a person to judge, written to the build
// tree. The checks keep the look's two promises: a dark window, one accent.
#include <QImage>
#include <QPainter>
#include <pugixml.hpp>

#include "tests/skin/SkinTestSupport.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/CListContainerElementUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CProgressUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/headless/HeadlessWindow.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/layout/CVerticalLayoutUI.h"
#include "toolkit/markup/CDialogBuilder.h"

namespace koru::test {
namespace {

class ScreenshotTest : public SkinTest {
 protected:
  // Writes the window's snapshot under ShotDir() and prints the path so it shows in the test log.
  // ASSERT_TRUE sits in a helper, so a failed save ends only this call. The calling test goes on
  // and is marked failed.
  void Save(HeadlessWindow& window, const std::string& name) {
    std::string path = ShotDir() + "/" + name;
    ASSERT_TRUE(window.SaveSnapshot(path)) << path;
    std::printf("screenshot: %s\n", path.c_str());
  }
};

// The two numbers the screenshot checks use: the mean lightness of all pixels and how many pixels
// lie near the accent colour.
struct Look {
  double meanLightness = 0;  // 0..255
  // Pixels whose red, green and blue each lie within 11 of the accent.
  int accentPixels = 0;
};

// Reads every pixel once. Lightness is Qt's HSL lightness, 0 for black and 255 for white, so a
// mean under 40 means a mostly dark picture.
Look Measure(const QImage& image) {
  Look look;
  const QColor accent(0x22, 0xD3, 0xEE);
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      sum += c.lightness();
      // All three channels must differ by less than 12: a channel 11 away still counts, one 12
      // away does not.
      if (std::abs(c.red() - accent.red()) < 12 && std::abs(c.green() - accent.green()) < 12 &&
          std::abs(c.blue() - accent.blue()) < 12) {
        ++look.accentPixels;
      }
    }
  }
  // The sum is divided by the pixel count. An image with no pixels gives 0/0, a NaN that fails
  // every lightness check below.
  look.meanLightness = sum / (image.width() * image.height());
  return look;
}

TEST_F(ScreenshotTest, MainWindowWithoutDevice) {
  // SkinTest::SetUp resets texts, so each test loads its own language first.
  CResourceManager::GetInstance().LoadLanguage("lan_en.xml");
  for (int dpi : {96, 144}) {
    // Built inside the loop, so each DPI starts from a freshly loaded window.
    HeadlessWindow window;
    ASSERT_TRUE(window.Load("XML_MAIN")) << window.GetLastError();
    // The DPI is set after loading and before Pump, so the snapshot below is taken at that scale.
    window.Manager().SetDPI(dpi);
    window.Pump();
    const QImage& shot = window.Snapshot();
    // The expected width scales with DPI: 1000 at 96, and 1000 * 144 / 96 = 1500 at 144.
    EXPECT_EQ(shot.width(), 1000 * dpi / 96);
    Look look = Measure(shot);
    EXPECT_LT(look.meanLightness, 40) << dpi;
    EXPECT_GT(look.accentPixels, 200) << dpi;
    Save(window, dpi == 96 ? "skin_main_window.png" : "skin_main_window_144dpi.png");
  }
}

TEST_F(ScreenshotTest, MainWindowWithDevicesInChinese) {
  CResourceManager::GetInstance().LoadLanguage("lan_cn.xml");
  HeadlessWindow window;
  ASSERT_TRUE(window.Load("XML_MAIN")) << window.GetLastError();
  // Three tabs go into the strip. Only the keyboard's pointer is kept, since it is the one
  // selected below.
  CContainerUI* keyboard = AddDeviceTab(window, "kb", "kb_device_name_text");
  ASSERT_TRUE(keyboard);
  AddDeviceTab(window, "ms", "ms_device_name_text");
  AddDeviceTab(window, "hard_mp", "hard_mp_device_name_text");
  // Looked up below the keyboard item, since every tab carries its own control named
  // device_select.
  static_cast<COptionUI*>(CPaintManagerUI::FindSubControlByName(keyboard, "device_select"))->Selected(true, false);
  // The power indicator as a charging wireless keyboard at 70 % shows it.
  window.Find("device_power_Layout")->SetVisible(true);
  window.Find("device_wuxian_logo")->SetVisible(true);
  auto* battery = window.Find<CProgressUI>("device_Power_progress");
  // The bar is given 100 minus the charge shown as text: 30 for the 70 % set below.
  battery->SetValue(100 - 70);
  battery->SetBkImage("file='power/powering.png'");
  window.Find("device_power_value")->SetText("70%");
  window.Find("No_device_Link")->SetVisible(false);
  window.Pump();
  EXPECT_LT(Measure(window.Snapshot()).meanLightness, 40);
  Save(window, "skin_main_window_devices_cn.png");
}

TEST_F(ScreenshotTest, AboutBoxAndMenu) {
  CResourceManager::GetInstance().LoadLanguage("lan_en.xml");
  HeadlessWindow main;  // the about box and the menu use the main window's shared look
  // Stays in scope until the test ends, after the about box and the menu are drawn.
  ASSERT_TRUE(main.Load("XML_MAIN"));
  HeadlessWindow about;
  ASSERT_TRUE(about.Load("XML_ABOUT")) << about.GetLastError();
  about.Find("about_version_value")->SetText("V1.0.3");
  about.Pump();
  EXPECT_LT(Measure(about.Snapshot()).meanLightness, 40);
  Save(about, "skin_about.png");

  // MenuTags builds the menu's Menu and MenuElement tags as a vertical layout and buttons, so
  // menu.xml can be built outside the menu window.
  MenuTags tags;
  HeadlessWindow menu;
  ASSERT_TRUE(menu.Load("menu.xml", &tags)) << menu.GetLastError();
  // Hovering about_menu makes the shot show one element in its hover look.
  menu.Hover("about_menu");
  menu.Pump();
  Save(menu, "skin_tray_menu.png");
}

TEST_F(ScreenshotTest, MessageBoxAskingInBothLanguages) {
  HeadlessWindow main;  // the box uses the main window's shared look
  ASSERT_TRUE(main.Load("XML_MAIN"));
  for (const char* language : {"en", "cn"}) {
    CResourceManager::GetInstance().LoadLanguage(std::string("lan_") + language + ".xml");
    HeadlessWindow box;
    ASSERT_TRUE(box.Load("XML_MSG")) << box.GetLastError();
    box.Find("MessageText")->SetText("message_text_2");
    // Set after loading and before Pump, so both boxes are drawn at 144 DPI.
    box.Manager().SetDPI(144);
    box.Pump();
    Look look = Measure(box.Snapshot());
    // The bounds are looser than the main window's 40, and the 500 accent pixels are counted at
    // 144 DPI.
    EXPECT_LT(look.meanLightness, 60) << language;
    EXPECT_GT(look.accentPixels, 500) << language;  // the confirm button
    Save(box, std::string("skin_message_box_") + language + ".png");
  }
}

// The key and macro panels inside a card of the size the device pages give
// them, filled as the program fills them, and the macro row menu.
TEST_F(ScreenshotTest, KeyAndMacroPanelsInBothLanguages) {
  HeadlessWindow main;  // the panels use the main window's shared look
  ASSERT_TRUE(main.Load("XML_MAIN"));
  // Wraps a markup file in a card-styled layout on a dark background inside a 964-wide window.
  // Load takes the string in place of an id. For example, inCard("X", 120) starts with <Window
  // size="964,120">.
  auto inCard = [](const char* file, int height) {
    return std::string("<Window size=\"964,") + std::to_string(height) +
           "\"><VerticalLayout bkcolor=\"#FF0B0E13\"><VerticalLayout style=\"card\"><Include source=\"" + file +
           "\"/></VerticalLayout></VerticalLayout></Window>";
  };
  for (const char* language : {"en", "cn"}) {
    CResourceManager::GetInstance().LoadLanguage(std::string("lan_") + language + ".xml");
    // The keyboard page: the on-screen keyboard with a key chosen.
    HeadlessWindow keys;
    // Both pages load KeySetControl.xml. The keyboard page gets a height of 120 and the mouse page
    // 148.
    ASSERT_TRUE(keys.Load(inCard("XML\\CustomControlXML\\KeySetControl.xml", 120))) << keys.GetLastError();
    keys.Find("keyset_layout")->SetVisible(true);
    keys.Find("keyset_layoutkeys_layout")->SetVisible(true);
    // The function combo and the tab layout are set to the same index, one after the other, so the
    // chosen function and the page shown agree. The mouse page does the same with 9.
    keys.Find<CComboUI>("keyset_function_combo")->SelectItem(6, false, false);
    keys.Find<CTabLayoutUI>("function_switch_tablayout")->SelectItem(6, false);
    // Selects one key so the shot shows the chosen-key look.
    keys.Find<COptionUI>("keyboard_key_58")->Selected(true, false);
    keys.Pump();
    EXPECT_LT(Measure(keys.Snapshot()).meanLightness, 60) << language;
    Save(keys, std::string("skin_keyset_keyboard_") + language + ".png");

    // The mouse page: a macro repeated a number of times.
    HeadlessWindow mouse;
    ASSERT_TRUE(mouse.Load(inCard("XML\\CustomControlXML\\KeySetControl.xml", 148))) << mouse.GetLastError();
    mouse.Find("keyset_layout")->SetVisible(true);
    auto* macros = mouse.Find<CComboUI>("keyset_macro_combo");
    // The macro combo is filled by hand with one entry. Add hands the element to the combo, and it
    // is not deleted here. Index 0 below is that entry.
    auto* item = new CListLabelElementUI;
    item->SetText("macro_1");
    item->SetFixedHeight(30);
    macros->Add(item);
    macros->SelectItem(0, false, false);
    mouse.Find<CComboUI>("keyset_function_combo")->SelectItem(9, false, false);
    // Item 4 of the repeat combo is picked, and the cycle field is shown with 3 in it.
    mouse.Find<CComboUI>("keyset_macro_over_combo")->SelectItem(4, false, false);
    mouse.Find("keyset_macro_cycle_layout")->SetVisible(true);
    mouse.Find("keyset_macro_cycle_edit")->SetText("3");
    mouse.Find<CTabLayoutUI>("function_switch_tablayout")->SelectItem(9, false);
    mouse.Pump();
    Save(mouse, std::string("skin_keyset_mouse_") + language + ".png");

    // The macro editor with a few rows built the way the program builds them.
    HeadlessWindow editor;
    ASSERT_TRUE(editor.Load(inCard("XML\\CustomControlXML\\MacroControl.xml", 148))) << editor.GetLastError();
    auto* names = editor.Find<CListUI>("macro_name_list");
    // Two names are added. Selecting index 0 marks macro_1, which the name edit repeats.
    for (const char* name : {"macro_1", "fire"}) {
      auto* row = new CListLabelElementUI;
      row->SetText(name);
      row->SetFixedHeight(30);
      names->Add(row);
    }
    names->SelectItem(0, false, false);
    editor.Find("macro_edit_macroname")->SetText("macro_1");
    // These controls are enabled by hand so the shot shows them active.
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub",
                             "macro_btn_name_edit"}) {
      editor.Find(name)->SetEnabled(true);
    }
    auto* events = editor.Find<CListUI>("macro_action_list");
    // One row of the action list: the style of its first label, the text and style of its second
    // label, and the delay shown in its edit.
    struct Event {
      const char* state;
      const char* name;
      const char* nameStyle;
      const char* delay;
    };
    // Four rows: key A down after 52, key A up after 110, left mouse down after 50, and a mouse
    // move with 0.
    for (const Event& e :
         {Event{"macro_label_down_style", "keyboard_key_A", "macro_label_keyboard_style", "52"},
          Event{"macro_label_up_style", "keyboard_key_A", "macro_label_keyboard_style", "110"},
          Event{"macro_label_down_style", "mouse_key_left", "macro_label_mouse_style", "50"},
          Event{"macro_label_text_style", "mouse_move_to_left_text", "macro_label_mouse_style", "0"}}) {
      auto* row = new CListContainerElementUI;
      row->SetName("macro_action");
      row->SetFixedHeight(30);
      events->Add(row);
      // Each child is added to its row before its style is set, and the row itself was added to
      // the list first.
      auto* state = new CLabelUI;
      row->Add(state);
      state->SetAttribute("style", e.state);
      // Only the text-style first label gets a value, 12.
      if (std::string(e.state) == "macro_label_text_style") state->SetText("12");
      auto* label = new CLabelUI;
      row->Add(label);
      label->SetAttribute("style", e.nameStyle);
      label->SetText(e.name);
      auto* delay = new CEditUI;
      row->Add(delay);
      delay->SetAttribute("style", "macro_label_text_style");
      delay->SetName("macro_delay");
      delay->SetBkColor(0xFF444444);
      delay->SetFixedHeight(25);
      delay->SetText(e.delay);
    }
    // Index 1 selects the second row, key A up.
    events->SelectItem(1, false, false);
    // Set as literal text for each language, not through a language id.
    editor.Find("macro_record_scope")
        ->SetText(language == std::string("en") ? "Recording keys typed in this window"
                                                : "正在录制在本窗口中按下的按键");
    editor.Pump();
    EXPECT_LT(Measure(editor.Snapshot()).meanLightness, 60) << language;
    Save(editor, std::string("skin_macro_editor_") + language + ".png");

    MenuTags tags;
    HeadlessWindow menu;
    // Loaded by path with the same MenuTags, with right_click hovered for the shot.
    ASSERT_TRUE(menu.Load("XML/Menus/macro_action_menu.xml", &tags)) << menu.GetLastError();
    menu.Hover("right_click");
    menu.Pump();
    Save(menu, std::string("skin_macro_menu_") + language + ".png");
  }
}

// Every picture of the skin on one sheet, drawn at 1.5 scale, for review.
TEST_F(ScreenshotTest, ImageSheet) {
  // Reads the file attribute of each Image in res.xml.
  pugi::xml_document index;
  ASSERT_TRUE(index.load_file((SkinDir() + "/res.xml").c_str()));
  std::vector<std::string> files;
  for (pugi::xml_node node : index.document_element().children("Image"))
    files.push_back(node.attribute("file").as_string());
  // Further SVGs drawn on the sheet besides the indexed files.
  for (const char* extra : {"common/caption/close_normal.svg",
                            "common/caption/close_hot.svg",
                            "common/caption/min_normal.svg",
                            "common/caption/set_normal.svg",
                            "common/caption/skin_normal.svg",
                            "common/caption/light_normal.svg",
                            "common/caption/gamemode_normal.svg",
                            "common/caption/cloud_normal.svg",
                            "common/caption/smarteyes_normal.svg",
                            "common/caption/max_normal.svg",
                            "common/caption/restore_normal.svg",
                            "common/controls/check_normal.svg",
                            "common/controls/check_selected.svg",
                            "common/controls/option_normal.svg",
                            "common/controls/option_selected.svg",
                            "common/controls/switch_off.svg",
                            "common/controls/switch_on.svg",
                            "common/controls/slider_thumb_normal.svg",
                            "common/controls/combo_normal.svg",
                            "common/controls/arrow_prev_normal.svg",
                            "common/controls/arrow_next_hot.svg",
                            "common/menu/about.svg",
                            "common/menu/exit.svg"}) {
    files.push_back(extra);
  }
  CPaintManagerUI manager;
  // Drawn at 144 DPI, the 1.5 scale named above.
  manager.SetDPI(144);
  const int cell = 100, columns = 10;
  // Rows round up: 57 files give (57 + 9) / 10 = 6 rows, which makes a 1000 by 600 sheet.
  int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
  QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x12, 0x16, 0x1D));
  QPainter painter(&sheet);
  for (size_t i = 0; i < files.size(); ++i) {
    // Backgrounds are skipped but i still advances, so their cell stays empty and later pictures
    // keep their places.
    if (files[i].find("background") != std::string::npos) continue;
    std::shared_ptr<const TImageInfo> image = manager.GetImageEx(files[i]);
    ASSERT_TRUE(image) << files[i];
    // Pictures wider than 92 px are shrunk to 92 with their aspect kept, which leaves at least 4
    // px on either side. Narrower ones keep their size.
    QImage scaled =
        image->image.width() > cell - 8 ? image->image.scaledToWidth(cell - 8, Qt::SmoothTransformation) : image->image;
    // Cell i sits at column i % 10 and row i / 10, centred. For i = 13 and a 92 px picture, x =
    // 300 + 4 = 304.
    int x = static_cast<int>(i % columns) * cell + (cell - scaled.width()) / 2;
    int y = static_cast<int>(i / columns) * cell + (cell - scaled.height()) / 2;
    painter.drawImage(x, y, scaled);
  }
  // The painter is ended before saving, so the drawing is finished on the image that gets written.
  painter.end();
  std::string path = ShotDir() + "/skin_images.png";
  ASSERT_TRUE(sheet.save(QString::fromStdString(path)));
  std::printf("screenshot: %s\n", path.c_str());
}

}  // namespace
}  // namespace koru::test
