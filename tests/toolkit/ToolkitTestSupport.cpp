/*
 * Helpers shared by the toolkit tests: a pixel comparison, a check against reference pictures
 * under the data folder, and a fixture that points the paint and resource managers at that folder
 * and clears language state before and after each test. DifferingShare reads both images over the
 * first one's size, so the reference check asserts equal sizes before calling it.
 */
#include "tests/toolkit/ToolkitTestSupport.h"

#include <QImage>
#include <cstdlib>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/headless/HeadlessHost.h"
#include "toolkit/headless/HeadlessWindow.h"

// Fontconfig keeps a cache for the life of the process that the leak checker
// reports at exit; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace koru::test {

// The folder is fixed when the tests are built, through the KORU_TOOLKIT_TEST_DATA macro.
std::string DataDir() { return KORU_TOOLKIT_TEST_DATA; }

double DifferingShare(const QImage& a, const QImage& b, int threshold) {
  // Converting both to non-premultiplied ARGB32 compares colours the same way whatever format each
  // image was painted in.
  QImage x = a.convertToFormat(QImage::Format_ARGB32);
  QImage y = b.convertToFormat(QImage::Format_ARGB32);
  long differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      // A pixel counts once if any channel differs by more than threshold; with 40, a difference
      // of 41 counts and 40 does not.
      if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
          std::abs(qBlue(p) - qBlue(q)) > threshold || std::abs(qAlpha(p) - qAlpha(q)) > threshold) {
        ++differing;
      }
    }
  }
  return static_cast<double>(differing) / (x.width() * x.height());
}

void ExpectMatchesReference(HeadlessWindow& window, const std::string& name) {
  const QImage& shot = window.Snapshot();
  std::string reference = DataDir() + "/reference/" + name + ".png";
  if (std::getenv("KORU_UPDATE_REFERENCE")) {
    // When updating, the snapshot is written first and then read back, so the comparison below
    // passes.
    ASSERT_TRUE(window.SaveSnapshot(reference));
  }
  QImage expected(QString::fromStdString(reference));
  ASSERT_FALSE(expected.isNull()) << "missing " << reference;
  ASSERT_EQ(expected.size(), shot.size()) << name;
  double share = DifferingShare(shot, expected, 40);
  std::string actual = testing::TempDir() + "/" + name + "_actual.png";
  if (share > 0.01) window.SaveSnapshot(actual);
  EXPECT_LE(share, 0.01) << "actual picture saved to " << actual;
}

void ToolkitTest::SetUp() {
  EnsureGuiApplication();
  CPaintManagerUI::SetResourcePath(DataDir());
  CResourceManager::GetInstance().LoadResource(DataDir());
  // Texts and the query interface are cleared on both sides of each test so one test's language
  // cannot reach the next.
  CResourceManager::GetInstance().ResetTexts();
  CResourceManager::GetInstance().SetTextQueryInterface(nullptr);
}

void ToolkitTest::TearDown() {
  CResourceManager::GetInstance().ResetTexts();
  CResourceManager::GetInstance().SetTextQueryInterface(nullptr);
  CPaintManagerUI::RemoveAllSharedFonts();
}

}  // namespace koru::test
