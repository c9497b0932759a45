/*
 * Registers the font files of a folder as application fonts of this process and removes them again
 * when the object is destroyed. The id of each successful registration is kept in order, both for
 * that removal and for the family list.
 */
#include "platform/qt/PrivateFonts.h"

#include <QDir>
#include <QFontDatabase>

#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace koru {

PrivateFonts::~PrivateFonts() {
  // Fonts are removed newest first, the reverse of registration.
  for (auto id = ids_.rbegin(); id != ids_.rend(); ++id) QFontDatabase::removeApplicationFont(*id);
}

int PrivateFonts::RegisterFolder(const std::string& folder) {
  const QDir dir(QString::fromStdString(folder));  // name filters match any case
  const QStringList files = dir.entryList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files | QDir::Readable, QDir::Name);
  int registered = 0;
  for (const QString& name : files) {
    // Only readable regular files named .ttf, .otf or .ttc are tried, in name order. A negative id
    // means Qt could not load the file; it is traced and not counted.
    const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
    if (id < 0) {
      if (DebugOutputEnabled()) DebugOutput("font not loaded: " + dir.filePath(name).toStdString());
      continue;
    }
    ids_.push_back(id);
    ++registered;
  }
  return registered;
}

int PrivateFonts::RegisterProgramFonts() {
  // The build copies the fonts into the build tree, which is one of the roots.
  const std::string folder = ProgramSubfolder("Font");
  if (folder.empty()) {
    if (DebugOutputEnabled()) DebugOutput("no \"Font\" folder: the system fonts are used");
    return 0;
  }
  return RegisterFolder(folder);
}

std::vector<std::string> PrivateFonts::Families() const {
  std::vector<std::string> families;
  // One id can yield several families, as a .ttc may; a family provided by two files appears
  // twice.
  for (int id : ids_)
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) families.push_back(family.toStdString());
  return families;
}

}  // namespace koru
