#pragma once
// The interface language: which one is stored, switching texts and fonts, and
// remembering the choice. "Language.config" (in the factory data) lists the
// languages; everywhere else a language is its position in that list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPaintManagerUI;
namespace koru {
class SettingsStore;
}

struct LanguageEntry {
  std::uint32_t id = 0;  // "Language_ID", the stored value
  std::string name;      // "Language_name"
  std::string file;      // "Language_file", relative to the skin folder
  std::string textId;    // "Language_text"
};

// The "Language" array in order; an element with fields of the wrong type
// keeps its position with empty values. Empty when the file is unusable.
std::vector<LanguageEntry> ReadLanguageConfig(const std::string& path);

class CLanguageSwitch {
 public:
  // The language new users see when the desktop's is not offered.
  static constexpr const char* kFirstStartLanguage = "en";
  // Stands in for getenv (the desktop's locale: LC_ALL, LC_MESSAGES, LANG).
  using Environment = std::function<const char*(const char*)>;

  CLanguageSwitch(koru::SettingsStore& store, std::string configPath, Environment environment = {});

  // The stored language as a position in the list: the entry of the stored ID
  // when its text file ships. Otherwise (nothing stored, an unknown ID, a
  // language whose file is missing) the desktop's language when its file
  // ships, else English; 0 when the list is unusable.
  int LoadLanguageIndex() const;
  // Whether a language's text file is in the skin: only those are offered.
  static bool Ships(const LanguageEntry& entry);
  // The list's name of the desktop's language ("cn" for zh_CN, "tw" for
  // zh_TW and zh_HK, "jp", "kr", else the two letters); empty for C or POSIX.
  static std::string DesktopLanguage(const Environment& environment);
  // Switches texts and fonts (fonts on `manager`, when given) and stores the
  // choice. False, and nothing changed, when `index` is already current or
  // not in the list.
  bool ApplyLanguage(int index, CPaintManagerUI* manager);
  int CurrentIndex() const { return current_; }
  bool StoreLanguageId(std::uint32_t id);

  // The font family every slot takes when switching from `previous` to
  // `next` (language names; empty before the first choice); empty when the
  // fonts stay as they are.
  static std::string FontFamilyForSwitch(const std::string& previous, const std::string& next, bool first);
  // The slots of the skin with `family`, all shared.
  static void SetFontFamily(CPaintManagerUI& manager, const std::string& family);

 private:
  koru::SettingsStore& store_;
  std::string configPath_;
  Environment environment_;
  int current_ = -1;
  std::string currentName_;
};
