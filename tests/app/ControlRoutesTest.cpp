/*
 * Tests the route table, which maps a notification type and control name to a row, and
 * RouteNotification, which picks the page a row acts on and runs its handler. The FindRoute cases
 * fix how exact names and prefixed names with a trailing number are matched. The table checks
 * require every row to be unique and reachable. RecordingTarget stands in for the window: it
 * answers page lookups from a map and records each call as text, and its canned answers to
 * questions and colour picks steer the handlers. Each routing case then compares that call log and
 * the route result.
 */
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "app/ControlRoutes.h"
#include "app/SyncLighting.h"
#include "tests/app/StubDevicePage.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/core/UIEvents.h"

namespace {

using namespace routes;

// ---------------------------------------------------------------------------
// Which row a type and name find

struct FindCase {
  // The type the notification carries, such as click or selectchanged.
  const char* type;
  const char* name;
  // An empty row name is a row that takes any name under its type, as windowinit shows.
  const char* row;  // the row's name; nullptr: no row
  // The number expected after a prefix; unused for exact rows.
  int index = 0;
};

// Names each parameterised case in test output by its type and name.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.type << " " << c.name; }

class FindRouteTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindRouteTest, FindsTheRowAndItsNumber) {
  const FindCase& c = GetParam();
  const std::optional<RouteMatch> match = FindRoute(c.type, c.name);
  if (c.row == nullptr) {
    // The streamed message runs only when the expectation fails, that is when a match exists, so
    // match-> is then valid.
    EXPECT_FALSE(match) << "found " << match->row->name;
    return;
  }
  ASSERT_TRUE(match);
  EXPECT_EQ(match->row->type, std::string_view(c.type));
  EXPECT_EQ(match->row->name, std::string_view(c.row));
  EXPECT_EQ(match->index, c.index);
}

// The prefix cases show: digits only, no sign or space, within the row's range (key_ up to 169).
// Ten digits are refused even for a small value, while nine are accepted.
INSTANTIATE_TEST_SUITE_P(
    Names, FindRouteTest,
    ::testing::Values(
        // Exact names, in any case; only under the types their rows take.
        FindCase{"click", "closebtn", "closebtn"}, FindCase{"click", "CloseBtn", "closebtn"},
        FindCase{"click", "closebtn_", nullptr}, FindCase{"selectchanged", "closebtn", nullptr},
        FindCase{"click", "device_select", nullptr}, FindCase{"selectchanged", "device_select", "device_select"},
        FindCase{"setfocus", "keyset_keyboard_text_edit", "keyset_keyboard_text_edit"},
        FindCase{"menu", "macro_action", "macro_action"}, FindCase{"click", "macro_action", nullptr},
        FindCase{"menucommand", "exit", "exit"}, FindCase{"windowinit", "anything", ""},
        // Prefixes: the number after the last underscore, digits only, in range.
        FindCase{"click", "key_12", "key_", 12}, FindCase{"click", "KEY_0", "key_", 0},
        FindCase{"click", "key_169", "key_", 169}, FindCase{"click", "key_170", nullptr},
        FindCase{"click", "key_", nullptr}, FindCase{"click", "key", nullptr}, FindCase{"click", "key_12a", nullptr},
        FindCase{"click", "key_-1", nullptr}, FindCase{"click", "key_+1", nullptr},
        FindCase{"click", "key_ 1", nullptr}, FindCase{"click", "key_4294967308", nullptr},
        FindCase{"click", "key_0000000012", nullptr}, FindCase{"click", "key_000000012", "key_", 12},
        // The longest prefix is the one split off, never a shorter one inside it.
        FindCase{"selectchanged", "keyboard_key_125", "keyboard_key_", 125},
        FindCase{"selectchanged", "keyboard_key_126", nullptr}, FindCase{"selectchanged", "key_12", nullptr},
        FindCase{"selectchanged", "key_ComBox_check_4", "key_ComBox_check_", 4},
        FindCase{"valuechanged", "morva_DPI_slider_2", nullptr},
        FindCase{"movevaluechanged", "morva_DPI_slider_2", "morva_DPI_slider_", 2},
        FindCase{"selectchanged", "6533_eq_option_0", nullptr},
        FindCase{"selectchanged", "6533_eq_option_13", "6533_eq_option_", 13},
        FindCase{"click", "6533_eq_option_3", nullptr}, FindCase{"click", "windowdeviceset_2", nullptr}));

// Two rows that match the same notification would leave the later one dead.
TEST(RouteTableTest, EveryRowIsReachableAndWellFormed) {
  // Keyed by type, lower-cased name and prefix flag, since matching ignores case; a repeat fails
  // the emplace.
  std::set<std::tuple<std::string, std::string, bool>> seen;
  for (const ControlRoute& row : RouteTable()) {
    const std::string name = koru::ui::ToLower(row.name);
    EXPECT_TRUE(seen.emplace(std::string(row.type), name, row.prefix).second) << row.type << " " << row.name;
    // A prefix row must end in '_', have first at most last, and its own name plus its last number
    // must find this very row, so that no other prefix shadows it.
    if (row.prefix) {
      EXPECT_EQ(row.name.back(), '_') << row.name;
      EXPECT_LE(row.first, row.last) << row.name;
      const std::string last = std::string(row.name) + std::to_string(row.last);
      const std::optional<RouteMatch> found = FindRoute(row.type, last);
      ASSERT_TRUE(found) << last;
      EXPECT_EQ(found->row, &row) << last;
    } else if (!row.name.empty()) {
      const std::optional<RouteMatch> found = FindRoute(row.type, row.name);
      ASSERT_TRUE(found) << row.name;
      EXPECT_EQ(found->row, &row) << row.name;
    }
    // The window's own rows act on no page; their handlers are all written.
    if (row.panel == Panel::Window) {
      EXPECT_NE(row.handler, nullptr) << row.name;
    }
  }
}

// Documents what is left, and never fails for it.
TEST(RouteTableTest, ListsTheRowsStillWaitingForTheirPanel) {
  // Prints the rows without a handler, grouped by panel. The only expectation is that each row
  // listed really has none.
  const std::vector<const ControlRoute*> unbuilt = UnbuiltRoutes();
  std::map<std::string, std::vector<std::string>> byPanel;
  for (const ControlRoute* row : unbuilt) {
    // "N" marks a prefix row, which takes a number.
    byPanel[std::string(PanelName(row->panel))].push_back(std::string(row->type) + " " + std::string(row->name) +
                                                          (row->prefix ? "N" : ""));
  }
  std::string listing;
  for (const auto& [panel, rows] : byPanel) {
    listing += panel + " (" + std::to_string(rows.size()) + "):";
    for (const std::string& row : rows) listing += " [" + row + "]";
    listing += "\n";
  }
  std::printf("%zu of %zu rows have no handler yet:\n%s", unbuilt.size(), RouteTable().size(), listing.c_str());
  for (const ControlRoute* row : unbuilt) EXPECT_EQ(row->handler, nullptr);
}

// ---------------------------------------------------------------------------
// Which page a row acts on, and whether it acts at all

// Records what the rows ask of the window.
class RecordingTarget : public IRouteTarget {
 public:
  // std::nullopt means the control is on no page, e.g. the window's own. A mapped nullptr means
  // its page exists but has no device behind it, which the cases require never to fall back to the
  // selected tab.
  std::optional<IDevicePage*> PageOwning(const CControlUI* control) override {
    const auto it = owners.find(control);
    if (it == owners.end()) return std::nullopt;
    return it->second;
  }
  IDevicePage* SelectedPage() override { return selected; }
  // Records the question, then runs duringQuestion to imitate events during the dialog's nested
  // loop, and returns the canned answer.
  bool Confirm(std::string_view textId) override {
    Record("ask " + std::string(textId));
    if (duringQuestion) duringQuestion();
    return answer;
  }
  void NotYetBuilt(Panel panel, std::string_view, std::string_view) override {
    Record("unbuilt " + std::string(PanelName(panel)));
  }
  void StartSequence() override { Record("start"); }
  void RescaleIfPending() override { Record("rescale"); }
  void HideToTray() override { Record("hide"); }
  void ToggleLightingControl() override { Record("lighting"); }
  // Records the page's kind, so "sync 2" means the mouse page and "sync 1" the keyboard page.
  void JoinSynchronisedLighting(IDevicePage& page) override { Record("sync " + std::to_string(page.PageKind())); }
  void OpenSettings() override { Record("settings"); }
  void CloseDataFolderWarning() override { Record("warning"); }
  void TabSelected() override { Record("tab"); }
  void SelectPreviousTab() override { Record("previous"); }
  void SelectNextTab() override { Record("next"); }
  void CaptionButton(TNotifyUI&) override { Record("caption"); }
  void SetKeyCapture(bool on) override { Record(on ? "capture on" : "capture off"); }
  ScreenSize Screen() const override { return {1920, 1080}; }
  // Records the initial colour in decimal and returns picked; an empty picked acts as a cancelled
  // picker.
  std::optional<std::uint32_t> PickColour(std::uint32_t initial) override {
    Record("pick " + std::to_string(initial));
    return picked;
  }
  void OpenDesktopSettings(int which) override { Record("desktop " + std::to_string(which)); }
  void PointerValuesChanged(const koru::PointerValues& v) override {
    Record("pointer " + std::to_string(v.speed) + " " + std::to_string(v.precision));
  }
  void ExitProgram() override { Record("exit"); }
  void ShowAbout() override { Record("about"); }
  // Returns no panel, so a menu row that needs it stops after asking.
  CMacroControlUI* MenuMacroPanel() override {
    Record("menu's macro panel");
    return nullptr;
  }

  // Calls are joined with "; " in the order made.
  void Record(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }

  std::map<const CControlUI*, IDevicePage*> owners;
  IDevicePage* selected = nullptr;
  bool answer = true;
  std::optional<std::uint32_t> picked;  // what the colour picker answers
  // What happens while the question's nested loop runs.
  std::function<void()> duringQuestion;
  std::string calls;
};

// From::Menu leaves the sender null, as a menu command has no control.
enum class From { Window, KeyboardPage, MousePage, HiddenPage, Menu };
enum class Selected { None, Keyboard, Mouse, Headset };

struct RouteCase {
  const char* label;
  const char* type;
  const char* name;
  From from;
  Selected selected;
  bool answer;
  const char* calls;  // what the window was asked, in order
  // Most cases are handled; only the last three expect otherwise.
  RouteResult result = RouteResult::Handled;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.label; }

class RouteNotificationTest : public ::testing::TestWithParam<RouteCase> {
 protected:
  // The stub kinds 1, 2 and 7 match the numbers RecordingTarget prints for sync.
  StubDevicePage keyboard{1};
  // Gives the mouse two stage colours: stage 1 is 0xFF0000FF, which is 4278190335 in the "pick"
  // records, and stage 4 is out of range.
  void SetUp() override { mouse.stageColours = {0xFFFF0000, 0xFF0000FF}; }
  StubDevicePage mouse{2};
  StubDevicePage headset{7};
  CControlUI windowControl, keyboardControl, mouseControl, hiddenControl;
};

TEST_P(RouteNotificationTest, ActsOnTheSendersPageWhenItsKindFits) {
  const RouteCase& c = GetParam();
  RecordingTarget target;
  // hiddenControl belongs to a page without a device, so it maps to nullptr.
  target.owners = {{&keyboardControl, &keyboard}, {&mouseControl, &mouse}, {&hiddenControl, nullptr}};
  target.selected = c.selected == Selected::Keyboard  ? static_cast<IDevicePage*>(&keyboard)
                    : c.selected == Selected::Mouse   ? &mouse
                    : c.selected == Selected::Headset ? &headset
                                                      : nullptr;
  target.answer = c.answer;
  CControlUI* sender = nullptr;
  switch (c.from) {
    case From::Window:
      sender = &windowControl;
      break;
    case From::KeyboardPage:
      sender = &keyboardControl;
      break;
    case From::MousePage:
      sender = &mouseControl;
      break;
    case From::HiddenPage:
      sender = &hiddenControl;
      break;
    case From::Menu:
      break;
  }
  TNotifyUI msg;
  msg.sType = c.type;
  msg.pSender = sender;
  // The message is passed only when there is a sender; menu commands get null.
  EXPECT_EQ(RouteNotification(target, c.type, c.name, sender, sender != nullptr ? &msg : nullptr), c.result);
  EXPECT_EQ(target.calls, c.calls);
}

// The cases show: the sender's own page beats the selected tab, window controls take the selected
// tab, and a page without a device never falls back. A row for another kind, or a stage the page
// lacks, does nothing. A question is asked only where the row can act, and a "no" stops it. An
// unknown type or name is Unrouted, and click_wpremove is HandledOnly.
INSTANTIATE_TEST_SUITE_P(
    Pages, RouteNotificationTest,
    ::testing::Values(
        // The page that holds the control, not the tab selected since it was sent.
        RouteCase{"OwnPageOverSelected", "click", "deng_same_mode", From::MousePage, Selected::Keyboard, true,
                  "sync 2"},
        RouteCase{"WindowControlTakesSelected", "click", "deng_same_mode", From::Window, Selected::Keyboard, true,
                  "sync 1"},
        RouteCase{"NoVisibleTab", "click", "deng_same_mode", From::Window, Selected::None, true, ""},
        RouteCase{"HiddenPageNeverFallsBackToSelected", "click", "deng_same_mode", From::HiddenPage, Selected::Keyboard,
                  true, ""},
        RouteCase{"KeyWithoutAnyTab", "click", "key_3", From::Window, Selected::None, true, ""},
        RouteCase{"RowOfAnotherKind", "click", "DPI_color_option_1", From::Window, Selected::Keyboard, true, ""},
        RouteCase{"RowOfThisKind", "click", "DPI_color_option_1", From::Window, Selected::Mouse, true,
                  "pick 4278190335"},
        RouteCase{"KindOfTheSendersPage", "click", "DPI_color_option_1", From::KeyboardPage, Selected::Mouse, true, ""},
        RouteCase{"AStageThePageHasNot", "click", "DPI_color_option_4", From::MousePage, Selected::Mouse, true, ""},
        RouteCase{"DesktopSettingsNeedNoPage", "click", "windowdeviceset_0", From::Window, Selected::None, true,
                  "desktop 0"},
        RouteCase{"PointerValuesOfAMouse", "selectchanged", "pointer_precision_check", From::MousePage, Selected::Mouse,
                  true, "pointer 1 0"},
        // One row serves the polling rates of two kinds (the option unselected reports and does nothing).
        RouteCase{"PollingRateOfAMouse", "selectchanged", "polling_rate_option_1", From::MousePage, Selected::Mouse,
                  true, ""},
        RouteCase{"PollingRateOfAHeadset", "selectchanged", "polling_rate_option_1", From::Window, Selected::Headset,
                  true, ""},
        RouteCase{"ConfirmedFirst", "click", "macro_btn_name_add", From::KeyboardPage, Selected::Keyboard, true,
                  "ask message_text_28"},
        RouteCase{"DeclinedStops", "click", "MACRO_BTN_NAME_SUB", From::MousePage, Selected::Mouse, false,
                  "ask message_text_4"},
        RouteCase{"NoQuestionWhereTheRowCannotAct", "click", "macro_btn_name_add", From::Window, Selected::Headset,
                  true, ""},
        RouteCase{"WindowRowsNeedNoPage", "click", "closebtn", From::Window, Selected::None, true, "hide"},
        RouteCase{"CaptionByTheBase", "click", "minbtn", From::Window, Selected::None, true, "caption"},
        RouteCase{"FocusStartsCapture", "setfocus", "keyset_keyboard_text_edit", From::MousePage, Selected::Mouse, true,
                  "capture on"},
        RouteCase{"MenuItemsUseTheSelectedPage", "menucommand", "left_click", From::Menu, Selected::Mouse, true,
                  "menu's macro panel"},
        RouteCase{"MenuItemOfAnotherKind", "menucommand", "left_click", From::Menu, Selected::Headset, true, ""},
        RouteCase{"MenuExit", "menucommand", "exit", From::Menu, Selected::None, true, "exit"},
        RouteCase{"TypeNotTaken", "valuechanged", "closebtn", From::Window, Selected::None, true, "",
                  RouteResult::Unrouted},
        RouteCase{"UnknownName", "click", "no_such_button", From::Window, Selected::Keyboard, true, "",
                  RouteResult::Unrouted},
        RouteCase{"HiddenFromTheBase", "click_wpremove", "anything", From::Window, Selected::None, true, "",
                  RouteResult::HandledOnly}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.label); });

// The picker starts from stage 1's 0xFF0000FF. A picked 0xFF00FF00 reaches the page as 65280
// (0x00FF00) without its top byte; a cancelled pick sends nothing.
TEST(RouteNotificationToTheMousePage, APickedStageColourReachesThePageACancelledOneDoesNot) {
  for (const std::optional<std::uint32_t> picked :
       {std::optional<std::uint32_t>(0xFF00FF00), std::optional<std::uint32_t>()}) {
    StubDevicePage mouse{2};
    mouse.stageColours = {0xFFFF0000, 0xFF0000FF};
    CControlUI control;
    RecordingTarget target;
    target.owners = {{&control, &mouse}};
    target.picked = picked;
    TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = &control;
    RouteNotification(target, "click", "DPI_color_option_1", &control, &msg);
    EXPECT_EQ(target.calls, "pick 4278190335");
    EXPECT_EQ(mouse.calls,
              picked ? std::vector<std::string>{"ApplyMouseSetting 3 1 65280"} : std::vector<std::string>{});
  }
}

// The answer is yes, but the control's page lost its device during the question, so the only
// record may be the question itself.
TEST(RouteNotificationAfterAQuestion, ADeviceGoneWhileTheQuestionWasOpenIsLeftAlone) {
  StubDevicePage mouse{2};
  CControlUI mouseControl;
  RecordingTarget target;
  target.owners = {{&mouseControl, &mouse}};
  target.selected = &mouse;
  target.duringQuestion = [&] { target.owners[&mouseControl] = nullptr; };  // unplugged meanwhile
  TNotifyUI msg;
  msg.sType = "click";
  msg.pSender = &mouseControl;
  RouteNotification(target, "click", "macro_btn_name_sub", &mouseControl, &msg);
  EXPECT_EQ(target.calls, "ask message_text_4");
}

}  // namespace
