/*
 * Shared helpers for the control tests. Each test's SetUp points the paint manager at the skin
 * folder, loads its resources, resets texts and registers the device controls; TearDown resets
 * texts and drops shared fonts, so one test's texts and fonts do not carry into the next. Build
 * loads markup into a headless window and reports any load error through gtest, PixelAt turns a
 * logical point into a snapshot pixel, and PageTags supplies layouts for the device page tags.
 */
#include "tests/controls/ControlsTestSupport.h"

#include <QImage>
#include <cstdlib>

#include "controls/RegisterControls.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"
#include "toolkit/layout/CVerticalLayoutUI.h"

// fontconfig keeps its pattern caches until exit; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace koru::test {

std::string ShotDir() {
  // Only the exact value "1" writes into the source tree; anything else uses the build-defined
  // folder.
  const char* update = std::getenv("KORU_UPDATE_SCREENSHOTS");
  if (update && std::string(update) == "1") return SourceDir() + "/docs/screenshots";
  return KORU_CONTROLS_SHOT_DIR;
}

CControlUI* PageTags::CreateControl(std::string_view tag) {
  // Any other tag gets nullptr.
  if (tag.starts_with("Kestro")) return new CHorizontalLayoutUI;
  // The editor panels sit above this layer: a place of their own stands in.
  if (tag.ends_with("ControlUI") || tag == "DeviceProfileUI") return new CVerticalLayoutUI;
  return nullptr;
}

void ControlsTest::SetUp() {
  EnsureGuiApplication();
  CPaintManagerUI::SetResourcePath(SkinDir());
  CResourceManager::GetInstance().LoadResource(SkinDir());
  CResourceManager::GetInstance().ResetTexts();
  RegisterDeviceControls();
}

void ControlsTest::TearDown() {
  CResourceManager::GetInstance().ResetTexts();
  CPaintManagerUI::RemoveAllSharedFonts();
}

std::unique_ptr<HeadlessWindow> ControlsTest::Build(const std::string& markup, UISize size) {
  auto window = std::make_unique<HeadlessWindow>();
  // A failed load is a non-fatal expectation: the window is still returned, with the load error in
  // the message.
  EXPECT_TRUE(window->Load(markup, nullptr, size)) << window->GetLastError();
  return window;
}

QColor ControlsTest::PixelAt(HeadlessWindow& window, UIPoint pt) {
  const QImage& image = window.Snapshot();
  double scale = window.Manager().GetRenderScale();
  // Logical coordinates are scaled and truncated: at scale 2, point (35, 35) reads pixel (70, 70).
  return image.pixelColor(static_cast<int>(pt.x * scale), static_cast<int>(pt.y * scale));
}

}  // namespace koru::test
