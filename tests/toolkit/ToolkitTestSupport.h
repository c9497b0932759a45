#pragma once
// Shared set-up of the toolkit tests: a GUI application on the offscreen
// platform, the sample skin folder, and a clean language state.
#include <gtest/gtest.h>

#include <string>

class QImage;

namespace koru {
class HeadlessWindow;
}

namespace koru::test {

std::string DataDir();

// Share of pixels whose channels differ by more than `threshold`.
double DifferingShare(const QImage& a, const QImage& b, int threshold);

// Compares the window's picture with data/reference/<name>.png: at most 1 % of
// the pixels may differ by more than 40 per channel, since text rasterisation
// varies a little between font versions. KORU_UPDATE_REFERENCE=1 rewrites the
// file instead (look at it before committing it).
void ExpectMatchesReference(HeadlessWindow& window, const std::string& name);

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace koru::test
