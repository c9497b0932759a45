#pragma once
// Where profiles live: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share, then "KORU7315") with one folder per device, and the factory
// data ("DefaultData") beside the program. Folder paths end with '/'.
#include <ctime>
#include <string>

namespace koru {

// The user's data folder, created when missing; empty when there is no home.
std::string UserDataFolder();
// Where the user's data folder is or would be, without creating it.
std::string UserDataFolderPath();
// The device's folder below the user's data folder, created when missing.
std::string DeviceDataFolder(const std::string& deviceFolder);
// "DefaultData" of the source tree when running from the build tree, beside
// the program, or <prefix>/share/koru7315/DefaultData when installed; empty
// when none exists.
std::string FactoryDataFolder();
// The factory template of a device: FactoryDataFolder() + deviceFolder + ".Json".
std::string DefaultTemplatePath(const std::string& deviceFolder);

// Removes the temporary files that killed saves left in the program's own
// folders: the user's data folder with its device folders, and the config
// folder (see RemoveStaleTemporaryFiles for what is safe to remove). Called
// once at start by the instance that owns the bus name; returns the count.
int RemoveStaleSaveFiles(std::time_t now = std::time(nullptr));

}  // namespace koru
