/*
 * Finds the folders the program reads from and writes to on Linux. Read-only program folders are
 * searched across an ordered list of candidate roots with duplicates removed. Per-user data and
 * config folders come from the XDG variables, falling back to a folder under $HOME.
 * UserConfigFolder and LocalAppDataFolder create their folder through EnsureFolder before
 * returning it, while LocalAppDataPath and UserConfigHome only compute the path. An empty string
 * always means the folder is unavailable.
 */
#include "platform/KnownFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/DebugOutput.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Name of the per-user subfolder that UserConfigFolder creates under the config home.
constexpr std::string_view kProgramName = "KORU7315";

// Returns "" both when the variable is unset and when it is set to an empty value, so callers
// treat the two alike.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// XDG says relative values are invalid and must be ignored.
std::string XdgFolder(const char* variable, std::string_view homeRelative) {
  std::string value = Environment(variable);
  // A value not starting with '/' is ignored, so XDG_DATA_HOME=data with HOME=/home/u falls back
  // to /home/u/.local/share.
  if (!value.empty() && value.front() == '/') return value;
  const std::string home = Environment("HOME");
  // Neither a usable variable nor HOME: callers get "" and report the folder as unavailable.
  if (home.empty()) return {};
  return (fs::path(home) / homeRelative).string();
}

std::string Normal(const fs::path& path) {
  // lexically_normal keeps a trailing separator ("/a/b/" stays "/a/b/"), so the loop strips it;
  // the size check keeps the root "/" intact.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string Subfolder(const std::string& parent, std::string_view name) {
  // An empty parent means the parent was unavailable; passing it on avoids creating a folder
  // relative to the working directory.
  if (parent.empty()) return {};
  const std::string path = (fs::path(parent) / name).string();
  // The path is returned only when the folder exists afterwards, so "" signals failure to the
  // caller.
  return EnsureFolder(path) ? path : std::string();
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code error;
  // /proc/self/exe links to the running binary; the error_code overload turns a failed read into
  // "" instead of an exception.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : Normal(exe.parent_path());
}

std::vector<std::string> ProgramFolderRoots() {
  std::vector<std::string> roots;
  // Skips empty values and compares after normalisation, so "/opt/k/" and "/opt/k" count as one
  // root and the earlier, better position wins.
  auto add = [&roots](const std::string& root) {
    if (root.empty()) return;
    const std::string normal = Normal(root);
    for (const std::string& known : roots)
      if (known == normal) return;
    roots.push_back(normal);
  };
  const std::string exeFolder = ExecutableFolder();
  add(exeFolder);
  add(Environment("KORU_SOURCE_DIR"));
  // An installed program uses its own share folder even when the tree it was
  // built from is still on the disk.
  if (!exeFolder.empty()) add((fs::path(exeFolder).parent_path() / "share" / "koru7315").string());
#ifdef KORU_SOURCE_TREE
  // Build-time roots come after the runtime ones, so a relocated or installed copy finds its own
  // folders first.
  add(KORU_SOURCE_TREE);
#endif
#ifdef KORU_BUILD_TREE
  add(KORU_BUILD_TREE);
#endif
#ifdef KORU_INSTALL_DATADIR
  add(KORU_INSTALL_DATADIR);
#endif
  return roots;
}

std::string FindProgramSubfolder(std::string_view name, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    std::error_code error;
    const fs::path candidate = fs::path(root) / name;
    // A missing or unreadable root only sets error and yields false, so the search moves on to the
    // next root.
    if (fs::is_directory(candidate, error)) return candidate.string();
  }
  return {};
}

// Rebuilds the roots on every call, so environment changes are seen; callers looking up several
// folders can build the roots once and use FindProgramSubfolder.
std::string ProgramSubfolder(std::string_view name) { return FindProgramSubfolder(name, ProgramFolderRoots()); }

std::string LocalAppDataFolder() {
  const std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share");
  return !folder.empty() && EnsureFolder(folder) ? Normal(folder) : std::string();
}

std::string LocalAppDataPath() {
  const std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share");
  return folder.empty() ? std::string() : Normal(folder);
}

std::string UserConfigFolder() {
  const std::string folder = UserConfigHome();
  // The config home must exist before Subfolder creates the program's folder inside it.
  if (folder.empty() || !EnsureFolder(folder)) return {};
  return Subfolder(folder, kProgramName);
}

std::string UserConfigHome() {
  const std::string folder = XdgFolder("XDG_CONFIG_HOME", ".config");
  return folder.empty() ? std::string() : Normal(folder);
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // An existing folder is accepted as it is; its permissions are left alone.
  if (fs::is_directory(path, error)) return true;
  fs::create_directories(path, error);
  // Replaces only the final folder's mode with owner read/write/execute; the existence check
  // below, not this call, decides the result.
  if (!error) fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
  // Deciding by existence means a folder created meanwhile by another process still counts as
  // success.
  if (fs::is_directory(path, error)) return true;
  if (DebugOutputEnabled()) DebugOutput("cannot create folder " + path);
  return false;
}

}  // namespace koru
