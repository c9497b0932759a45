// The control names the program looks up are the contract between the skin
// and the code: a name that is missing or of the wrong kind is a feature that
// silently does nothing.
#include <algorithm>

#include "tests/skin/SkinTestSupport.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CProgressUI.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/headless/HeadlessWindow.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/layout/CVerticalLayoutUI.h"
#include "toolkit/markup/CDialogBuilder.h"

namespace koru::test {
namespace {

// One row of a name table: the control name the program looks up, an interface name its
// GetInterface must answer with non-null, and the visibility expected.
struct Expected {
  const char* name;
  const char* kind;  // an interface the control must offer
  bool visible;      // at start, before the program touches anything
};

class MarkupTest : public SkinTest {
 protected:
  // An ASSERT inside a helper returns only from the helper, so a missing name ends the check of
  // that table but not the calling test; unlike ExpectPanelControls, visibility is read with
  // IsVisible, for whole windows.
  static void ExpectControls(HeadlessWindow& window, const std::vector<Expected>& table) {
    for (const Expected& row : table) {
      CControlUI* control = window.Find(row.name);
      ASSERT_NE(control, nullptr) << row.name;
      EXPECT_NE(control->GetInterface(row.kind), nullptr) << row.name << " is not a " << row.kind;
      EXPECT_EQ(control->IsVisible(), row.visible) << row.name;
    }
  }
  // For panels, whose controls sit on tab pages and in areas the program
  // shows: whether the control itself starts shown, whatever its parents do.
  static void ExpectPanelControls(HeadlessWindow& window, const std::vector<Expected>& table) {
    for (const Expected& row : table) {
      CControlUI* control = window.Find(row.name);
      ASSERT_NE(control, nullptr) << row.name;
      EXPECT_NE(control->GetInterface(row.kind), nullptr) << row.name << " is not a " << row.kind;
      // IsOwnVisible reads the control's own flag, so a control on a tab page that isn't selected
      // still passes as shown if its markup shows it.
      EXPECT_EQ(control->IsOwnVisible(), row.visible) << row.name;
    }
  }
};

TEST_F(MarkupTest, MainWindowHoldsEveryNamedControl) {
  HeadlessWindow window;
  ASSERT_TRUE(window.Load("XML_MAIN")) << window.GetLastError();
  // The size is in parentheses because the braced initializer's comma would otherwise split the
  // macro's arguments.
  EXPECT_EQ(window.Manager().GetClientSize(), (UISize{1000, 640}));
  // Controls the program shows later, such as maxbtn, gamemodebtn and setting_progress, must start
  // hidden.
  ExpectControls(window, {
                             {"root", DUI_CTR_VERTICALLAYOUT, true},
                             {"closebtn", DUI_CTR_BUTTON, true},
                             {"minbtn", DUI_CTR_BUTTON, true},
                             {"maxbtn", DUI_CTR_BUTTON, false},
                             {"restorebtn", DUI_CTR_BUTTON, false},
                             {"skinbtn", DUI_CTR_BUTTON, true},
                             {"setbtn", DUI_CTR_BUTTON, true},
                             {"gamemodebtn", DUI_CTR_BUTTON, false},
                             {"cloudbtn", DUI_CTR_BUTTON, false},
                             {"smarteyesbtn", DUI_CTR_BUTTON, false},
                             {"control_light_status", DUI_CTR_BUTTON, true},
                             {"setting_progress", DUI_CTR_PROGRESS, false},
                             {"device_select_layout", DUI_CTR_HORIZONTALLAYOUT, true},
                             {"device_select_prev", DUI_CTR_BUTTON, true},
                             {"device_select_next", DUI_CTR_BUTTON, true},
                             {"device_power_switch", DUI_CTR_TABLAYOUT, true},
                             {"device_switch", DUI_CTR_TABLAYOUT, true},
                             {"No_device_Link", DUI_CTR_CONTAINER, true},
                             {"nodevice_ok_btn", DUI_CTR_BUTTON, true},
                         });
}

TEST_F(MarkupTest, NoDevicePanelLiesAboveThePages) {
  HeadlessWindow window;
  ASSERT_TRUE(window.Load("XML_MAIN")) << window.GetLastError();
  CControlUI* panel = window.Find("No_device_Link");
  CControlUI* pages = window.Find("device_switch");
  ASSERT_TRUE(panel && pages);
  // Equal positions mean the no-device panel covers the device pages exactly, neither smaller nor
  // offset.
  EXPECT_EQ(panel->GetPos(), pages->GetPos());
  ASSERT_TRUE(window.Click("nodevice_ok_btn"));
  // One click must produce exactly one click notification named nodevice_ok_btn, not none and not
  // a duplicate.
  EXPECT_EQ(window.CountNotify(DUI_MSGTYPE_CLICK, "nodevice_ok_btn"), 1);

  // Hidden, it leaves the whole area to the pages.
  panel->SetVisible(false);
  // Pump runs the layout again, so the hit test below sees the panel as hidden rather than in its
  // earlier state.
  window.Pump();
  // The point at the centre of the pages must resolve to the pages control itself, so the hidden
  // panel no longer lies at that point.
  EXPECT_EQ(window.Manager().FindControl(pages->GetPos().Center()), pages);
}

// Every visible control lies inside its window with an area, so that nothing is
// cut off or squeezed to nothing at the fixed window size.
TEST_F(MarkupTest, VisibleControlsFitTheirWindows) {
  for (const char* markup : {"XML_MAIN", "XML_ABOUT", "XML_MSG"}) {
    HeadlessWindow window;
    ASSERT_TRUE(window.Load(markup)) << window.GetLastError();
    window.Pump();
    UISize size = window.Manager().GetClientSize();
    UIRect client{0, 0, size.cx, size.cy};
    ForEachControl(window.Manager().GetRoot(), [&](CControlUI* control) {
      // Hidden controls are skipped, so a control the program shows later isn't held to this
      // window's bounds here.
      if (!control->IsVisible() || control->GetName().empty()) return;
      UIRect rc = control->GetPos();
      EXPECT_FALSE(rc.IsEmpty()) << markup << ": " << control->GetName();
      // Intersecting with the client area changes nothing only when the rectangle lies wholly
      // inside: in a 1000-wide window, {990, 0, 1010, 20} becomes {990, 0, 1000, 20} and fails.
      EXPECT_EQ(rc.Intersect(client), rc) << markup << ": " << control->GetName();
    });
  }
}

TEST_F(MarkupTest, AboutBoxAndTrayMenuNames) {
  HeadlessWindow about;
  ASSERT_TRUE(about.Load("XML_ABOUT")) << about.GetLastError();
  // The about box is checked by its initial size rather than its client size.
  EXPECT_EQ(about.Manager().GetInitSize(), (UISize{800, 572}));
  ExpectControls(about, {{"closebtn", DUI_CTR_BUTTON, true},
                         {"about_ok_btn", DUI_CTR_BUTTON, true},
                         {"about_version_value", DUI_CTR_LABEL, true}});

  MenuTags tags;
  HeadlessWindow menu;
  ASSERT_TRUE(menu.Load("menu.xml", &tags)) << menu.GetLastError();
  ExpectControls(
      menu,
      {{"setwnd_menu", DUI_CTR_BUTTON, true}, {"about_menu", DUI_CTR_BUTTON, true}, {"exit", DUI_CTR_BUTTON, true}});
  // The items fill the menu's window exactly: no clipped last row, no gap.
  EXPECT_EQ(menu.Find("exit")->GetPos().bottom + 6, menu.Manager().GetClientSize().cy);
}

TEST_F(MarkupTest, MessageBoxNames) {
  HeadlessWindow box;
  ASSERT_TRUE(box.Load("XML_MSG")) << box.GetLastError();
  // The message box needs no builder callback; all five names must be shown from the start.
  ExpectControls(box, {{"MessageTitle", DUI_CTR_LABEL, true},
                       {"MessageText", DUI_CTR_LABEL, true},
                       {"confirm_btn", DUI_CTR_BUTTON, true},
                       {"cancel_btn", DUI_CTR_BUTTON, true},
                       {"closebtn", DUI_CTR_BUTTON, true}});
}

// The progress ring is a control of the program's: a plain progress bar stands in for it here.
class RingTags : public IDialogBuilderCallback {
 public:
  // Returns a new CProgressUI only for the CircleProgress tag, which lets update_status_ring
  // answer DUI_CTR_PROGRESS below; every other tag gets nullptr from this callback.
  CControlUI* CreateControl(std::string_view tag) override {
    return tag == "CircleProgress" ? new CProgressUI : nullptr;
  }
};

TEST_F(MarkupTest, SettingsWindowAndSkinFrameNames) {
  HeadlessWindow main;
  // Loaded first for the fonts and shared styles the settings window uses, as in the other panel
  // tests.
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  RingTags tags;
  HeadlessWindow settings;
  ASSERT_TRUE(settings.Load("XML/setwnd.xml", &tags)) << settings.GetLastError();
  EXPECT_EQ(settings.Manager().GetClientSize(), (UISize{630, 500}));
  // Own visibility is checked, so controls on tab pages that aren't selected are judged by their
  // markup alone.
  ExpectPanelControls(settings, {{"closebtn", DUI_CTR_BUTTON, true},
                                 {"laterbtn", DUI_CTR_BUTTON, true},
                                 {"minbtn", DUI_CTR_BUTTON, false},
                                 {"maxbtn", DUI_CTR_BUTTON, false},
                                 {"restorebtn", DUI_CTR_BUTTON, false},
                                 {"menubtn", DUI_CTR_BUTTON, false},
                                 {"homepage_btn", DUI_CTR_BUTTON, false},
                                 {"Language_combox_info", DUI_CTR_COMBO, true},
                                 {"device_update_list_info", DUI_CTR_LIST, true},
                                 {"update_fw_and_ap", DUI_CTR_BUTTON, false},
                                 {"get_update_tab_layout", DUI_CTR_TABLAYOUT, true},
                                 {"update_OK_btn", DUI_CTR_BUTTON, true},
                                 {"set_in_update_wnd_btn", DUI_CTR_BUTTON, true},
                                 {"update_tishi_layout", DUI_CTR_HORIZONTALLAYOUT, true},
                                 {"update_status_ring", DUI_CTR_PROGRESS, false},
                                 {"update_status_image", "Control", true},
                                 {"Update_Status_text", DUI_CTR_LABEL, true}});

  HeadlessWindow frame;
  ASSERT_TRUE(frame.Load("XML/skin.xml")) << frame.GetLastError();
  ExpectPanelControls(frame, {{"skin_image", DUI_CTR_BUTTON, true},
                              {"skin_color", DUI_CTR_BUTTON, true},
                              {"skin_tab", DUI_CTR_TABLAYOUT, true},
                              {"skin_reset", DUI_CTR_BUTTON, true},
                              {"skin_Custom", DUI_CTR_BUTTON, true}});
  // Every picture button names a picture that loads, every swatch is a colour.
  int pictures = 0;
  int colours = 0;
  // The callback always returns nullptr, so no control is ever reported as found; with UIFIND_ALL
  // it serves only to count and check the picture and swatch buttons.
  frame.Manager().GetRoot()->FindControl(
      [&](CControlUI* c) -> CControlUI* {
        if (c->GetName() == "skin_image_btn") {
          ++pictures;
          // Each picture button's user data names an image, which GetImageEx must load; a null
          // result means the name matches no loadable image.
          EXPECT_NE(frame.Manager().GetImageEx(c->GetUserData()), nullptr) << c->GetUserData();
        } else if (c->GetName() == "skin_color_btn") {
          ++colours;
          // The top byte of the colour value must be 0xFF: 0xFF2080C0 shifted right by 24 gives
          // 0xFF and passes, 0x802080C0 gives 0x80 and fails.
          EXPECT_EQ(c->GetBkColor() >> 24, 0xFFu) << "an opaque colour";
        }
        return nullptr;
      },
      UIFIND_ALL);
  // Both counts must be positive, so a renamed button makes the test fail instead of checking
  // nothing.
  EXPECT_GT(pictures, 0);
  EXPECT_GT(colours, 0);
}

TEST_F(MarkupTest, DeviceTabItemAndPowerIndicatorNames) {
  HeadlessWindow window;
  ASSERT_TRUE(window.Load("XML_MAIN")) << window.GetLastError();
  // The device tab's named controls exist only after a tab is added, so the lookups below depend
  // on this step.
  ASSERT_NE(AddDeviceTab(window, "kb", "kb_device_name_text"), nullptr);

  ExpectControls(window, {{"device_select", DUI_CTR_OPTION, true},
                          {"synchro_device_select", DUI_CTR_OPTION, false},
                          {"device_select_name", DUI_CTR_LABEL, true},
                          {"device_power_Layout", DUI_CTR_HORIZONTALLAYOUT, false},
                          {"device_power_value", DUI_CTR_LABEL, false},
                          {"device_wuxian_logo", DUI_CTR_CONTROL, false},
                          {"device_Power_progress", DUI_CTR_PROGRESS, false},
                          {"device_phone_type", DUI_CTR_CONTROL, true}});
  // All device options share this group, so selecting one device tab deselects the others.
  EXPECT_EQ(window.Find<COptionUI>("device_select")->GetGroup(), "tab_header_device");
}

TEST_F(MarkupTest, KeyAssignmentPanelNames) {
  HeadlessWindow main;  // declares the shared styles
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  HeadlessWindow panel;
  // 932 by 88 is the card size the keyboard page gives the panel.
  ASSERT_TRUE(panel.Load("XML/CustomControlXML/KeySetControl.xml", nullptr, {932, 88})) << panel.GetLastError();
  std::vector<Expected> table = {
      // Hidden until a key is picked on the device picture.
      {"keyset_layout", DUI_CTR_HORIZONTALLAYOUT, false},
      {"keyset_function_combo", DUI_CTR_COMBO, true},
      {"function_switch_tablayout", DUI_CTR_TABLAYOUT, true},
      {"key_butt_keydefalut", DUI_CTR_BUTTON, true},
      {"key_butt_keysave", DUI_CTR_BUTTON, true},
      {"key_butt_keycancel", DUI_CTR_BUTTON, true},
      {"key_butt_prosave", DUI_CTR_BUTTON, true},
      {"keyset_mousekey_combo", DUI_CTR_COMBO, true},
      {"keyset_mouseswing_combo", DUI_CTR_COMBO, true},
      {"keyset_mousewheel_combo", DUI_CTR_COMBO, true},
      {"keyset_mousedpi_combo", DUI_CTR_COMBO, true},
      {"keyset_media_combo", DUI_CTR_COMBO, true},
      {"keyset_system_combo", DUI_CTR_COMBO, true},
      {"keyset_macro_combo", DUI_CTR_COMBO, true},
      {"keyset_macro_over_combo", DUI_CTR_COMBO, true},
      {"keyset_gunkey_combo", DUI_CTR_COMBO, true},
      {"keyset_combokey_combo", DUI_CTR_COMBO, true},
      {"keyset_macro_cycle_layout", DUI_CTR_HORIZONTALLAYOUT, false},
      // The program shows the group of its device kind.
      {"keyset_keycapture_layout", DUI_CTR_VERTICALLAYOUT, false},
      {"keyset_layoutkeys_layout", DUI_CTR_CONTAINER, false},
      {"text_test", DUI_CTR_LABEL, false},
  };
  // Ten edits are added as shown edits; the capture field among them is checked for read-only
  // below.
  for (const char* edit : {"keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit", "keyset_mouseswing_num_edit",
                           "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit", "keyset_mousewheel_num_edit",
                           "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_macro_cycle_edit",
                           "keyset_keyboard_text_edit"}) {
    table.push_back({edit, DUI_CTR_EDIT, true});
  }
  std::vector<std::string> boxes;
  // n runs from 0 to 4 inclusive, giving five boxes, key_ComBox_check_0 to key_ComBox_check_4.
  for (int n = 0; n <= 4; ++n) boxes.push_back("key_ComBox_check_" + std::to_string(n));
  // The rows keep c_str pointers into boxes, so boxes must stay unchanged and alive until
  // ExpectPanelControls and the group check below have run.
  for (const std::string& box : boxes) table.push_back({box.c_str(), DUI_CTR_OPTION, true});
  ExpectPanelControls(panel, table);

  // The capture field shows the key; typing into it would put text there that names no key.
  EXPECT_TRUE(panel.Find<CEditUI>("keyset_keyboard_text_edit")->IsReadOnly());
  for (const char* number : {"keyset_mouseswing_delay_edit", "keyset_mousewheel_num_edit",
                             "keyset_mousefire_interval_edit", "keyset_macro_cycle_edit"}) {
    // Each of these four must accept digits only; the other edits in the table are not held to it
    // here.
    EXPECT_TRUE(panel.Find<CEditUI>(number)->IsNumberOnly()) << number;
  }
  // The panel makes the boxes exclusive itself; a group would report every box it unchecks as well.
  for (const std::string& box : boxes) EXPECT_TRUE(panel.Find<COptionUI>(box)->GetGroup().empty()) << box;
}

// The macro editor is loaded at 932 by 116, the card size the mouse page gives panels.
TEST_F(MarkupTest, MacroEditorNamesAndRowStyles) {
  HeadlessWindow main;  // declares the shared styles
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  HeadlessWindow panel;
  ASSERT_TRUE(panel.Load("XML/CustomControlXML/MacroControl.xml", nullptr, {932, 116})) << panel.GetLastError();
  std::vector<Expected> table = {
      {"macro_name_tab", DUI_CTR_VERTICALLAYOUT, true},
      {"macro_name_list", DUI_CTR_LIST, true},
      {"macro_edit_macroname", DUI_CTR_EDIT, true},
      {"macro_action_list", DUI_CTR_LIST, true},
      {"macro_tab_macroaction_edit", DUI_CTR_HORIZONTALLAYOUT, true},
      {"macro_tab_macrodelay_edit", DUI_CTR_HORIZONTALLAYOUT, true},
      {"macro_action_layout", DUI_CTR_VERTICALLAYOUT, true},
      {"mouse_move_layout", DUI_CTR_HORIZONTALLAYOUT, true},
      {"macro_btn_starredio", DUI_CTR_BUTTON, true},
      {"macro_btn_stopredio", DUI_CTR_BUTTON, false},
      {"macro_check_time", DUI_CTR_OPTION, true},
      {"macro_fixed_time_edit", DUI_CTR_EDIT, true},
      {"macro_record_scope", DUI_CTR_LABEL, true},
  };
  for (const char* edit : {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit", "mouse_y_down_edit"}) {
    table.push_back({edit, DUI_CTR_EDIT, true});
  }
  // Seventeen buttons, all required to be shown from the start, even those checked below to start
  // disabled.
  for (const char* button :
       {"macro_btn_name_add", "macro_btn_name_sub", "macro_btn_name_edit", "macro_btn_import", "macro_btn_export",
        "macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn",
        "macro_inset_movedownkey_btn", "macro_btn_up", "macro_btn_down", "macro_btn_uptop", "macro_btn_downbottom",
        "macro_btn_delete", "macro_btn_deleteall", "macro_btn_save", "macro_btn_cancel"}) {
    table.push_back({button, DUI_CTR_BUTTON, true});
  }
  ExpectPanelControls(panel, table);
  EXPECT_EQ(panel.Find("macro_fixed_time_edit")->GetText(), "50");
  // Without it the rows never report the right click that opens the row menu.
  EXPECT_TRUE(panel.Find<CListUI>("macro_action_list")->IsContextMenuUsed());
  // What needs a selected macro waits for one.
  for (const char* name :
       {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub", "macro_btn_name_edit"}) {
    EXPECT_FALSE(panel.Find(name)->IsEnabled()) << name;
  }

  // The program builds the event rows with these styles; a press and a release must look different.
  CPaintManagerUI& manager = panel.Manager();
  for (const char* style : {"macro_label_down_style", "macro_label_up_style", "macro_label_text_style",
                            "macro_label_keyboard_style", "macro_label_mouse_style"}) {
    EXPECT_FALSE(manager.GetStyle(style).empty()) << style;
  }
  // Styles are compared as strings, so two styles with identical attribute text would count as the
  // same look.
  EXPECT_NE(manager.GetStyle("macro_label_down_style"), manager.GetStyle("macro_label_up_style"));
  EXPECT_NE(manager.GetStyle("macro_label_keyboard_style"), manager.GetStyle("macro_label_mouse_style"));
}

TEST_F(MarkupTest, MacroEditorFitsItsCard) {
  HeadlessWindow main;
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  HeadlessWindow panel;
  const UISize card{932, 116};
  ASSERT_TRUE(panel.Load("XML/CustomControlXML/MacroControl.xml", nullptr, card)) << panel.GetLastError();
  // Recording swaps the record button for the stop button in the same place.
  for (bool recording : {false, true}) {
    // Exactly one of the two buttons is shown at a time, so each state is laid out and checked on
    // its own.
    panel.Find("macro_btn_starredio")->SetVisible(!recording);
    panel.Find("macro_btn_stopredio")->SetVisible(recording);
    panel.Pump();
    // Each visible, named control must have an area and lie inside the 932 by 116 card in both
    // states.
    ForEachControl(panel.Manager().GetRoot(), [&](CControlUI* control) {
      if (!control->IsVisible() || control->GetName().empty()) return;
      UIRect rc = control->GetPos();
      EXPECT_FALSE(rc.IsEmpty()) << control->GetName();
      EXPECT_EQ(rc.Intersect({0, 0, card.cx, card.cy}), rc) << control->GetName();
    });
  }
}

// The row menu must offer every mouse button action, every time-mode choice and the three single
// commands, each as a shown button inside the menu's window.
TEST_F(MarkupTest, MacroRowMenuNames) {
  HeadlessWindow main;
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  MenuTags tags;
  HeadlessWindow menu;
  ASSERT_TRUE(menu.Load("XML/Menus/macro_action_menu.xml", &tags)) << menu.GetLastError();
  std::vector<std::string> commands;
  for (const char* button : {"left", "middle", "right", "forward", "back"}) {
    // Five buttons times three actions gives 15 items, such as left_down and back_click.
    for (const char* action : {"down", "up", "click"}) commands.push_back(std::string(button) + "_" + action);
  }
  for (const char* where : {"previous", "later"}) {
    for (const char* mode : {"record", "constant", "ignore"}) {
      // Two positions times three modes give six more, such as redio_previous_record_time; with
      // the three single commands 24 names are checked.
      commands.push_back(std::string("redio_") + where + "_" + mode + "_time");
    }
  }
  commands.push_back("macro_action_edit");
  commands.push_back("about_menu");
  commands.push_back("setwnd_menu");
  const UISize size = menu.Manager().GetClientSize();
  int bottom = 0;
  for (const std::string& command : commands) {
    CControlUI* item = menu.Find(command);
    ASSERT_NE(item, nullptr) << command;
    EXPECT_NE(item->GetInterface(DUI_CTR_BUTTON), nullptr) << command;
    ASSERT_TRUE(item->IsVisible()) << command;
    UIRect rc = item->GetPos();
    EXPECT_FALSE(rc.IsEmpty()) << command;
    EXPECT_EQ(rc.Intersect({0, 0, size.cx, size.cy}), rc) << command;
    // bottom keeps the lowest edge among all listed items, so the check after the loop uses
    // whichever item ends lowest; that edge must sit exactly 6 pixels above the client bottom, so
    // a 300-high menu needs its lowest item to end at 294.
    bottom = std::max(bottom, rc.bottom);
  }
  ASSERT_NE(menu.Find("setwnd_menu"), nullptr);
  EXPECT_TRUE(menu.Find("setwnd_menu")->IsVisible());
  // The items fill the menu's window: no clipped last row, no gap.
  EXPECT_EQ(bottom + 6, size.cy);
}

// Texts shown through the language file must exist in every language; an
// identifier without a text would be shown to the user as it stands.
TEST_F(MarkupTest, RecoilPatternPanelNamesAndItsCard) {
  HeadlessWindow main;
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  HeadlessWindow panel;
  const UISize card{932, 116};
  // Loaded at the same 932 by 116 card as the macro editor.
  ASSERT_TRUE(panel.Load("XML/CustomControlXML/ShootControl.xml", nullptr, card)) << panel.GetLastError();
  std::vector<Expected> table = {
      {"shoot_image_display_switch", DUI_CTR_TABLAYOUT, true},
      {"bullet_edit_layout", DUI_CTR_VERTICALLAYOUT, true},
      {"bullet_select_index", DUI_CTR_LABEL, true},
      {"bullet_x_check", DUI_CTR_OPTION, true},
      {"bullet_y_check", DUI_CTR_OPTION, true},
  };
  for (const char* edit : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"})
    table.push_back({edit, DUI_CTR_EDIT, true});
  for (const char* button : {"shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn",
                             "shootdate_reset_btn", "bullet_selected_prev", "bullet_selected_next"})
    table.push_back({button, DUI_CTR_BUTTON, true});
  std::vector<std::string> options;
  for (int g = 0; g < 4; ++g) options.push_back("shoot_gun_op_" + std::to_string(g));
  // Four gun options and 30 bullet options, numbered from 0: shoot_gun_op_0 to shoot_gun_op_3 and
  // bullet_op_0 to bullet_op_29.
  for (int b = 0; b < 30; ++b) options.push_back("bullet_op_" + std::to_string(b));
  // As with the other tables, the rows point into options, which must stay alive and unchanged
  // until the check has run.
  for (const std::string& option : options) table.push_back({option.c_str(), DUI_CTR_OPTION, true});
  ExpectPanelControls(panel, table);
  EXPECT_EQ(panel.Find<CTabLayoutUI>("shoot_image_display_switch")->GetCount(), 4) << "one picture per gun";
  panel.Pump();
  // The same fit check as the other panels, against the 932 by 116 card.
  ForEachControl(panel.Manager().GetRoot(), [&](CControlUI* control) {
    if (!control->IsVisible() || control->GetName().empty()) return;
    const UIRect rc = control->GetPos();
    EXPECT_FALSE(rc.IsEmpty()) << control->GetName();
    EXPECT_EQ(rc.Intersect({0, 0, card.cx, card.cy}), rc) << control->GetName();
  });
}

TEST_F(MarkupTest, ColourPickerNamesFitTheirWindow) {
  HeadlessWindow main;
  ASSERT_TRUE(main.Load("XML_MAIN")) << main.GetLastError();
  HeadlessWindow picker;
  ASSERT_TRUE(picker.Load("XML_PALLET")) << picker.GetLastError();
  // Pallet must answer the interface name ColorPalette, so a plain container in its place fails.
  std::vector<Expected> table = {
      {"Pallet", "ColorPalette", true},   {"color_show_btn", DUI_CTR_BUTTON, true},
      {"7color", DUI_CTR_OPTION, true},   {"7color_layout", DUI_CTR_HORIZONTALLAYOUT, true},
      {"okbtn", DUI_CTR_BUTTON, true},    {"closebtn", DUI_CTR_BUTTON, true},
      {"laterbtn", DUI_CTR_BUTTON, true},
  };
  for (const char* edit : {"color_edit_r", "color_edit_g", "color_edit_b"}) table.push_back({edit, DUI_CTR_EDIT, true});
  std::vector<std::string> options;
  // Twenty of each kind, 40 options in all, from color_option_0 and collect_color_option_0 up to
  // index 19.
  for (int i = 0; i < 20; ++i) {
    options.push_back("color_option_" + std::to_string(i));
    options.push_back("collect_color_option_" + std::to_string(i));
  }
  for (const std::string& option : options) table.push_back({option.c_str(), DUI_CTR_OPTION, true});
  // ExpectControls reads effective visibility here, since the picker is a window of its own rather
  // than a panel on tab pages.
  ExpectControls(picker, table);
  picker.Pump();
  const UISize size = picker.Manager().GetClientSize();
  ForEachControl(picker.Manager().GetRoot(), [&](CControlUI* control) {
    if (!control->IsVisible() || control->GetName().empty()) return;
    const UIRect rc = control->GetPos();
    EXPECT_FALSE(rc.IsEmpty()) << control->GetName();
    EXPECT_EQ(rc.Intersect({0, 0, size.cx, size.cy}), rc) << control->GetName();
  });
}

// Reads both language files once, then checks every identifier the markup names against each.
TEST_F(MarkupTest, EveryResourceTextHasATranslation) {
  std::map<std::string, std::string> english = ReadLanguageFile("lan_en.xml");
  std::map<std::string, std::string> chinese = ReadLanguageFile("lan_cn.xml");
  ASSERT_FALSE(english.empty());
  MenuTags tags;
  int checked = 0;
  // Every markup file is loaded with MenuTags, so menu markup among them builds as well.
  for (const std::string& markup : MarkupFiles()) {
    HeadlessWindow window;
    ASSERT_TRUE(window.Load(markup, &tags)) << markup << ": " << window.GetLastError();
    ForEachControl(window.Manager().GetRoot(), [&](CControlUI* control) {
      // Only controls whose text is marked as a resource text hold identifiers; plain texts are
      // left alone.
      if (!control->IsResourceText()) return;
      // No language is loaded, so the texts read back as their identifiers.
      for (const std::string& id : {control->GetText(), control->GetToolTip()}) {
        // Both the text and the tooltip pass through here; an empty one is skipped and not
        // counted.
        if (id.empty()) continue;
        ++checked;
        EXPECT_TRUE(english.count(id)) << markup << ": " << control->GetName() << " names " << id;
        EXPECT_TRUE(chinese.count(id)) << markup << ": " << control->GetName() << " names " << id;
      }
    });
  }
  // More than 20 identifiers must have been checked, so an empty file list or a marker that never
  // matches can't pass with nothing examined.
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace koru::test
