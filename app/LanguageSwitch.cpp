/*
 * Picks and applies the program's language from a JSON list of languages. The start index comes
 * from the stored language id, then the desktop locale, then the first-start language name, else
 * 0, and each candidate must have its file among the resources. ApplyLanguage then swaps the font
 * family when the script needs it, loads the language's texts and stores its id. Entries keep
 * their list positions even when malformed, so every index stays valid against the file.
 */
#include "app/LanguageSwitch.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/DebugOutput.h"
#include "platform/qt/SettingsStore.h"
#include "profiles/JsonFile.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"

namespace {

// One font id with its fixed size and style; id -1 is the manager's default font.
struct FontSlot {
  int id;
  int size;
  bool bold;
  bool underline;
};

// The slots every screen uses: the family changes with the language, never the size.
constexpr std::array<FontSlot, 14> kFontSlots{{{-1, 14, false, false},
                                               {0, 15, false, false},
                                               {1, 14, false, true},
                                               {2, 12, false, false},
                                               {3, 30, false, false},
                                               {4, 16, false, false},
                                               {5, 20, false, false},
                                               {6, 22, false, false},
                                               {7, 14, false, false},
                                               {8, 12, false, false},
                                               {9, 11, false, false},
                                               {10, 10, false, false},
                                               {11, 28, false, false},
                                               {50, 18, true, false}}};

// A language code with the font family its script needs.
struct ScriptFont {
  const char* language;
  const char* family;
};
// Languages whose script needs a family of its own; every other language uses
// the skin's family.
constexpr std::array<ScriptFont, 3> kScriptFonts{
    {{"cn", "Noto Sans CJK SC"}, {"tw", "Noto Sans CJK TC"}, {"th", "Noto Sans Thai"}}};
// The family used at the first switch and when leaving a script family.
constexpr const char* kSkinFamily = "Noto Sans";

// Exact match on the code; nullptr means the language needs no family of its own.
const char* ScriptFamily(const std::string& language) {
  for (const ScriptFont& f : kScriptFonts) {
    if (language == f.language) return f.family;
  }
  return nullptr;
}

// A missing or non-string member gives an empty string.
std::string StringMember(const Json::Value& element, const char* key) {
  const Json::Value& v = element[key];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::vector<LanguageEntry> ReadLanguageConfig(const std::string& path) {
  std::vector<LanguageEntry> entries;
  const Json::Value document = JsonFile::ReadJson(path);
  // A file that does not parse to an object, or lacks a "Language" array, gives an empty list.
  if (!document.isObject()) return entries;
  const Json::Value& list = document["Language"];
  if (!list.isArray()) return entries;
  for (const Json::Value& element : list) {
    LanguageEntry entry;
    if (element.isObject()) {
      const Json::Value& id = element["Language_ID"];
      // Only an integral id that fits 32 bits is taken; otherwise the entry keeps its default id.
      if (id.isIntegral() && id.asLargestInt() >= 0 && id.asLargestInt() <= 0xFFFFFFFFLL) {
        entry.id = std::uint32_t(id.asLargestUInt());
      }
      entry.name = StringMember(element, "Language_name");
      entry.file = StringMember(element, "Language_file");
      entry.textId = StringMember(element, "Language_text");
    }
    // Pushed even for a non-object element, so an entry's index always equals its place in the
    // file.
    entries.push_back(std::move(entry));
  }
  return entries;
}

CLanguageSwitch::CLanguageSwitch(koru::SettingsStore& store, std::string configPath, Environment environment)
    : store_(store), configPath_(std::move(configPath)), environment_(std::move(environment)) {}

int CLanguageSwitch::LoadLanguageIndex() const {
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(configPath_);
  // The first entry that both matches and ships, else nothing.
  const auto find = [&](const auto& matches) -> std::optional<int> {
    for (int i = 0; i < int(entries.size()); ++i) {
      if (matches(entries[i]) && Ships(entries[i])) return i;
    }
    return std::nullopt;
  };
  if (const std::optional<std::uint32_t> stored =
          store_.ReadDword(koru::kProgramSettingsSection, koru::kLanguageValue)) {
    if (auto i = find([&](const LanguageEntry& e) { return e.id == *stored; })) return *i;
  }
  const std::string desktop = DesktopLanguage(environment_);
  if (!desktop.empty()) {
    if (auto i = find([&](const LanguageEntry& e) { return e.name == desktop; })) return *i;
  }
  // Without any match the answer is 0, even if entry 0 does not ship.
  return find([](const LanguageEntry& e) { return e.name == kFirstStartLanguage; }).value_or(0);
}

bool CLanguageSwitch::Ships(const LanguageEntry& entry) {
  // Empty file names and names containing ".." are refused, so only files under the resource path
  // count.
  if (entry.file.empty() || entry.file.find("..") != std::string::npos) return false;
  std::error_code ignored;
  return std::filesystem::is_regular_file(std::filesystem::path(CPaintManagerUI::GetResourcePath()) / entry.file,
                                          ignored);
}

std::string CLanguageSwitch::DesktopLanguage(const Environment& environment) {
  // Without an injected lookup the process environment is read.
  const Environment lookup = environment ? environment : [](const char* name) { return std::getenv(name); };
  std::string locale;
  // The first nonempty of the three variables wins, in this order.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  // Empty, one-letter, C and POSIX locales give no desktop language.
  if (locale.size() < 2 || locale == "C" || locale.starts_with("C.") || locale == "POSIX") return {};
  std::string language = locale.substr(0, 2);
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The region needs an underscore at place 2: "zh_TW.UTF-8" gives "tw", "zh_CN" and bare "zh"
  // give "cn", "de_DE" gives "de"; the region is matched case-sensitively.
  const std::string region = locale.size() >= 5 && locale[2] == '_' ? locale.substr(3, 2) : std::string();
  if (language == "zh") return region == "TW" || region == "HK" ? "tw" : "cn";
  if (language == "ja") return "jp";
  if (language == "ko") return "kr";
  return language;
}

// An empty answer keeps the fonts: "en" to "de" after the first switch changes nothing, "cn" to
// "en" returns to the skin family, and any switch to "th" uses the Thai family.
std::string CLanguageSwitch::FontFamilyForSwitch(const std::string& previous, const std::string& next, bool first) {
  if (const char* family = ScriptFamily(next)) return family;
  if (first || ScriptFamily(previous) != nullptr) return kSkinFamily;
  return {};
}

void CLanguageSwitch::SetFontFamily(CPaintManagerUI& manager, const std::string& family) {
  // Shared and manager fonts are all removed before the slots are added again with the new family.
  CPaintManagerUI::RemoveAllSharedFonts();
  manager.RemoveAllFonts();
  for (const FontSlot& slot : kFontSlots) {
    if (slot.id < 0) {
      manager.SetDefaultFont(family, slot.size, slot.bold, slot.underline, false, true);
    } else {
      manager.AddFont(slot.id, family, slot.size, slot.bold, slot.underline, false, true);
    }
  }
}

bool CLanguageSwitch::ApplyLanguage(int index, CPaintManagerUI* manager) {
  // Asking for the current language reloads nothing and returns false.
  if (index == current_) return false;
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(configPath_);
  // A language the list does not have changes nothing: no fonts, no texts, nothing stored.
  if (index < 0 || index >= int(entries.size())) return false;
  const LanguageEntry& entry = entries[index];
  // current_ below zero marks the first switch, which always sets fonts.
  const std::string family = FontFamilyForSwitch(currentName_, entry.name, current_ < 0);
  if (manager != nullptr && !family.empty()) SetFontFamily(*manager, family);
  current_ = index;
  currentName_ = entry.name;
  CResourceManager& resources = CResourceManager::GetInstance();
  resources.SetLanguage(entry.name);
  // A file that cannot be read is only traced; the switch still counts, texts are reloaded and the
  // id is stored.
  if (!resources.LoadLanguage(entry.file)) koru::DebugOutput("language file " + entry.file + " could not be read");
  resources.ReloadText();
  StoreLanguageId(entry.id);
  return true;
}

// Returns whether the store accepted the id; the trace runs only on success.
bool CLanguageSwitch::StoreLanguageId(std::uint32_t id) {
  const bool written = store_.WriteDword(koru::kProgramSettingsSection, koru::kLanguageValue, id);
  if (written) koru::DebugOutput("写成功！");
  return written;
}
