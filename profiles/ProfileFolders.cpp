/*
 * Builds the program's folder paths from the platform folders, creating the data folders on demand
 * and giving every folder path a trailing '/'.
 */
#include "profiles/ProfileFolders.h"

#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"

namespace koru {

namespace {

constexpr const char* kProductFolder = "KORU7315";
constexpr const char* kFactoryFolder = "DefaultData";

// Returns "" when the path is empty or the folder cannot be made, so callers only test for empty.
std::string EnsuredWithSlash(const std::string& path) {
  if (path.empty() || !EnsureFolder(path)) return {};
  return path.back() == '/' ? path : path + '/';
}

}  // namespace

std::string UserDataFolder() {
  const std::string base = LocalAppDataFolder();
  // Creates the folder as a side effect, unlike UserDataFolderPath below.
  return base.empty() ? std::string() : EnsuredWithSlash(base + "/" + kProductFolder);
}

std::string UserDataFolderPath() {
  const std::string base = LocalAppDataPath();
  return base.empty() ? std::string() : base + "/" + kProductFolder;
}

std::string DeviceDataFolder(const std::string& deviceFolder) {
  const std::string root = UserDataFolder();
  // With no data folder, or an empty device name, the result is the root itself: "" or the data
  // folder.
  if (root.empty() || deviceFolder.empty()) return root;
  return EnsuredWithSlash(root + deviceFolder);
}

std::string FactoryDataFolder() {
  const std::string folder = ProgramSubfolder(kFactoryFolder);
  return folder.empty() ? std::string() : folder + "/";
}

// For device folder "X" this is the factory folder followed by "X.Json", or "" when there is no
// factory folder.
std::string DefaultTemplatePath(const std::string& deviceFolder) {
  const std::string folder = FactoryDataFolder();
  return folder.empty() ? std::string() : folder + deviceFolder + ".Json";
}

// Depth 1 reaches the device folders below the data folder; depth 0 keeps to the config folder.
// The two counts are added.
int RemoveStaleSaveFiles(std::time_t now) {
  // Profiles sit one level down, in the device folders; the settings file at the top of its folder.
  return RemoveStaleTemporaryFiles(UserDataFolder(), 1, now) + RemoveStaleTemporaryFiles(UserConfigFolder(), 0, now);
}

}  // namespace koru
