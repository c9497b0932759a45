/*
 * Turns colours, gradients, borders, pies, image strings and text into QPainter calls. An image
 * string is parsed into a TDrawInfo and merged with an optional second attribute list. It is then
 * resolved through the paint manager to a loaded TImageInfo and drawn as one part or as nine
 * corner-preserving parts. DrawPart copies each part pixel for pixel, scales it or tiles it. A
 * light layer swaps the source for a tinted copy of the chosen region, kept in the image's own
 * tint cache. Tall fills and unscaled image copies are split into strips of at most kMaxStripLines
 * device lines.
 */
#include "toolkit/core/CRenderEngine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "toolkit/core/CPaintManagerUI.h"

using koru::ui::EqualsNoCase;

namespace {

// The UIColor bits are read as a QRgb, that is 0xAARRGGBB.
QColor ToQColor(UIColor c) { return QColor::fromRgba(static_cast<QRgb>(c)); }

// UIRect holds right and bottom edges while QRectF takes a size, so {10,20,50,60} becomes origin
// 10,20 with size 40x40.
QRectF ToQRect(const UIRect& rc) { return QRectF(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()); }

// Names it does not know are skipped.
void ApplyAttributes(TDrawInfo& info, std::string_view list) {
  using namespace koru::ui;
  for (const auto& [name, value] : ParseAttributeList(list)) {
    // file and res set the same field.
    if (EqualsNoCase(name, "file") || EqualsNoCase(name, "res")) info.file = value;
    else if (EqualsNoCase(name, "source")) {
      // hasSource and hasDest record that the attribute was given at all; DrawImage and
      // DrawImageString look at these flags before using the rect.
      info.source = ParseRect(value);
      info.hasSource = true;
    } else if (EqualsNoCase(name, "dest")) {
      info.dest = ParseRect(value);
      info.hasDest = true;
    } else if (EqualsNoCase(name, "corner")) info.corner = ParseRect(value);
    else if (EqualsNoCase(name, "mask")) info.mask = ParseColor(value);
    else if (EqualsNoCase(name, "fade")) info.fade = std::clamp(ParseInt(value, 255), 0, 255);
    else if (EqualsNoCase(name, "hole")) info.hole = ParseBool(value);
    else if (EqualsNoCase(name, "xtiled")) info.xtiled = ParseBool(value);
    else if (EqualsNoCase(name, "ytiled")) info.ytiled = ParseBool(value);
  }
}

// A copy of part of the image whose shape is filled with the light colour.
QImage TintedImage(const QImage& src, const QRect& part, std::uint32_t colour) {
  // Converting to premultiplied ARGB gives the copy an alpha channel for SourceIn to keep.
  QImage tinted = src.copy(part).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&tinted);
  // SourceIn keeps each pixel's alpha and replaces its colour, so transparent pixels stay
  // transparent and the opaque shape is filled flat.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // The colour is 0x00BBGGRR: red is the low byte, blue the third.
  p.fillRect(tinted.rect(), QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  return tinted;
}

// The tinted part from the image's cache, made when missing. Parts too large
// for the key are tinted afresh every time. The cache holds a whole colour
// wheel: the waves move every colour on by one position a step, so a step
// shares no colour with the one before, and a smaller cache would miss on
// every light of every step.
const QImage& CachedTint(const TImageInfo& info, const QRect& part, std::uint32_t colour, QImage& scratch) {
  // Each of x, y, width and height gets 10 bits of the key, so each must lie in 0..1023.
  constexpr int kLimit = 1 << 10;
  constexpr size_t kMaxTints = 256;
  if (part.x() < 0 || part.y() < 0 || part.x() >= kLimit || part.y() >= kLimit || part.width() >= kLimit ||
      part.height() >= kLimit) {
    scratch = TintedImage(info.image, part, colour);
    return scratch;
  }
  // Colour takes bits 40 to 63, x starts at bit 30, y at 20, width at 10 and height at 0; part
  // (5,6,7,8) in colour 0xFF gives 0xFF<<40 | 5<<30 | 6<<20 | 7<<10 | 8.
  const std::uint64_t key = std::uint64_t{colour & 0xFFFFFFu} << 40 | std::uint64_t(part.x()) << 30 |
                            std::uint64_t(part.y()) << 20 | std::uint64_t(part.width()) << 10 |
                            std::uint64_t(part.height());
  // The returned reference points into the map and stays valid until the cache is next cleared.
  if (auto it = info.tints.find(key); it != info.tints.end()) return it->second;
  // When full, the whole cache is dropped instead of evicting one entry.
  if (info.tints.size() >= kMaxTints) info.tints.clear();
  return info.tints.emplace(key, TintedImage(info.image, part, colour)).first->second;
}

void DrawPart(QPainter& painter, const QImage& image, const QRectF& dest, const QRect& source, bool xtiled,
              bool ytiled) {
  if (dest.isEmpty() || source.isEmpty()) return;
  if (!xtiled && !ytiled) {
    // Images are prepared at the window's scale, so most parts land on the
    // device pixel for pixel: copy them at the nearest pixel (in strips, see
    // kMaxStripLines) instead of through the scaled path, which resamples on
    // every paint.
    const QTransform& transform = painter.worldTransform();
    // Only translation and scaling qualify; a rotation or shear goes through the scaled drawImage
    // below.
    if (transform.type() <= QTransform::TxScale) {
      const QRectF device = transform.mapRect(dest);
      // The mapped size must match the source within a pixel: a 50x40 dest at scale 2 maps to
      // 100x80 and matches a 100x80 part of a 2x image.
      if (std::abs(device.width() - source.width()) < 1.0 && std::abs(device.height() - source.height()) < 1.0) {
        // Only the transform changes; a full save would copy the whole state.
        const QTransform saved = transform;
        // With the identity transform, drawImage at a point copies the pixels unscaled at the
        // rounded device position.
        painter.resetTransform();
        const QPoint at(qRound(device.left()), qRound(device.top()));
        if (source.height() <= CRenderEngine::kMaxStripLines) {
          painter.drawImage(at, image, source);
        } else {
          // The clip is read after the reset, so it is in device coordinates like at; without
          // clipping every strip is drawn.
          const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(at, source.size());
          for (int y = 0; y < source.height(); y += CRenderEngine::kMaxStripLines) {
            const int lines = std::min(CRenderEngine::kMaxStripLines, source.height() - y);
            // Strips wholly above or below the clip are skipped; a 150-line source gives strips of
            // 60, 60 and 30 lines.
            if (at.y() + y + lines <= clip.top() || at.y() + y >= clip.bottom()) continue;
            painter.drawImage(QPoint(at.x(), at.y() + y), image,
                              QRect(source.x(), source.y() + y, source.width(), lines));
          }
        }
        painter.setWorldTransform(saved);
        return;
      }
    }
    // Every other non-tiled case scales the source onto dest.
    painter.drawImage(dest, image, source);
    return;
  }
  // Tiles keep the source size along the tiled axis and stretch along the other.
  double tileW = xtiled ? source.width() : dest.width();
  double tileH = ytiled ? source.height() : dest.height();
  // The save and restore undo the added clip.
  painter.save();
  painter.setClipRect(dest, Qt::IntersectClip);
  for (double y = dest.top(); y < dest.bottom(); y += tileH) {
    for (double x = dest.left(); x < dest.right(); x += tileW) {
      painter.drawImage(QRectF(x, y, tileW, tileH), image, source);
    }
  }
  painter.restore();
}

}  // namespace

TDrawInfo CRenderEngine::ParseImageString(std::string_view imageString) {
  TDrawInfo info;
  std::string_view s = imageString;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.find('=') == std::string_view::npos) {
    info.file = s;  // a bare file name
  } else {
    ApplyAttributes(info, s);
  }
  return info;
}

void CRenderEngine::FillInStrips(QPainter& painter, const QRectF& rect, const QBrush& brush) {
  // The strip height is in logical units so that each strip covers at most kMaxStripLines device
  // lines: at vertical scale 2 the strips are 30 units tall. The 1e-3 floor keeps a zero or
  // negative scale from giving a zero or negative step.
  const double strip = kMaxStripLines / std::max(painter.worldTransform().m22(), 1e-3);
  // Most fills are small: no clip to look at.
  if (rect.height() <= strip) {
    painter.fillRect(rect, brush);
    return;
  }
  // The clip bounding rect is in logical coordinates like rect, so only rows inside it are filled;
  // an empty intersection fills nothing.
  const QRectF area = painter.hasClipping() ? rect.intersected(painter.clipBoundingRect()) : rect;
  for (double top = area.top(); top < area.bottom(); top += strip)
    painter.fillRect(QRectF(area.left(), top, area.width(), std::min(strip, area.bottom() - top)), brush);
}

void CRenderEngine::DrawColor(QPainter& painter, const UIRect& rc, UIColor color) {
  // Colour 0 counts as no colour and draws nothing.
  if (color == 0 || rc.IsEmpty()) return;
  FillInStrips(painter, ToQRect(rc), ToQColor(color));
}

void CRenderEngine::DrawGradient(QPainter& painter, const UIRect& rc, UIColor from, UIColor to, bool vertical) {
  if (rc.IsEmpty()) return;
  // The gradient runs from the top-left corner to the bottom-left when vertical, otherwise to the
  // top-right.
  QLinearGradient gradient(rc.left, rc.top, vertical ? rc.left : rc.right, vertical ? rc.bottom : rc.top);
  gradient.setColorAt(0, ToQColor(from));
  gradient.setColorAt(1, ToQColor(to));
  FillInStrips(painter, ToQRect(rc), gradient);
}

void CRenderEngine::DrawBorder(QPainter& painter, const UIRect& rc, int size, UIColor color, UISize round) {
  if (size <= 0 || color == 0 || rc.IsEmpty()) return;
  painter.save();
  QPen pen(ToQColor(color));
  pen.setWidthF(size);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The pen is centred on the path, so the rect is inset by half the width to keep the stroke
  // inside rc: a 2-pixel border on 0,0,100,50 is stroked along 1,1 to 99,49.
  QRectF r = ToQRect(rc).adjusted(size / 2.0, size / 2.0, -size / 2.0, -size / 2.0);
  if (round.cx > 0 || round.cy > 0) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // round holds full corner diameters and Qt takes radii, hence the halves.
    painter.drawRoundedRect(r, round.cx / 2.0, round.cy / 2.0);
  } else {
    painter.drawRect(r);
  }
  painter.restore();
}

void CRenderEngine::DrawRoundRect(QPainter& painter, const UIRect& rc, UISize round, UIColor color) {
  if (color == 0 || rc.IsEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(color));
  painter.drawRoundedRect(ToQRect(rc), round.cx / 2.0, round.cy / 2.0);
  painter.restore();
}

void CRenderEngine::DrawEllipse(QPainter& painter, const UIRect& rc, UIColor color) {
  // A 360-degree sweep makes DrawPie take its drawEllipse branch.
  DrawPie(painter, rc, 0, 360, color);
}

void CRenderEngine::DrawPie(QPainter& painter, const UIRect& rc, double startDegrees, double sweepDegrees,
                            UIColor color) {
  if (color == 0 || rc.IsEmpty() || sweepDegrees == 0 || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
    return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(color));
  if (std::abs(sweepDegrees) >= 360) {
    painter.drawEllipse(ToQRect(rc));
  } else {
    // Qt counts sixteenths of a degree anticlockwise.
    painter.drawPie(ToQRect(rc), static_cast<int>(std::lround(-std::fmod(startDegrees, 360) * 16)),
                    static_cast<int>(std::lround(-sweepDegrees * 16)));
  }
  painter.restore();
}

bool CRenderEngine::DrawImageString(QPainter& painter, CPaintManagerUI* manager, const UIRect& item,
                                    std::string_view image, std::string_view modify, const TLightLayer* light) {
  // False means nothing was drawn: no manager, no string, no file, an image that fails to load, or
  // an empty destination.
  if (!manager || image.empty()) return false;
  TDrawInfo info = manager->GetDrawInfo(image);
  // The modify list is applied after the manager's parse, so its attributes override the first
  // list's.
  if (!modify.empty()) ApplyAttributes(info, modify);
  if (info.file.empty()) return false;
  std::shared_ptr<const TImageInfo> loaded = manager->GetImageEx(info.file, info.mask);
  if (!loaded) return false;
  UIRect dest = item;
  // Item 100,100,200,150 with dest 10,10,300,40 gives 110,110,400,140, which is cut to
  // 110,110,200,140.
  if (info.hasDest) {
    // dest is relative to the control and never leaves it.
    dest = UIRect{item.left + info.dest.left, item.top + info.dest.top, item.left + info.dest.right,
                  item.top + info.dest.bottom}
               .Intersect(item);
  }
  if (dest.IsEmpty()) return false;
  return DrawImage(painter, *loaded, dest, info, light);
}

bool CRenderEngine::DrawImage(QPainter& painter, const TImageInfo& info, const UIRect& dest, const TDrawInfo& draw,
                              const TLightLayer* light) {
  if (info.image.isNull() || info.width <= 0 || info.height <= 0) return false;
  // Source rectangles are in logical image pixels; a larger source is cut to the image.
  UIRect src = draw.hasSource && !draw.source.IsEmpty() ? draw.source : UIRect{0, 0, info.width, info.height};
  // A source of 0,0,500,500 on a 100x80 image becomes 0,0,100,80; a source wholly outside the
  // image becomes empty and nothing is drawn.
  src = src.Intersect({0, 0, info.width, info.height});
  if (src.IsEmpty()) return false;
  // These are the ratios of stored to logical pixels: a 100-wide logical image stored at 200 gives
  // sx 2. px maps logical rects to image rects by them, truncating toward zero.
  double sx = static_cast<double>(info.image.width()) / info.width;
  double sy = static_cast<double>(info.image.height()) / info.height;
  auto px = [&](int l, int t, int r, int b) {
    return QRect(static_cast<int>(l * sx), static_cast<int>(t * sy), static_cast<int>((r - l) * sx),
                 static_cast<int>((b - t) * sy));
  };

  const QImage* source = &info.image;
  QImage scratch;
  QRect whole = px(src.left, src.top, src.right, src.bottom);
  if (light) {
    // The tinted copy holds only the source region, so whole starts at its origin and the nine
    // parts are shifted by ox and oy.
    source = &CachedTint(info, whole, light->colour, scratch);
    whole.moveTo(0, 0);
  }
  // Offsets of the source within `*source`, in image pixels.
  int ox = light ? -static_cast<int>(src.left * sx) : 0;
  int oy = light ? -static_cast<int>(src.top * sy) : 0;

  double opacity = draw.fade / 255.0;
  // The light's level scales the fade: fade 128 with level 128 gives an opacity of about 0.25.
  if (light) opacity *= light->level / 255.0;
  // A fully faded image counts as drawn.
  if (opacity <= 0.0) return true;
  // Only the opacity changes here; a full save would copy the painter's state
  // for every light of a picture.
  const double previousOpacity = painter.opacity();
  // The opacity is multiplied into the painter's current opacity and set back to the earlier value
  // at the end.
  if (opacity < 1.0) painter.setOpacity(previousOpacity * opacity);

  const UIRect& c = draw.corner;
  // All-zero corners draw the whole source as one part, scaled or tiled.
  bool hasCorner = c.left || c.top || c.right || c.bottom;
  if (!hasCorner) {
    DrawPart(painter, *source, ToQRect(dest), whole, draw.xtiled, draw.ytiled);
  } else {
    // Nine parts: corners keep their size, edges stretch along one axis, the middle along both.
    int cl = std::min(c.left, src.GetWidth()), cr = std::min(c.right, src.GetWidth() - cl);
    int ct = std::min(c.top, src.GetHeight()), cb = std::min(c.bottom, src.GetHeight() - ct);
    int xs[4] = {src.left, src.left + cl, src.right - cr, src.right};
    int ys[4] = {src.top, src.top + ct, src.bottom - cb, src.bottom};
    int xd[4] = {dest.left, dest.left + cl, dest.right - cr, dest.right};
    int yd[4] = {dest.top, dest.top + ct, dest.bottom - cb, dest.bottom};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        // hole leaves the middle undrawn, leaving only the frame.
        if (row == 1 && col == 1 && draw.hole) continue;
        QRect part = px(xs[col], ys[row], xs[col + 1], ys[row + 1]);
        // With a light, src.left 30 at sx 2 gives ox -60, so a part at image x 60 moves to x 0 in
        // the tinted copy.
        part.translate(ox, oy);
        QRectF target(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
        bool middle = row == 1 && col == 1;
        // Only the middle honours xtiled and ytiled; the edges always stretch.
        DrawPart(painter, *source, target, part, middle && draw.xtiled, middle && draw.ytiled);
      }
    }
  }
  if (opacity < 1.0) painter.setOpacity(previousOpacity);
  return true;
}

void CRenderEngine::DrawText(QPainter& painter, CPaintManagerUI* manager, const UIRect& rc, std::string_view text,
                             UIColor color, int font, unsigned style) {
  if (!manager || text.empty() || rc.IsEmpty()) return;
  const QFont& qfont = manager->GetFont(font);
  QString str = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  int flags = 0;
  // Centre takes precedence over right and vertical centre over bottom; with neither flag the text
  // goes left and top.
  flags |= (style & UI_TEXT_CENTER) ? Qt::AlignHCenter : (style & UI_TEXT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (style & UI_TEXT_VCENTER) ? Qt::AlignVCenter : (style & UI_TEXT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  // A single-line style turns off word break.
  bool wrap = (style & UI_TEXT_WORDBREAK) && !(style & UI_TEXT_SINGLELINE);
  if (wrap) flags |= Qt::TextWordWrap;
  // Only unwrapped text is elided, cut to the rect width with a trailing ellipsis.
  if ((style & UI_TEXT_END_ELLIPSIS) && !wrap) {
    QFontMetrics metrics(qfont);
    str = metrics.elidedText(str, Qt::ElideRight, rc.GetWidth());
  }
  painter.save();
  painter.setFont(qfont);
  // The colour passes through the manager's AdjustColor before drawing.
  painter.setPen(ToQColor(manager->AdjustColor(color)));
  painter.drawText(ToQRect(rc), flags, str);
  painter.restore();
}

UISize CRenderEngine::MeasureText(CPaintManagerUI* manager, std::string_view text, int font, int maxWidth) {
  if (!manager) return {};
  QFontMetrics metrics(manager->GetFont(font));
  QString str = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (maxWidth > 0) {
    // A box 100000 high leaves the wrapped height practically unbounded; the width returned may be
    // less than maxWidth.
    QRect r = metrics.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, str);
    return {r.width(), r.height()};
  }
  // Without a maximum width the text is one line: its advance and the font's line height.
  return {metrics.horizontalAdvance(str), metrics.height()};
}
