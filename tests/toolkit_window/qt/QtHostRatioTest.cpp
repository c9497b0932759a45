// The Qt host on a screen scaled by 2 (QT_SCALE_FACTOR on the offscreen
// platform): the window keeps its size in device pixels, its picture has
// twice the pixels each way and reaches the backing store one for one, and a
// caption button's tooltip appears through QToolTip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/qt/QtWindowBackend.h"
#include "toolkit/qt/QtWindowPeer.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowImplBase.h"

extern "C" const char* __lsan_default_suppressions() {
  // Caches of fontconfig and Qt's platform plugin live for the process.
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libdbus\n";
}

namespace {

constexpr const char* kMarkup = R"(<Window size="120,80">
  <Font id="0" name="DejaVu Sans" size="12" default="true"/>
  <VerticalLayout bkcolor="#FF1C2128" bordercolor="#FF5080C0" bordersize="1" borderround="12,12">
    <HorizontalLayout height="30">
      <Label text="K7" textcolor="#FFE8ECF2" textpadding="8,0,0,0"/>
      <Button name="minbtn" width="30" text="_" textcolor="#FFE8ECF2" tooltip="Minimise"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class RatioWindow : public WindowImplBase {
 protected:
  std::string GetWindowClassName() const override { return "RatioWnd"; }
  std::string GetSkinFile() override { return kMarkup; }
};

// Runs the window's loop until `done`, or until a window timer gives up after
// `patienceMs` (a bound for a broken build, not a measure of speed).
void RunUntil(RatioWindow& window, const std::function<bool()>& done, unsigned patienceMs) {
  bool gaveUp = false;
  window.GetPaintManager().SetWindowTimerHandler([&](unsigned) { gaveUp = true; });
  window.SetTimer(1, patienceMs);
  koru::RunMessageLoopUntil([&] { return done() || gaveUp; });
  window.KillTimer(1);
}

TEST(QtHostRatioTest, AtScaleFactorTwoThePictureHasTwiceThePixelsAndTipsShow) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "2", 1);
  static int argc = 1;
  static char name[] = "toolkit_qt_ratio_tests";
  static char* argv[] = {name, nullptr};
  koru::UseQtWindowBackend(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR was not honoured";

  auto* window = new RatioWindow;
  HWND hwnd = window->Create(nullptr, "ratio", UI_WNDSTYLE_FRAME, 0, 40, 30, CW_USEDEFAULT, CW_USEDEFAULT);
  ASSERT_TRUE(hwnd);
  auto* peer = dynamic_cast<koru::QtWindowPeer*>(window->Peer());
  ASSERT_NE(peer, nullptr);
  QWidget* widget = peer->Widget();
  CPaintManagerUI& pm = window->GetPaintManager();
  RunUntil(
      *window, [&] { return !pm.GetImage().isNull() && widget->isVisible(); }, 2000);

  EXPECT_EQ(window->GetWindowRect(), (UIRect{40, 30, 160, 110}));
  EXPECT_DOUBLE_EQ(pm.GetDevicePixelRatio(), 2.0);
  EXPECT_EQ(pm.GetImage().size(), QSize(240, 160));
  // What the widget shows is the manager's picture, pixel for pixel at the
  // ratio (the see-through rounded corners aside: they show over black).
  QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), QSize(240, 160));
  QImage expected = pm.GetImage().convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      QRgb want = expected.pixel(x, y);
      if (qAlpha(want) == 255 && (shown.pixel(x, y) | 0xFF000000u) != want) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);

  // The pointer rests on the minimise button: its tip appears after the delay.
  QPointF at(120 - 15, 15);
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
  RunUntil(
      *window, [] { return QToolTip::isVisible(); }, 5000);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Minimise");

  window->DestroyWindow();
  delete window;
  QCoreApplication::processEvents();
}

}  // namespace
