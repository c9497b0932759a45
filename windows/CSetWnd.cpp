/*
 * Runs the settings window: a language list, rows of installed and updatable items, an update
 * status (busy ring, image and text) and an optional OpenRGB server box. An update takes three
 * steps. Ticking rows shows "update_fw_and_ap", which opens the second tab, and its
 * "update_OK_btn" marks ticked idle rows confirmed and sets updateRequested. Progress arrives as a
 * registered window message that drives the first confirmed row. When no row is left running the
 * status is set and the window closes; until then a window-manager close is refused.
 */
#include "windows/CSetWnd.h"

#include <memory>

#include "controls/CCircleProgressUI.h"
#include "platform/DebugOutput.h"
#include "platform/RegisteredMessages.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileFolders.h"
#include "toolkit/controls/CCheckBoxUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/core/UIEvents.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CUpdateInfoListItemUI.h"

namespace {

// The main window clears its update badge when told that everything is current.
constexpr unsigned kClearUpdateBadge = 0x0C16;
constexpr int kComboItemHeight = 30;

// Set only to true in this file and never cleared, so after one confirmed update UpdateRequested
// answers true for the rest of the process.
bool updateRequested = false;

unsigned UpdateProgressMessage() {
  // Registered on the first call; the function-local static keeps the number for later calls.
  static const unsigned number = koru::RegisterWindowMessage(koru::kUpdateProgressMessage);
  return number;
}

std::string DefaultUpdateTimePath() {
  const std::string folder = koru::UserDataFolder();
  if (folder.empty()) return {};
  // A '/' is added only when the folder lacks one. With no user folder the path is empty, and no
  // file is read or written.
  return folder + (folder.back() == '/' ? "" : "/") + CSetWnd::kUpdateTimeFile;
}

std::string DateText(std::time_t now) {
  std::tm local{};
  // localtime_r fills the local calendar fields. tm_year counts from 1900 and tm_mon from 0, hence
  // the additions, and the parts are joined unpadded.
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

// Language identifiers for the status text; a state with no case here takes the default text.
const char* StateText(int state) {
  switch (state) {
    case CSetWnd::kChecking:
      return "GetUpdateInfoText";
    case CSetWnd::kUpdateAvailable:
      return "HaveUpdateInfoText";
    case CSetWnd::kNoUpdate:
      return "NoUpdateInfoText";
    case CSetWnd::kUpdating:
      return "ISUpdateINGText";
    default:
      return "UpdateIsLastText";
  }
}

}  // namespace

unsigned CSetWnd::Show(const Options& options) {
  auto window = std::make_unique<CSetWnd>();
  CSetWnd* dialog = window.get();  // alive until the modal loop ends
  OpenParams params;
  params.owner = options.mainWindow;
  params.title = "  ";
  // The markup's size at the scale the window opens with (its owner's).
  params.dpi = options.dpi;
  if (!options.centred) {
    // Without centring, the place callback pins the window to the main window's top right; a
    // missing or hidden main window falls back to centring.
    params.place = [main = options.mainWindow](CAuxiliaryWnd& set) {
      CWindowWnd* mainWindow = koru::WindowFromHandle(main);
      if (mainWindow == nullptr || !mainWindow->IsVisible()) {
        set.CenterWindow();
        return;
      }
      const UIRect owner = mainWindow->GetWindowRect();
      const UIRect rc = set.GetWindowRect();
      // The insets are in 96-DPI units: at DPI 144 the scale is 1.5, so each inset grows by half
      // before truncating to whole pixels.
      const double scale = set.GetDpi() / 96.0;
      const int right = owner.right - int(kRightInset * scale);
      const int top = owner.top + int(kTopOffset * scale);
      set.MoveWindow({right - rc.GetWidth(), top, right, top + rc.GetHeight()});
    };
  }
  return RunModal(std::move(window), params, [&] { dialog->Prepare(options); });
}

HWND CSetWnd::OpenWindow() { return OpenDialogOf("SetWnd"); }

bool CSetWnd::UpdateRequested() { return updateRequested; }

// Returns "updatelasttime"."value" when it is a non-empty string. Otherwise today's date is
// written as a fresh document that replaces all the file held, and it is returned even when the
// write fails, which is only logged. An empty path gives today's date and touches no file.
std::string CSetWnd::ReadOrWriteFirstDate(const std::string& path, std::time_t now) {
  if (path.empty()) return DateText(now);
  const Json::Value document = JsonFile::ReadJson(path);
  if (document.isObject() && document["updatelasttime"].isObject() && document["updatelasttime"]["value"].isString() &&
      !document["updatelasttime"]["value"].asString().empty()) {
    return document["updatelasttime"]["value"].asString();
  }
  const std::string date = DateText(now);
  Json::Value fresh(Json::objectValue);
  fresh["updatelasttime"]["value"] = date;
  if (!JsonFile::WriteJson(path, fresh)) koru::DebugOutput("cannot write " + path);
  return date;
}

CControlUI* CSetWnd::CreateControl(std::string_view className) {
  // The circle-progress class name matches without regard to case; other names go to the base.
  if (koru::ui::EqualsNoCase(className, kCircleProgressClass)) return new CCircleProgressUI;
  return CAuxiliaryWnd::CreateControl(className);
}

void CSetWnd::Prepare(const Options& options) {
  mainWindow_ = options.mainWindow;
  FillLanguages(options.languages, options.currentLanguage);
  if (auto* list = dynamic_cast<CListUI*>(m_pm.FindControl("device_update_list_info"))) {
    // The caller's rows are added with an empty new version.
    for (const Row& row : options.rows)
      list->Add(new CUpdateInfoListItemUI(row.nameTextId, true, row.version, "", false));
  }
  // A path from the caller wins over the user folder's file, and options.now, when set, supplies
  // the clock.
  const std::string path = options.updateTimePath.empty() ? DefaultUpdateTimePath() : options.updateTimePath;
  date_ = ReadOrWriteFirstDate(path, options.now ? options.now() : std::time(nullptr));
  if (auto* ring = dynamic_cast<CCircleProgressUI*>(m_pm.FindControl("update_status_ring"))) {
    // A check nobody answers ends as "no update".
    ring->SetBusyTimeoutHandler([this] { ShowUpdateState(kNoUpdate); });
  }
  // Nothing asks for updates here: the packages bring them.
  ShowUpdateState(kNoUpdate);
  ShowConfirmButton(false);
  setOpenRgbServer_ = options.setOpenRgbServer;
  if (auto* check = dynamic_cast<COptionUI*>(m_pm.FindControl("openrgb_server_check"))) {
    CPaintManagerUI::SilentFill silent(m_pm);
    // The box shows only when a setter was given, and takes the caller's state silently.
    check->SetVisible(bool(setOpenRgbServer_));
    check->Selected(options.openRgbServer, false);
  }
}

void CSetWnd::OnOpenRgbPicked(COptionUI& check) {
  if (!setOpenRgbServer_) return;
  const bool wanted = check.IsSelected();
  // A server that could not listen (the port is taken) leaves the box clear.
  if (!setOpenRgbServer_(wanted) && wanted) {
    CPaintManagerUI::SilentFill silent(m_pm);
    check.Selected(false, false);
  }
}

void CSetWnd::FillLanguages(const std::vector<Language>& languages, int current) {
  auto* combo = dynamic_cast<CComboUI*>(m_pm.FindControl("Language_combox_info"));
  if (combo == nullptr) return;
  CPaintManagerUI::SilentFill silent(m_pm);
  // The entries are rebuilt from scratch, and each keeps its language index as user data. The
  // selection is a list position: indices {3, 5} with current 5 select item 1, and a current not
  // in the list selects -1.
  combo->RemoveAll();
  int selected = -1;
  for (const Language& language : languages) {
    auto* item = new CListLabelElementUI;
    item->SetResourceText(true);
    item->SetText(language.textId);
    item->SetUserData(std::to_string(language.index));
    item->SetFixedHeight(kComboItemHeight);
    combo->Add(item);
    if (language.index == current) selected = combo->GetCount() - 1;
  }
  combo->SelectItem(selected, false, false);
}

void CSetWnd::OnLanguagePicked() {
  auto* combo = dynamic_cast<CComboUI*>(m_pm.FindControl("Language_combox_info"));
  if (combo == nullptr || combo->GetCurSel() < 0) return;
  CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  if (item == nullptr) return;
  // User data that does not parse gives -1, which stops here, as does a missing main window.
  const int index = koru::ui::ParseInt(item->GetUserData(), -1);
  if (index < 0 || mainWindow_ == nullptr) return;
  // The main window switches and tells every open window, this one too.
  ::SendMessage(mainWindow_, kDialogLanguageChanged, WPARAM(index), 0);
}

void CSetWnd::ShowUpdateState(int state) {
  // States outside kChecking..kLatest are ignored and leave state_ as it was.
  if (state < kChecking || state > kLatest) return;
  state_ = state;
  auto* ring = dynamic_cast<CCircleProgressUI*>(m_pm.FindControl("update_status_ring"));
  CControlUI* image = m_pm.FindControl("update_status_image");
  CControlUI* text = m_pm.FindControl("Update_Status_text");
  if (ring != nullptr) {
    // The ring shows only while checking and starts a busy spell bounded by kBusyLimitMs, whose
    // timeout Prepare routes to kNoUpdate; other states show the image instead.
    ring->SetVisible(state == kChecking);
    if (state == kChecking) ring->StartBusy(kBusyLimitMs);
  }
  if (image != nullptr) image->SetVisible(state != kChecking);
  if (text == nullptr) return;
  // The text is set as a language identifier first; only kLatest goes on to replace it.
  text->SetResourceText(true);
  text->SetText(StateText(state));
  if (state != kLatest) return;
  // The date follows the translated text, as one plain text.
  const std::string combined = CResourceManager::GetInstance().GetText(StateText(state)) + " " + date_;
  text->SetResourceText(false);
  text->SetText(combined);
  // Reaching the latest state tells the main window, synchronously, to clear its badge.
  if (mainWindow_ != nullptr) ::SendMessage(mainWindow_, kClearUpdateBadge, 0, 0);
}

CUpdateInfoListItemUI* CSetWnd::AddUpdateItem(const std::string& name, const std::string& version,
                                              const std::string& newVersion) {
  // Added rows are updatable, carry the new version and start as kIdleWithUpdate; a skin without
  // the list gets nullptr.
  auto* list = dynamic_cast<CListUI*>(m_pm.FindControl("device_update_list_info"));
  if (list == nullptr) return nullptr;
  auto* item = new CUpdateInfoListItemUI(name, false, version, newVersion, true);
  item->SetStatus(CUpdateInfoListItemUI::kIdleWithUpdate);
  list->Add(item);
  return item;
}

std::vector<CUpdateInfoListItemUI*> CSetWnd::Items() {
  // Collects, in list order, only the rows whose type is CUpdateInfoListItemUI.
  std::vector<CUpdateInfoListItemUI*> items;
  auto* list = dynamic_cast<CListUI*>(m_pm.FindControl("device_update_list_info"));
  if (list == nullptr) return items;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (auto* item = dynamic_cast<CUpdateInfoListItemUI*>(list->GetItemAt(i))) items.push_back(item);
  }
  return items;
}

bool CSetWnd::IsUpdateRunning() {
  for (CUpdateInfoListItemUI* item : Items()) {
    // A single row that is not idle counts as a running update.
    if (!item->IsIdle()) return true;
  }
  return false;
}

void CSetWnd::ShowConfirmButton(bool on) {
  if (CControlUI* button = m_pm.FindControl("update_fw_and_ap")) {
    button->SetEnabled(on);
    button->SetVisible(on);
  }
}

void CSetWnd::OnTickChanged() {
  bool any = false;
  // The confirm button is shown and enabled exactly while some row is ticked.
  for (CUpdateInfoListItemUI* item : Items()) any = any || item->IsTicked();
  ShowConfirmButton(any);
}

void CSetWnd::ConfirmUpdate() {
  bool any = false;
  // Unticked rows lose their tick box. Ticked rows that are idle, with or without an update,
  // become confirmed, and only those make the update count as asked for.
  for (CUpdateInfoListItemUI* item : Items()) {
    if (!item->IsTicked()) {
      item->EnableTick(false);
      continue;
    }
    if (item->Status() == CUpdateInfoListItemUI::kIdle || item->Status() == CUpdateInfoListItemUI::kIdleWithUpdate) {
      item->SetStatus(CUpdateInfoListItemUI::kConfirmed);
      any = true;
    }
  }
  // The button is disabled whatever was ticked, and the view returns to the first tab.
  if (CControlUI* button = m_pm.FindControl("update_fw_and_ap")) button->SetEnabled(false);
  if (any) {
    updateRequested = true;
    ShowUpdateState(kUpdating);
  }
  if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl("get_update_tab_layout"))) tabs->SelectItem(0);
}

void CSetWnd::OnProgress(WPARAM step, LPARAM value) {
  CUpdateInfoListItemUI* current = nullptr;
  // The first confirmed row in list order is the one the message is about; a row leaves kConfirmed
  // when step 1 or 3 marks it.
  for (CUpdateInfoListItemUI* item : Items()) {
    if (item->Status() == CUpdateInfoListItemUI::kConfirmed) {
      current = item;
      break;
    }
  }
  // Nothing is being updated: a stray message (or another program's) changes nothing.
  if (current == nullptr) return;
  // Step 1 takes the new version, marks the row updated, unticks it and sets result_ to 0. Step 2
  // fails the row unless result_ is 0 or 1, and step 3 fails it and sets result_ to -1. Step 4
  // only moves the bar, and unknown steps change nothing.
  switch (step) {
    case 1: {
      current->TakeNewVersion();
      current->SetStatus(CUpdateInfoListItemUI::kUpdated);
      current->SetTicked(false);
      result_ = 0;
      break;
    }
    case 2:
      if (result_ != 0 && result_ != 1) current->SetStatus(CUpdateInfoListItemUI::kFailed);
      break;
    case 3:
      result_ = -1;
      current->SetStatus(CUpdateInfoListItemUI::kFailed);
      break;
    case 4:
      current->SetProgress(int(value));
      return;
    default:
      return;
  }
  // The next confirmed item is the updater's: wait for it.
  if (IsUpdateRunning()) return;
  // With nothing left running, updatable rows that were not updated get their tick back, and the
  // status says whether any such row remains.
  bool notUpdated = false;
  for (CUpdateInfoListItemUI* item : Items()) {
    // Rows of what is installed take no part in an update.
    if (!item->IsUpdatable() || item->Status() == CUpdateInfoListItemUI::kUpdated) continue;
    item->EnableTick(true);
    notUpdated = true;
  }
  ShowUpdateState(notUpdated ? kUpdateAvailable : kLatest);
}

void CSetWnd::HideHint() {
  if (CControlUI* hint = m_pm.FindControl("update_tishi_layout")) hint->SetVisible(false);
  // The size is the markup size in 96-DPI units: at DPI 120 the width is kWidth × 1.25.
  ResizeClient(int(kWidth * GetDpi() / 96.0), int(kHeight * GetDpi() / 96.0));
}

void CSetWnd::OnLanguageChanged() {
  // The appended date follows the new text.
  if (state_ == kLatest) ShowUpdateState(kLatest);
  CAuxiliaryWnd::OnLanguageChanged();
}

void CSetWnd::Notify(TNotifyUI& msg) {
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  // Messages from the controls named below stop here; all others go to the base.
  if (msg.sType == DUI_MSGTYPE_ITEMSELECT && name == "Language_combox_info") {
    OnLanguagePicked();
    return;
  }
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && name == "openrgb_server_check") {
    if (auto* check = dynamic_cast<COptionUI*>(msg.pSender)) OnOpenRgbPicked(*check);
    return;
  }
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && name == "check_name_select") {
    OnTickChanged();
    return;
  }
  CAuxiliaryWnd::Notify(msg);
}

void CSetWnd::OnClick(TNotifyUI& msg) {
  const std::string& name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  using koru::ui::EqualsNoCase;
  // "laterbtn" and "closebtn" both end with 0, while "homepage_btn" and "menubtn" are swallowed so
  // the base never sees them.
  if (EqualsNoCase(name, "laterbtn") || EqualsNoCase(name, "closebtn")) {
    Close(0);
  } else if (EqualsNoCase(name, "update_fw_and_ap")) {
    // The update button opens the second tab, where "update_OK_btn" confirms.
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl("get_update_tab_layout"))) tabs->SelectItem(1);
  } else if (EqualsNoCase(name, "update_OK_btn")) {
    ConfirmUpdate();
  } else if (EqualsNoCase(name, "set_in_update_wnd_btn")) {
    HideHint();
  } else if (EqualsNoCase(name, "homepage_btn") || EqualsNoCase(name, "menubtn")) {
    // no action
  } else {
    CAuxiliaryWnd::OnClick(msg);
  }
}

LRESULT CSetWnd::HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (message == UpdateProgressMessage()) {
    handled = true;
    // The running state is read before and after the message, so only a message that finishes the
    // last running row closes the window; one that arrives with nothing running does not.
    const bool wasRunning = IsUpdateRunning();
    OnProgress(wParam, lParam);
    // The update is over: the window goes, as its updater expects.
    if (wasRunning && !IsUpdateRunning()) Close(0);
    return 0;
  }
  if (message == WM_CLOSE && IsUpdateRunning()) {
    // Not while a device is being written.
    handled = true;
    return 0;
  }
  return CAuxiliaryWnd::HandleCustomMessage(message, wParam, lParam, handled);
}
