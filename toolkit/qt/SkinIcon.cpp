/*
 * Turns a skin image name into a QIcon. The name is resolved through the resource manager; a file
 * that is not SVG loads directly, and an SVG is rendered into transparent square pixmaps at
 * several sizes.
 */
#include "toolkit/qt/SkinIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"

namespace koru {

QIcon SkinIcon(std::string_view image) {
  if (image.empty()) return {};
  std::string relative = CResourceManager::GetInstance().GetImagePath(image);
  // A path that starts with '/' is used as it is; any other path is joined to the resource path.
  std::string path = relative.front() == '/' ? relative : ui::JoinPath(CPaintManagerUI::GetResourcePath(), relative);
  QString qpath = QString::fromStdString(path);
  if (!qpath.endsWith(".svg", Qt::CaseInsensitive)) return QIcon(qpath);
  QSvgRenderer svg(qpath);
  if (!svg.isValid()) return {};
  QIcon icon;
  // The larger sizes serve scaled screens, where a 32-pixel place takes 64 or 96 pixels.
  for (int size : {16, 22, 32, 48, 64, 96, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace koru
