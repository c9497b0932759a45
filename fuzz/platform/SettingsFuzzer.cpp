// The settings file as a damaged disk or another program may leave it. Every
// read must survive it; a write must then read back exactly what it wrote and
// keep the values that read before it.
//
// Input: three length bytes (section, name, value; each taken modulo 32), then
// those texts, then the file.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/support/ScratchFolder.h"
#include "platform/qt/SettingsStore.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string_view Take(std::string_view& input, size_t length) {
  const std::string_view part = input.substr(0, length);
  input.remove_prefix(part.size());
  return part;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const koru::fuzz::ScratchFolder folder("koru-settings-fuzz");
  if (size < 3) return 0;
  folder.Reset();
  std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string_view section = Take(input, data[0] % 32);
  const std::string_view name = Take(input, data[1] % 32);
  const std::string_view value = Take(input, data[2] % 32);
  const std::string path = folder.Path("KORU7315.ini");
  koru::fuzz::WriteBytes(path, input);

  koru::SettingsStore store(path);
  const std::pair<std::string_view, std::string_view> known[] = {
      {koru::kProgramSettingsSection, koru::kLanguageValue},
      {koru::kUninstallSection, koru::kDisplayVersionValue},
  };
  std::optional<std::string> before[std::size(known)];
  for (size_t i = 0; i < std::size(known); ++i) {
    before[i] = store.ReadString(known[i].first, known[i].second);
    store.ReadDword(known[i].first, known[i].second, 0);
  }
  koru::InstalledDisplayVersion(store);
  store.ReadString(section, name);
  store.ReadDword(section, name);

  if (!store.WriteString(section, name, value)) return 0;
  Require(store.ReadString(section, name) == std::string(value));
  for (size_t i = 0; i < std::size(known); ++i) {
    if (SameName(section, known[i].first) && SameName(name, known[i].second)) continue;
    Require(store.ReadString(known[i].first, known[i].second) == before[i]);
  }
  return 0;
}
