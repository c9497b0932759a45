#include "app/CSkinFrame.h"

#include <QImage>
#include <QString>
#include <cctype>

#include "platform/DebugOutput.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/SettingsStore.h"
#include "profiles/ProfileFolders.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/window/WindowRegistry.h"

namespace {

constexpr std::string_view kSection = "SKINIMAGE";
// "1" a picture, "0" the default picture again, "2" a colour (kept in "COLOR").
constexpr std::string_view kPictureFlag = "1";
constexpr std::string_view kResetFlag = "0";
constexpr std::string_view kColourFlag = "2";

std::string ColourText(std::uint32_t colour) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(colour >> shift) & 0xF];
  return text;
}

bool IsColourText(const std::string& text) {
  if (text.size() != 9 || text[0] != '#') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

// What the frame does with a picture file once it is gone: it must not be
// touched after the dialog, which it may not outlive.
void ChooseFileAndPublish(const SkinFrameServices& services) {
  const std::optional<std::string> path = services.chooseFile();
  if (!path) return;
  const std::optional<std::string> image = CSkinFrame::ImageStringForPath(*path);
  // A file that is no picture would leave the window without a background.
  if (!image || QImage(QString::fromStdString(*path)).isNull()) {
    koru::DebugOutput("skin: not a picture: " + *path);
    return;
  }
  SkinChangedParam param{false, 0, *image};
  SkinChanges().Publish(param);
  if (!CSkinFrame::StoreBackground(services.settingsPath, param)) koru::DebugOutput("skin: main.ini not written");
}

// The popup open on this thread: a new one replaces it.
thread_local HWND openFrame = nullptr;

}  // namespace

SkinChangeSubject& SkinChanges() {
  // Kept to the end of the process: receivers leave it in their destructors.
  static auto* subject = new SkinChangeSubject;
  return *subject;
}

CSkinFrame::CSkinFrame(HWND owner, SkinFrameServices services) : owner_(owner), services_(std::move(services)) {
  if (!services_.chooseFile) {
    services_.chooseFile = [] {
      koru::FileDialogRequest request;
      request.filters = {{"(*.png)", "*.png;"}, {"(*.*)", "*.*;"}};
      request.initialName = "*.png";
      request.defaultExtension = "png";
      return koru::OpenFileDialog(request);
    };
  }
  if (services_.settingsPath.empty()) services_.settingsPath = DefaultSettingsPath();
}

HWND CSkinFrame::Open(HWND owner, CControlUI* anchor, SkinFrameServices services) {
  // One at a time: a second click on the button brings a fresh one.
  if (openFrame != nullptr && ::IsWindow(openFrame)) ::SendMessage(openFrame, WM_CLOSE, 0, 0);
  auto* frame = new CSkinFrame(owner, std::move(services));
  // Owned by the main window, so the desktop places it with its parent (Wayland
  // places a window only relative to its parent).
  const HWND hwnd =
      frame->Create(owner, "skinframe", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  if (hwnd == nullptr) return nullptr;  // deleted by its final message
  openFrame = hwnd;
  if (anchor != nullptr) frame->Place(anchor->GetPos());
  frame->ShowWindow(true, true);
  return hwnd;
}

HWND CSkinFrame::OpenFrame() { return openFrame != nullptr && ::IsWindow(openFrame) ? openFrame : nullptr; }

std::string CSkinFrame::DefaultSettingsPath() {
  const std::string folder = koru::UserDataFolder();
  if (folder.empty()) return {};
  return folder + (folder.back() == '/' ? "" : "/") + kSettingsFile;
}

std::optional<SkinChangedParam> CSkinFrame::StoredBackground(const std::string& settingsPath) {
  if (settingsPath.empty()) return std::nullopt;
  const koru::SettingsStore store(settingsPath);
  const std::string flag = store.ReadString(kSection, "FLAGS", "");
  if (flag == kColourFlag) {
    const std::string colour = store.ReadString(kSection, "COLOR", "");
    if (!IsColourText(colour)) return std::nullopt;
    return SkinChangedParam{true, koru::ui::ParseColor(colour), {}};
  }
  if (flag == kPictureFlag) {
    const std::string image = store.ReadString(kSection, "IMAGE", "");
    if (image.empty()) return std::nullopt;
    return SkinChangedParam{false, 0, image};
  }
  return std::nullopt;
}

bool CSkinFrame::StoreBackground(const std::string& settingsPath, const SkinChangedParam& background, bool reset) {
  if (settingsPath.empty()) return false;
  koru::SettingsStore store(settingsPath);
  if (background.isColour) {
    return store.WriteString(kSection, "COLOR", ColourText(background.colour)) &&
           store.WriteString(kSection, "FLAGS", kColourFlag);
  }
  return store.WriteString(kSection, "IMAGE", background.image) &&
         store.WriteString(kSection, "FLAGS", reset ? kResetFlag : kPictureFlag);
}

std::optional<std::string> CSkinFrame::ImageStringForPath(const std::string& path) {
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  // A bare name is taken whole unless it holds '='; quoted, it may not hold a quote.
  if (path.find('=') == std::string::npos && path.front() != ' ') return path;
  if (path.find('\'') != std::string::npos) return std::nullopt;
  return "file='" + path + "'";
}

void CSkinFrame::Place(const UIRect& anchorInOwner) {
  CWindowWnd* owner = koru::WindowFromHandle(owner_);
  auto* ownerWindow = dynamic_cast<WindowImplBase*>(owner);
  if (ownerWindow == nullptr) return;
  // The anchor's corner in device pixels of the owner, then on the screen.
  const UIPoint corner = ownerWindow->GetPaintManager().ToDevice({anchorInOwner.right, anchorInOwner.bottom});
  const UIRect ownerRect = ownerWindow->GetWindowRect();
  const UIRect rc = GetWindowRect();
  const int x = ownerRect.left + corner.x - rc.GetWidth();
  const int y = ownerRect.top + corner.y;
  MoveWindow({x, y, x + rc.GetWidth(), y + rc.GetHeight()});
}

LRESULT CSkinFrame::HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM, bool& handled) {
  // Anything else taking the focus ends the popup.
  if (message == WM_KILLFOCUS || (message == WM_ACTIVATE && wParam == WA_INACTIVE)) {
    if (!closing_) {
      closing_ = true;
      Close(0);
    }
    handled = true;
  }
  return 0;
}

void CSkinFrame::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr || closing_) return;
  CControlUI* sender = msg.pSender;
  const std::string& name = sender->GetName();
  using koru::ui::EqualsNoCase;
  if (EqualsNoCase(name, "skin_image_btn")) {
    Choose({false, 0, sender->GetUserData()}, true);
  } else if (EqualsNoCase(name, "skin_color_btn")) {
    Choose({true, sender->GetBkColor(), {}}, true);
  } else if (EqualsNoCase(name, "skin_color") || EqualsNoCase(name, "skin_image")) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl("skin_tab"))) {
      tab->SelectItem(EqualsNoCase(name, "skin_color") ? 1 : 0);
    }
  } else if (EqualsNoCase(name, "skin_reset")) {
    Choose({false, 0, kDefaultBackground}, true, true);
  } else if (EqualsNoCase(name, "skin_Custom")) {
    ChooseCustomFile();
  }
}

void CSkinFrame::Choose(const SkinChangedParam& background, bool keep, bool reset) {
  if (!background.isColour && background.image.empty()) return;
  SkinChanges().Publish(background);
  if (keep && !StoreBackground(services_.settingsPath, background, reset)) {
    koru::DebugOutput("skin: main.ini not written");
  }
}

void CSkinFrame::ChooseCustomFile() {
  // The popup would lose the focus to the dialog and close under it: it closes
  // first, and the dialog runs from the owner's queue with copies only.
  closing_ = true;
  Close(0);
  SkinFrameServices services = services_;
  auto* owner = dynamic_cast<WindowImplBase*>(koru::WindowFromHandle(owner_));
  if (owner == nullptr) return;
  owner->GetPaintManager().PostTask([services = std::move(services)] { ChooseFileAndPublish(services); });
}

void CSkinFrame::OnFinalMessage(HWND hWnd) {
  if (openFrame == hWnd) openFrame = nullptr;
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}
