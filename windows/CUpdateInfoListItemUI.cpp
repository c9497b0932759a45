/*
 * Builds one update-list row from toolkit controls: a check box (or a 40-pixel gap where the row
 * cannot be updated), three text cells for the name, current version and new version, and a
 * progress bar. The constructor fixes that order of children, and the status setter shows the bar
 * only while the row is confirmed. TakeNewVersion moves the new version into the current one and
 * empties the third cell, and SetTicked changes the tick inside a silent fill.
 */
#include "windows/CUpdateInfoListItemUI.h"

#include <algorithm>

#include "toolkit/controls/CCheckBoxUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/CProgressUI.h"
#include "toolkit/core/CPaintManagerUI.h"

namespace {

// All four images share one destination box, and the 40-pixel width matches the gap added for rows
// without a tick.
constexpr std::string_view kTickLook =
    "width=\"40\" normalimage=\"file='common/controls/check_normal.svg' dest='11,9,29,27'\" "
    "hotimage=\"file='common/controls/check_hot.svg' dest='11,9,29,27'\" "
    "selectedimage=\"file='common/controls/check_selected.svg' dest='11,9,29,27'\" "
    "disabledimage=\"file='common/controls/check_disabled.svg' dest='11,9,29,27'\"";

// A width of 0 or less leaves the cell unfixed, so it takes the space that is left, as the
// new-version cell does.
CLabelUI* TextCell(std::string_view text, int width, std::string_view colour) {
  auto* label = new CLabelUI;
  label->ApplyAttributeList("font=\"7\" endellipsis=\"true\" mouse=\"false\" textcolor=\"" + std::string(colour) +
                            "\"");
  if (width > 0) label->SetFixedWidth(width);
  label->SetText(text);
  return label;
}

}  // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(std::string name, bool nameIsTextId, std::string version,
                                             std::string newVersion, bool updatable)
    : name_(std::move(name)), version_(std::move(version)), newVersion_(std::move(newVersion)), updatable_(updatable) {
  SetFixedHeight(kRowHeight);
  ApplyAttributeList("inset=\"12,0,12,0\"");
  tick_ = new CCheckBoxUI;
  tick_->SetName("check_name_select");
  tick_->ApplyAttributeList(kTickLook);
  // Rows of what is installed are for reading: nothing to tick.
  if (!updatable_) {
    tick_->SetEnabled(false);
    tick_->SetVisible(false);
  }
  Add(tick_);
  // The gap takes the hidden check box's 40 pixels, so the name column lines up with that of
  // updatable rows.
  if (!updatable_) {
    auto* gap = new CControlUI;
    gap->SetFixedWidth(40);
    gap->SetMouseEnabled(false);
    Add(gap);
  }
  CLabelUI* nameLabel = TextCell(name_, 220, "#FFE8ECF2");
  // The text is set again after switching on resource text, so the label treats the name as a
  // language text.
  if (nameIsTextId) {
    nameLabel->SetResourceText(true);
    nameLabel->SetText(name_);
  }
  Add(nameLabel);
  versionLabel_ = TextCell(version_, 140, "#FF9AA4B2");
  Add(versionLabel_);
  newVersionLabel_ = TextCell(newVersion_, 0, "#FF22D3EE");
  Add(newVersionLabel_);
  progress_ = new CProgressUI;
  progress_->ApplyAttributeList(
      "width=\"80\" height=\"4\" padding=\"0,16,0,16\" min=\"0\" max=\"100\" value=\"0\" "
      "bkcolor=\"#FF2C3441\" forecolor=\"#FF22D3EE\" mouse=\"false\"");
  progress_->SetVisible(false);
  Add(progress_);
}

void CUpdateInfoListItemUI::SetStatus(int status) {
  status_ = status;
  // Only kConfirmed shows the bar. Any other status hides it, kUpdated (7) and kFailed (8)
  // included.
  progress_->SetVisible(status_ == kConfirmed);
}

bool CUpdateInfoListItemUI::IsIdle() const {
  // Statuses 1, 2, 7 and 8 count as idle. kConfirmed (3), or any unlisted value, does not.
  return status_ == kIdle || status_ == kIdleWithUpdate || status_ == kUpdated || status_ == kFailed;
}

bool CUpdateInfoListItemUI::IsTicked() const { return tick_->IsSelected(); }

void CUpdateInfoListItemUI::SetTicked(bool ticked) {
  // The SilentFill guard lasts until the end of this method and covers the selection change.
  CPaintManagerUI::SilentFill silent(GetManager());
  tick_->Selected(ticked, false);
}

// A row built as not updatable stays disabled even when `enabled` is true.
void CUpdateInfoListItemUI::EnableTick(bool enabled) { tick_->SetEnabled(enabled && updatable_); }

bool CUpdateInfoListItemUI::IsTickEnabled() const { return tick_->IsEnabled(); }

// Afterwards newVersion_ is empty, so a second call leaves both versions empty.
void CUpdateInfoListItemUI::TakeNewVersion() {
  version_ = newVersion_;
  newVersion_.clear();
  versionLabel_->SetText(version_);
  newVersionLabel_->SetText("");
}

// Clamps to the bar's 0–100 range set in the constructor, so 130 becomes 100 and -5 becomes 0.
void CUpdateInfoListItemUI::SetProgress(int percent) { progress_->SetValue(std::clamp(percent, 0, 100)); }

int CUpdateInfoListItemUI::Progress() const { return progress_->GetValue(); }
