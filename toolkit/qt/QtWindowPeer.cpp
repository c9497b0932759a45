#include "toolkit/qt/QtWindowPeer.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"
#include "toolkit/qt/SkinIcon.h"
#include "toolkit/window/CWindowWnd.h"
#include "toolkit/window/WindowRegistry.h"

namespace koru {

namespace {

UIPoint ToPoint(const QPointF& pt) { return {static_cast<int>(pt.x()), static_cast<int>(pt.y())}; }

unsigned KeyState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton) {
  unsigned state = 0;
  if (modifiers & Qt::ShiftModifier) state |= UIKEYSTATE_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= UIKEYSTATE_CONTROL;
  if (modifiers & Qt::AltModifier) state |= UIKEYSTATE_ALT;
  if (buttons & Qt::LeftButton) state |= UIKEYSTATE_LBUTTON;
  if (buttons & Qt::RightButton) state |= UIKEYSTATE_RBUTTON;
  return state;
}

// Qt's key to the classic virtual-key number the toolkit's key events carry; 0 when none.
unsigned VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return UIKEY_BACK;
    case Qt::Key_Tab:
      return UIKEY_TAB;
    case Qt::Key_Backtab:
      return UIKEY_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return UIKEY_RETURN;
    case Qt::Key_Escape:
      return UIKEY_ESCAPE;
    case Qt::Key_End:
      return UIKEY_END;
    case Qt::Key_Home:
      return UIKEY_HOME;
    case Qt::Key_Left:
      return UIKEY_LEFT;
    case Qt::Key_Up:
      return UIKEY_UP;
    case Qt::Key_Right:
      return UIKEY_RIGHT;
    case Qt::Key_Down:
      return UIKEY_DOWN;
    case Qt::Key_Delete:
      return UIKEY_DELETE;
    case Qt::Key_Space:
      return 0x20;
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(UIKEY_A + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>(0x30 + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<unsigned>(0x70 + (key - Qt::Key_F1));
  return 0;
}

WPARAM SizeParam(int width, int height) {
  return static_cast<WPARAM>(width & 0xFFFF) | (static_cast<WPARAM>(height & 0xFFFF) << 16);
}

}  // namespace

QtWindowWidget::QtWindowWidget(IWindowSite& site, const WindowCreateParams& params) : m_hwnd(site.Handle()) {
  // The skin draws its own caption and frame.
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (params.exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
  if (params.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if (params.exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
  setWindowFlags(flags);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QString::fromStdString(params.title));
  if (params.exStyle & WS_EX_NOACTIVATE) setAttribute(Qt::WA_ShowWithoutActivating);
}

IWindowSite* QtWindowWidget::Site() const { return m_hwnd ? WindowFromHandle(m_hwnd) : nullptr; }

void QtWindowWidget::Route(const std::function<void(CPaintManagerUI&)>& action) {
  if (IWindowSite* site = Site()) site->WithManager(action);
}

bool QtWindowWidget::SyncPixelRatio() {
  IWindowSite* site = Site();
  CPaintManagerUI* pm = site ? site->Manager() : nullptr;
  if (!pm || std::abs(pm->GetDevicePixelRatio() - devicePixelRatioF()) < 1e-6) return false;
  pm->SetDevicePixelRatio(devicePixelRatioF());
  return true;
}

void QtWindowWidget::paintEvent(QPaintEvent* event) {
  // A move to a screen of another scale shows here first (Qt repaints the
  // whole window for its new backing store): paint the image anew for it.
  if (SyncPixelRatio()) Route([](CPaintManagerUI& manager) { manager.Paint(); });
  QPainter painter(this);
  IWindowSite* site = Site();
  CPaintManagerUI* pm = site ? site->Manager() : nullptr;
  if (!pm || pm->GetImage().isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  // A plain copy: the window is opaque, and a premultiplied pixel copied onto
  // it looks as it would over black, without the cost of a blend.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // In strips, for the reason given at CRenderEngine::kMaxStripLines. The
  // area is in widget pixels, the source in image pixels: at the screen's
  // ratio they are the backing store's pixels one for one.
  const QImage& image = pm->GetImage();
  const qreal ratio = image.devicePixelRatio();
  const QRect area = event->rect();
  const int band = std::max(1, static_cast<int>(CRenderEngine::kMaxStripLines / ratio));
  for (int top = area.top(); top <= area.bottom(); top += band) {
    const QRect part(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top));
    if (ratio == 1.0) {
      painter.drawImage(part, image, part);
    } else {
      painter.drawImage(QRectF(part), image,
                        QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
    }
  }
}

void QtWindowWidget::mousePressEvent(QMouseEvent* event) {
  IWindowSite* site = Site();
  if (!site) return;
  UIPoint pt = ToPoint(event->position());
  unsigned state = KeyState(event->modifiers(), event->buttons());
  if (event->button() == Qt::LeftButton) {
    CPaintManagerUI* pm = site->Manager();
    if (pm && site->IsCaptionPoint(pm->ToLogical(pt))) {
      // The window manager moves the window where it can; elsewhere we follow the mouse.
      if (!(windowHandle() && windowHandle()->startSystemMove())) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
      }
      return;
    }
    Route([&](CPaintManagerUI& manager) { manager.OnButtonDown(pt, state); });
  } else if (event->button() == Qt::RightButton) {
    Route([&](CPaintManagerUI& manager) { manager.OnRightButtonDown(pt); });
  }
}

void QtWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
  UIPoint pt = ToPoint(event->position());
  if (event->button() == Qt::LeftButton) {
    if (m_dragging) {
      m_dragging = false;
      return;
    }
    unsigned state = KeyState(event->modifiers(), event->buttons());
    Route([&](CPaintManagerUI& manager) { manager.OnButtonUp(pt, state); });
  } else if (event->button() == Qt::RightButton) {
    Route([&](CPaintManagerUI& manager) { manager.OnRightButtonUp(pt); });
  }
}

void QtWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  UIPoint pt = ToPoint(event->position());
  unsigned state = KeyState(event->modifiers(), event->buttons());
  Route([&](CPaintManagerUI& manager) { manager.OnDoubleClick(pt, state); });
}

void QtWindowWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) {
    move(event->globalPosition().toPoint() - m_dragOffset);
    return;
  }
  UIPoint pt = ToPoint(event->position());
  unsigned state = KeyState(event->modifiers(), event->buttons());
  Route([&](CPaintManagerUI& manager) { manager.OnMouseMove(pt, state); });
}

void QtWindowWidget::wheelEvent(QWheelEvent* event) {
  UIPoint pt = ToPoint(event->position());
  int delta = event->angleDelta().y();
  if (delta == 0) return;
  unsigned state = KeyState(event->modifiers(), event->buttons());
  Route([&](CPaintManagerUI& manager) { manager.OnWheel(pt, delta, state); });
}

void QtWindowWidget::keyPressEvent(QKeyEvent* event) {
  unsigned key = VirtualKey(event->key());
  unsigned state = KeyState(event->modifiers());
  QString text = event->text();
  Route([&](CPaintManagerUI& manager) {
    if (key) manager.OnKeyDown(key, state);
    if (state & (UIKEYSTATE_CONTROL | UIKEYSTATE_ALT)) return;
    for (char32_t ch : text.toUcs4()) {
      if (ch >= 0x20 && ch != 0x7F) manager.OnChar(ch);
    }
  });
}

void QtWindowWidget::keyReleaseEvent(QKeyEvent* event) {
  unsigned key = VirtualKey(event->key());
  if (!key) return;
  unsigned state = KeyState(event->modifiers());
  Route([&](CPaintManagerUI& manager) { manager.OnKeyUp(key, state); });
}

void QtWindowWidget::enterEvent(QEnterEvent*) { SendMessage(m_hwnd, WM_MOUSEHOVER, 0, 0); }

void QtWindowWidget::leaveEvent(QEvent*) {
  HWND hwnd = m_hwnd;
  Route([](CPaintManagerUI& manager) { manager.OnMouseLeaveWindow(); });
  SendMessage(hwnd, WM_MOUSELEAVE, 0, 0);
}

// Qt's mouse buttons by their evdev codes; 0 for one a capture does not name.
static std::uint16_t EvdevButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 0x110;
    case Qt::RightButton:
      return 0x111;
    case Qt::MiddleButton:
      return 0x112;
    case Qt::BackButton:
      return 0x113;
    case Qt::ForwardButton:
      return 0x114;
    default:
      return 0;
  }
}

bool QtWindowWidget::OfferRawInput(QEvent* event) {
  IWindowSite* site = Site();
  CPaintManagerUI* pm = site ? site->Manager() : nullptr;
  if (pm == nullptr || !pm->HasRawInputFilter()) return false;
  CPaintManagerUI::RawInputEvent raw;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // X11 and Wayland report the evdev code + 8 as the native scan code.
      const quint32 native = key->nativeScanCode();
      if (native <= 8) return false;
      raw.code = static_cast<std::uint16_t>(native - 8);
      raw.down = event->type() == QEvent::KeyPress;
      raw.repeat = key->isAutoRepeat();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      raw.button = true;
      raw.code = EvdevButton(mouse->button());
      if (raw.code == 0) return false;
      raw.down = event->type() == QEvent::MouseButtonPress;
      raw.pt = ToPoint(mouse->position());
      break;
    }
    default:
      return false;
  }
  bool consumed = false;
  Route([&](CPaintManagerUI& manager) { consumed = manager.FilterRawInput(raw); });
  return consumed;
}

bool QtWindowWidget::event(QEvent* event) {
  // Seen before anything else, Tab's trip along the focus chain included.
  if (OfferRawInput(event)) {
    event->accept();
    return true;
  }
  const bool handled = QWidget::event(event);
  // Sent when the window moves to another screen, which may have another scale.
  if (event->type() == QEvent::ScreenChangeInternal && SyncPixelRatio()) update();
  return handled;
}

void QtWindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !m_hwnd) return;
  HWND hwnd = m_hwnd;
  bool active = isActiveWindow();
  // Handlers may destroy the window (a menu closes on deactivation): only locals from here on.
  SendMessage(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
  SendMessage(hwnd, active ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void QtWindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  IWindowSite* site = Site();
  CPaintManagerUI* pm = site ? site->Manager() : nullptr;
  // Sizes the manager asked for itself come back here too; only others are news.
  if (pm && pm->GetDeviceSize() == UISize{width(), height()}) return;
  SendMessage(m_hwnd, WM_SIZE, SizeParam(width(), height()), 0);
}

void QtWindowWidget::closeEvent(QCloseEvent* event) {
  // The window decides (a main window hides to the tray): ask it like the system menu would.
  event->ignore();
  PostMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

QtWindowPeer::QtWindowPeer(IWindowSite& site, const WindowCreateParams& params)
    : m_widget(new QtWindowWidget(site, params)) {
  // An owned window is its owner's transient: the desktop stacks it with its
  // owner, and one that places windows only relative to a parent (Wayland)
  // can place it at all.
  CWindowWnd* owner = params.owner != nullptr ? WindowFromHandle(params.owner) : nullptr;
  auto* ownerPeer = owner != nullptr ? dynamic_cast<QtWindowPeer*>(owner->Peer()) : nullptr;
  if (ownerPeer == nullptr) return;
  m_widget->winId();
  ownerPeer->m_widget->winId();
  if (m_widget->windowHandle() != nullptr && ownerPeer->m_widget->windowHandle() != nullptr) {
    m_widget->windowHandle()->setTransientParent(ownerPeer->m_widget->windowHandle());
  }
}

QtWindowPeer::~QtWindowPeer() {
  if (m_toolTipShown) QToolTip::hideText();
  // The widget may be inside one of its own event handlers right now.
  m_widget->Detach();
  m_widget->hide();
  m_widget->deleteLater();
}

void QtWindowPeer::Show(bool show, bool activate) {
  if (!show) {
    m_widget->hide();
    return;
  }
  // The first paint happens at the ratio of the screen the window opens on.
  m_widget->SyncPixelRatio();
  if (m_widget->isMinimized()) m_widget->showNormal();
  else m_widget->show();
  if (activate) {
    m_widget->raise();
    m_widget->activateWindow();
  }
}

bool QtWindowPeer::IsVisible() const { return m_widget->isVisible(); }
void QtWindowPeer::Minimize() { m_widget->showMinimized(); }
void QtWindowPeer::Maximize() { m_widget->showMaximized(); }
void QtWindowPeer::Restore() { m_widget->showNormal(); }
bool QtWindowPeer::IsMinimized() const { return m_widget->isMinimized(); }
bool QtWindowPeer::IsMaximized() const { return m_widget->isMaximized(); }

void QtWindowPeer::SetGeometry(const UIRect& rc) {
  m_widget->setGeometry(rc.left, rc.top, std::max(1, rc.GetWidth()), std::max(1, rc.GetHeight()));
}

UIRect QtWindowPeer::GetGeometry() const {
  QRect rc = m_widget->geometry();
  return {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

void QtWindowPeer::SetTitle(std::string_view title) {
  m_widget->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
}

void QtWindowPeer::SetEnabled(bool enabled) { m_widget->setEnabled(enabled); }
bool QtWindowPeer::IsEnabled() const { return m_widget->isEnabled(); }

void QtWindowPeer::BringToFront() {
  m_widget->raise();
  m_widget->activateWindow();
}

void QtWindowPeer::SetTopmost(bool topmost) {
  bool visible = m_widget->isVisible();
  m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  if (visible) m_widget->show();  // changing the flags hides a shown widget
}

void QtWindowPeer::Invalidate(const UIRect& rc) { m_widget->update(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()); }

void QtWindowPeer::SetCursor(int cursor) { m_widget->setCursor(cursor ? Qt::PointingHandCursor : Qt::ArrowCursor); }

void QtWindowPeer::SetIcon(std::string_view image) { m_widget->setWindowIcon(SkinIcon(image)); }

void QtWindowPeer::ShowToolTip(std::string_view text, UIPoint devicePt) {
  // The manager decides when the tip goes; Qt's own timeout is only a backstop.
  QToolTip::showText(m_widget->mapToGlobal(QPoint(devicePt.x, devicePt.y)),
                     QString::fromUtf8(text.data(), static_cast<int>(text.size())), m_widget, QRect(),
                     static_cast<int>(CToolTipTracker::kShowTimeMs));
  m_toolTipShown = true;
}

void QtWindowPeer::HideToolTip() {
  if (!m_toolTipShown) return;
  m_toolTipShown = false;
  QToolTip::hideText();
}

}  // namespace koru
