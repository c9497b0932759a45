/*
 * Edits per-gun shot patterns kept as files in a user folder, with factory copies in a second
 * folder. SetShootFolders must come first: InitShootPanel needs both folders to check the markup
 * and replace damaged user files. Choosing a gun and a shot reads that shot's horizontal and
 * vertical amounts, direction checks and delay from the gun's file into the edits; SaveShot reads
 * them back, clamps them and writes them to the same file. Reset, import and export all go through
 * CopyCheckedFile, which copies only content that ShootPattern::IsPattern accepts, and
 * TellCopyResult turns the outcome into a message.
 */
#include "editors/CShootControlUI.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>

#include "devices/IPanelPage.h"
#include "editors/PanelControls.h"
#include "platform/DebugOutput.h"
#include "platform/qt/FileDialogs.h"
#include "profiles/JsonFile.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

using koru::CopyResult;
using koru::ShootPattern;
using koru::ShotValues;

constexpr std::string_view kGunOption = "shoot_gun_op_";
constexpr std::string_view kShotOption = "bullet_op_";
constexpr std::string_view kImportButton = "shootdate_import_btn";
constexpr std::string_view kExportButton = "shootdate_export_btn";
constexpr std::string_view kSaveButton = "shootdate_save_btn";
constexpr std::string_view kResetButton = "shootdate_reset_btn";
constexpr std::string_view kPictures = "shoot_image_display_switch";
constexpr std::string_view kEditLayout = "bullet_edit_layout";
constexpr std::string_view kShotNumber = "bullet_select_index";
constexpr std::string_view kPrevious = "bullet_selected_prev";
constexpr std::string_view kNext = "bullet_selected_next";
constexpr std::string_view kHorizontalCheck = "bullet_x_check";
constexpr std::string_view kVerticalCheck = "bullet_y_check";
constexpr std::string_view kHorizontalEdit = "bullet_x_eidt";
constexpr std::string_view kVerticalEdit = "bullet_y_eidt";
constexpr std::string_view kDelayEdit = "bullet_delay_eidt";

// For example, Numbered(kGunOption, 2) gives "shoot_gun_op_2".
std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name.append(std::to_string(n));
  return name;
}

// A typed number: decimal digits with an optional sign, anything else 0.
// Digits beyond the int range count as its end, so they clamp as they read.
int TypedNumber(std::string_view text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  bool negative = false;
  // Only one leading sign is taken; "--5" then fails the digit check and gives 0.
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  // An empty text, a sign alone, or any other character such as a space or a decimal point gives
  // 0.
  if (first == last || !std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  long long value = 0;
  // With digits only, from_chars can fail only by going past the long long range, and such a value
  // reads as the int maximum.
  if (std::from_chars(first, last, value).ec != std::errc()) value = std::numeric_limits<int>::max();
  // For example, "3000000000" is cut to 2147483647, and "-3000000000" gives -2147483647, not the
  // int minimum.
  value = std::min<long long>(value, std::numeric_limits<int>::max());
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

CShootControlUI::~CShootControlUI() = default;

std::string CShootControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

void* CShootControlUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kShootPanelInterface) return static_cast<koru::IShootPanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

template <class T>
T* CShootControlUI::Find(std::string_view name) const {
  return koru::panel::Find<T>(this, name);
}

// With no folder set the path is empty, which InitShootPanel skips.
std::string CShootControlUI::GunFile(int gun) const {
  return folder_.empty() ? std::string() : folder_ + ShootPattern::FileName(gun);
}
std::string CShootControlUI::DefaultGunFile(int gun) const {
  return defaultFolder_.empty() ? std::string() : defaultFolder_ + ShootPattern::FileName(gun);
}

void CShootControlUI::SetShootFolders(const std::string& userFolder, const std::string& factoryFolder) {
  // Once: each panel's option groups are its own.
  if (!groupsOwned_) koru::panel::OwnOptionGroups(this);
  groupsOwned_ = true;
  SetShootFolder(userFolder);
  SetShootDefaultFolder(factoryFolder);
  // The folders are set before InitShootPanel, which reads files from both.
  InitShootPanel();
}

void CShootControlUI::InitShootPanel() {
  static constexpr std::string_view kSingles[] = {
      kImportButton, kExportButton, kSaveButton,      kResetButton,   kPictures,       kEditLayout,   kShotNumber,
      kPrevious,     kNext,         kHorizontalCheck, kVerticalCheck, kHorizontalEdit, kVerticalEdit, kDelayEdit};
  allControls_ = std::all_of(std::begin(kSingles), std::end(kSingles), [this](auto n) { return Find(n) != nullptr; });
  for (int g = 0; g < kGuns; ++g) allControls_ = allControls_ && Find(Numbered(kGunOption, g)) != nullptr;
  for (int b = 0; b < kShots; ++b) allControls_ = allControls_ && Find(Numbered(kShotOption, b)) != nullptr;
  // A missing control is only logged; the panel goes on with whatever Find returns.
  if (!allControls_) koru::DebugOutput("shoot panel: the markup lacks some of its controls");
  for (int g = 0; g < kGuns; ++g) {
    // A damaged working copy is set aside, not lost, before the factory one replaces it.
    const std::string file = GunFile(g);
    // A file that reads as a whole pattern stays as it is.
    if (file.empty() || ShootPattern::IsPattern(JsonFile::ReadJson(file))) continue;
    // A file that does not exist goes straight to the reset; an error from exists counts as
    // missing.
    if (std::error_code e; std::filesystem::exists(file, e)) JsonFile::KeepAside(file);
    // When g is the gun on screen, ResetGun already shows its shot again, before SelectGun and
    // SelectShot below do it once more.
    ResetGun(g);
  }
  SelectGun(gun_);
  SelectShot(shot_);
}

void CShootControlUI::SelectGun(int gun) {
  // Out-of-range guns clamp: -1 gives 0 and kGuns gives kGuns - 1.
  gun_ = std::clamp(gun, 0, kGuns - 1);
  for (int g = 0; g < kGuns; ++g) koru::panel::SetChecked(Find(Numbered(kGunOption, g)), g == gun_);
  if (auto* pictures = Find<CTabLayoutUI>(kPictures)) {
    // The picture tab changes inside a silent fill, the same way ShowValues fills the edits.
    CPaintManagerUI::SilentFill silent(m_pManager);
    pictures->SelectItem(gun_, false);
  }
}

void CShootControlUI::SelectShot(int shot) {
  shot_ = std::clamp(shot, 0, kShots - 1);
  for (int b = 0; b < kShots; ++b) koru::panel::SetChecked(Find(Numbered(kShotOption, b)), b == shot_);
  // The number shown counts from 1 while shot_ counts from 0.
  if (CControlUI* number = Find(kShotNumber)) number->SetText(std::to_string(shot_ + 1));
  ShowShot();
}

void CShootControlUI::ShowShot() {
  // The shot is read from the file each time, so the edits show what the file holds.
  const std::optional<ShotValues> values = ShootPattern::ReadShot(GunFile(gun_), shot_);
  // With no readable pattern the controls keep what they showed before.
  if (!values) {
    koru::DebugOutput("shoot panel: no pattern to show in " + GunFile(gun_));
    return;
  }
  ShowValues(*values);
}

void CShootControlUI::ShowValues(const ShotValues& values) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  koru::panel::SetChecked(Find(kHorizontalCheck), values.left);
  koru::panel::SetChecked(Find(kVerticalCheck), values.up);
  // The checks' texts follow the states just set.
  UpdateDirectionText(kHorizontal);
  UpdateDirectionText(kVertical);
  if (CControlUI* edit = Find(kHorizontalEdit)) edit->SetText(std::to_string(values.horizontal));
  if (CControlUI* edit = Find(kVerticalEdit)) edit->SetText(std::to_string(values.vertical));
  if (CControlUI* edit = Find(kDelayEdit)) edit->SetText(std::to_string(values.delayMs));
}

bool CShootControlUI::SaveShot() {
  const auto typed = [this](std::string_view name) {
    const CControlUI* edit = Find(name);
    // A missing edit counts as 0.
    return edit != nullptr ? TypedNumber(edit->GetText()) : 0;
  };
  ShotValues values;
  values.horizontal = typed(kHorizontalEdit);
  values.vertical = typed(kVerticalEdit);
  values.delayMs = typed(kDelayEdit);
  values.left = koru::panel::IsChecked(Find(kHorizontalCheck));
  values.up = koru::panel::IsChecked(Find(kVerticalCheck));
  // Clamped brings the typed values into the pattern's ranges before they are shown and written.
  values = ShootPattern::Clamped(values);
  // What the file holds is what the edits show.
  ShowValues(values);
  // The edits show the clamped values even when the write then fails.
  if (ShootPattern::WriteShot(GunFile(gun_), shot_, values)) return true;
  koru::DebugOutput("shoot panel: the shot was not written to " + GunFile(gun_));
  return false;
}

CopyResult CShootControlUI::ResetGun(int gun) {
  gun = std::clamp(gun, 0, kGuns - 1);
  const CopyResult result = koru::CopyCheckedFile(DefaultGunFile(gun), GunFile(gun),
                                                  [](std::string_view b) { return ShootPattern::IsPattern(b); });
  // Results other than Copied are only logged here; the caller decides what the user is told.
  if (result != CopyResult::Copied)
    koru::DebugOutput(std::string("shoot panel: reset of gun ") + std::to_string(gun) + ": " +
                      koru::CopyResultText(result));
  // Only a reset of the gun on screen refreshes the edits.
  if (gun == gun_) SelectShot(shot_);
  return result;
}

koru::CopyResult CShootControlUI::ImportGun(const std::string& path) {
  // An empty path gives SourceMissing without touching the gun file.
  if (path.empty()) return CopyResult::SourceMissing;
  const CopyResult result =
      koru::CopyCheckedFile(path, GunFile(gun_), [](std::string_view b) { return ShootPattern::IsPattern(b); });
  // The shot is shown again whatever the result, so after a failed import the edits show the file
  // as it still is.
  SelectShot(shot_);
  return result;
}

koru::CopyResult CShootControlUI::ExportGun(const std::string& path) const {
  // An empty path also gives SourceMissing, though here it names the target.
  if (path.empty()) return CopyResult::SourceMissing;
  // Only a whole pattern leaves: an export is what another import takes.
  return koru::CopyCheckedFile(GunFile(gun_), path, [](std::string_view b) { return ShootPattern::IsPattern(b); });
}

void CShootControlUI::UpdateDirectionText(Axis axis) {
  CControlUI* check = Find(axis == kHorizontal ? kHorizontalCheck : kVerticalCheck);
  if (check == nullptr) return;
  const bool checked = koru::panel::IsChecked(check);
  if (axis == kHorizontal) {
    // A checked horizontal box means left and an unchecked one right; a checked vertical box means
    // up and an unchecked one down, as values.left and values.up are read.
    check->SetText(checked ? "mouse_move_to_left_text" : "mouse_move_to_right_text");
  } else {
    check->SetText(checked ? "mouse_move_to_up_text" : "mouse_move_to_down_text");
  }
}

// ---- The user's actions

void CShootControlUI::OnGunChosen(int gun) {
  SelectGun(gun);
  // SelectGun changes only the checks and pictures, so the chosen gun's shot is read into the
  // edits here.
  ShowShot();
}

void CShootControlUI::OnSent(koru::DialogOwner owner, int result) {
  // 0 tells nothing, 1 gives the too-long message, and any other value the not-sent one.
  if (result == 0) return;
  TellOnPage(owner, result == 1 ? "message_text_shoot_too_long" : "message_text_shoot_not_sent");
}

void CShootControlUI::OnReset(koru::DialogOwner owner) {
  // Without a page nothing is reset and nothing is told.
  if (Page() == nullptr) return;
  TellCopyResult(owner, ResetGun(gun_), "message_text_shoot_factory_missing");
}

void CShootControlUI::OnImport(koru::DialogOwner owner) {
  const std::optional<std::string> path = koru::OpenFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                                                                .initialName = {},
                                                                .defaultExtension = {},
                                                                .title = {},
                                                                .owner = nullptr});
  // The dialog is modal: the page may have gone meanwhile.
  if (!path || path->empty() || Page() == nullptr) return;
  TellCopyResult(owner, ImportGun(*path), "message_text_shoot_import_bad");
}

void CShootControlUI::OnExport(koru::DialogOwner owner) {
  // The suggested name numbers the gun from 0, as gun_ does; the third gun suggests ShootData_2
  // with ShootPattern's extension.
  const std::optional<std::string> path =
      koru::SaveFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                            .initialName = "ShootData_" + std::to_string(gun_) + ShootPattern::kExtension,
                            .defaultExtension = "shoot",
                            .title = {},
                            .owner = nullptr});
  if (!path || path->empty() || Page() == nullptr) return;
  TellCopyResult(owner, ExportGun(*path), "message_text_shoot_copy_failed");
}

void CShootControlUI::TellCopyResult(koru::DialogOwner owner, CopyResult result, std::string_view badSourceText) {
  // Source faults get the caller's text, target faults the shared copy-failed text, and a
  // successful copy tells nothing.
  switch (result) {
    case CopyResult::Copied:
      return;
    case CopyResult::SourceMissing:
    case CopyResult::SourceUnreadable:
    case CopyResult::SourceRejected:
      TellOnPage(owner, badSourceText);
      return;
    case CopyResult::TargetFolderMissing:
    case CopyResult::TargetNotWritten:
      TellOnPage(owner, "message_text_shoot_copy_failed");
      return;
  }
}
