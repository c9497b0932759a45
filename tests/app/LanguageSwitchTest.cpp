/*
 * Tests the language switch: how a start index in the list from Language.config is chosen, how
 * applying an index loads texts and stores the choice, how locales map to the list's short names,
 * and which font family a switch needs. The fixture writes a config and the English and Chinese
 * text files into a temporary folder, points the toolkit's resource path there and opens a
 * settings file in it. The Thai file is written only by the cases that need it. TearDown resets
 * the shared text table so a language loaded by one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>

#include "app/LanguageSwitch.h"
#include "platform/qt/SettingsStore.h"
#include "tests/support/TempFolder.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"

namespace {

namespace fs = std::filesystem;

// The temporary ofstream truncates any existing file and closes at the end of the statement, so
// the text is on disk before the next line reads it.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thai is listed here but its file is written per case, so the cases can check a listed
    // language whose file is absent. The third entry has only a non-numeric ID.
    WriteFile(folder / "Language.config", R"({"Language": [
      {"Language_ID": 2052, "Language_name": "cn", "Language_file": "lan_cn.xml", "Language_text": "t_cn"},
      {"Language_ID": 1033, "Language_name": "en", "Language_file": "lan_en.xml", "Language_text": "t_en"},
      {"Language_ID": "bad"},
      {"Language_ID": 1054, "Language_name": "th", "Language_file": "lan_th.xml", "Language_text": "t_th"}]})");
    WriteFile(folder / "lan_en.xml", R"(<Language name="English"><Text id="hello">Hello</Text></Language>)");
    WriteFile(folder / "lan_cn.xml", R"(<Language name="Chinese"><Text id="hello">你好</Text></Language>)");
    CPaintManagerUI::SetResourcePath(folder.string());
    store = std::make_unique<koru::SettingsStore>((folder / "settings.ini").string());
  }
  // Texts live in the CResourceManager singleton, not in the fixture, so they must be cleared
  // explicitly.
  void TearDown() override { CResourceManager::GetInstance().ResetTexts(); }
  // Gives 0 when nothing is stored, which is no listed language ID.
  std::uint32_t StoredId() const { return store->ReadDword(koru::kProgramSettingsSection, koru::kLanguageValue, 0); }

  // temp must be declared before folder: members initialise in declaration order, and folder reads
  // temp.Path().
  koru::test::TempFolder temp;
  const fs::path folder = temp.Path();
  std::unique_ptr<koru::SettingsStore> store;
};

// Traced: with no stored ID, de_DE names no listed language and falls to English, index 1. A
// stored 1054 without lan_th.xml is skipped, so zh_CN picks cn, index 0. An unlisted 520 with
// de_DE also ends at English.
TEST_F(LanguageSwitchTest, TheStoredLanguageElseTheDesktopsElseEnglishAndOnlyWhatShips) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> stored;
    const char* locale;  // LANG
    bool thaiShips;
    int index;
  } const cases[] = {
      {"first start, an English desktop", std::nullopt, "en_GB.UTF-8", false, 1},
      {"first start, a Chinese desktop", std::nullopt, "zh_CN.UTF-8", false, 0},
      {"first start, a desktop language not offered", std::nullopt, "de_DE.UTF-8", false, 1},
      {"first start, the C locale", std::nullopt, "C.UTF-8", false, 1},
      {"a Thai desktop with its file", std::nullopt, "th_TH.UTF-8", true, 3},
      {"a stored language", 2052u, "en_US.UTF-8", false, 0},
      {"a stored language whose file ships", 1054u, "en_US.UTF-8", true, 3},
      {"a stored language whose file is missing", 1054u, "zh_CN.UTF-8", false, 0},
      {"an unknown stored language", 520u, "de_DE", false, 1},
  };
  // A settings file per case keeps a value stored by one case from being read by the next.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing first means the Thai file exists only in cases with thaiShips set. A missing file
    // is not an error here.
    fs::remove(folder / "lan_th.xml");
    if (c.thaiShips)
      WriteFile(folder / "lan_th.xml", R"(<Language name="Thai"><Text id="hello">สวัสดี</Text></Language>)");
    koru::SettingsStore settings((folder / ("case" + std::to_string(++n) + ".ini")).string());
    if (c.stored) settings.WriteDword(koru::kProgramSettingsSection, koru::kLanguageValue, *c.stored);
    const std::string locale = c.locale;
    // The lambda stands in for the environment lookup and answers only LANG. It refers to locale,
    // which outlives the switch within this iteration.
    CLanguageSwitch languages(settings, (folder / "Language.config").string(),
                              [&](const char* name) { return std::string(name) == "LANG" ? locale.c_str() : nullptr; });
    EXPECT_EQ(languages.LoadLanguageIndex(), c.index);
  }

  // An unparsable config still gives index 0. A missing config reads as an empty list.
  WriteFile(folder / "Language.config", "{ not json");
  EXPECT_EQ(CLanguageSwitch(*store, (folder / "Language.config").string()).LoadLanguageIndex(), 0);
  EXPECT_TRUE(ReadLanguageConfig((folder / "missing.config").string()).empty());
}

// Traced: zh_CN gives cn, zh_TW and zh_HK both give tw, ja gives jp, ko gives kr and fr stays fr.
// C, POSIX and an unset variable give an empty name.
TEST(DesktopLanguage, LocalesNameTheListsLanguages) {
  const std::vector<std::pair<const char*, const char*>> cases = {{"zh_CN.UTF-8", "cn"},
                                                                  {"zh_TW.UTF-8", "tw"},
                                                                  {"zh_HK", "tw"},
                                                                  {"ja_JP.UTF-8", "jp"},
                                                                  {"ko_KR", "kr"},
                                                                  {"fr_FR.UTF-8", "fr"},
                                                                  {"C", ""},
                                                                  {"POSIX", ""},
                                                                  {"", ""}};
  for (const auto& [locale, name] : cases) {
    const std::string value = locale;
    // An empty value makes the lookup return nullptr, as for an unset variable.
    EXPECT_EQ(CLanguageSwitch::DesktopLanguage(
                  [&](const char* n) { return std::string(n) == "LANG" && !value.empty() ? value.c_str() : nullptr; }),
              name)
        << locale;
  }
  // LC_ALL wins over LANG.
  EXPECT_EQ(CLanguageSwitch::DesktopLanguage([](const char* n) {
              return std::string(n) == "LC_ALL" ? "ja_JP.UTF-8" : std::string(n) == "LANG" ? "en_US.UTF-8" : nullptr;
            }),
            "jp");
}

// ApplyLanguage returns true only when it switches. Index 1 is English, so 1033 is stored.
TEST_F(LanguageSwitchTest, ApplyLoadsTextsAndStoresTheChoiceOnce) {
  CLanguageSwitch languages(*store, (folder / "Language.config").string());
  EXPECT_TRUE(languages.ApplyLanguage(1, nullptr));
  EXPECT_EQ(CResourceManager::GetInstance().GetText("hello"), "Hello");
  EXPECT_EQ(StoredId(), 1033u);

  // The current language again: nothing happens, not even the stored value.
  store->WriteDword(koru::kProgramSettingsSection, koru::kLanguageValue, 7);
  EXPECT_FALSE(languages.ApplyLanguage(1, nullptr));
  EXPECT_EQ(StoredId(), 7u);

  EXPECT_TRUE(languages.ApplyLanguage(0, nullptr));
  EXPECT_EQ(CResourceManager::GetInstance().GetText("hello"), "你好");
  EXPECT_EQ(languages.CurrentIndex(), 0);

  // Beyond the list (or below it): nothing changes, nothing is stored.
  for (int index : {9, -1}) {
    EXPECT_FALSE(languages.ApplyLanguage(index, nullptr)) << index;
    EXPECT_EQ(languages.CurrentIndex(), 0);
    EXPECT_EQ(CResourceManager::GetInstance().GetText("hello"), "你好");
    EXPECT_EQ(StoredId(), 2052u);
  }
}

// FontFamilyForSwitch returns the family to set, or an empty string when the fonts stay. The first
// choice and leaving a script language give Noto Sans. Thai and tw get their own families. A
// switch between two other languages changes nothing.
TEST(LanguageFonts, ScriptLanguagesHaveTheirFamilyAndOthersKeepTheFonts) {
  struct Case {
    const char* previous;
    const char* next;
    bool first;
    const char* family;
  };
  const Case cases[] = {
      {"", "en", true, "Noto Sans"},  // the first choice sets the fonts
      {"en", "th", false, "Noto Sans Thai"},
      {"th", "de", false, "Noto Sans"},  // leaving a script font
      {"de", "fr", false, ""},           // unchanged
      {"cn", "tw", false, "Noto Sans CJK TC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CLanguageSwitch::FontFamilyForSwitch(c.previous, c.next, c.first), c.family)
        << c.previous << " -> " << c.next;
  }
}

}  // namespace
