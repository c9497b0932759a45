/*
 * Runs the INI-backed settings store against a file in a temporary folder. Values must round-trip,
 * odd strings included, and names match without regard to case. Damaged lines read as absent or as
 * the caller's default, while readable lines survive a rewrite. Bad names are refused without
 * touching the file, and a failed write leaves the old file whole. Members build in order, so
 * folder_ must stay declared before path_ and store_.
 */
#include "platform/qt/SettingsStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/platform_qt/QtTestSupport.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class SettingsFile : public ::testing::Test {
 protected:
  // Overwrites the whole file with raw text, going round the store, to imitate damage.
  void Damage(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  test::TempFolder folder_;
  std::string path_ = folder_ / "KORU7315.ini";
  SettingsStore store_{path_};
};

TEST_F(SettingsFile, ValuesSurviveTheRoundTripAndOtherValuesAreKept) {
  EXPECT_EQ(store_.ReadDword(kProgramSettingsSection, kLanguageValue), std::nullopt);
  // 4294967295, the largest 32-bit value, is written first and then replaced by 15, so the later
  // read shows the second write won.
  ASSERT_TRUE(store_.WriteDword(kProgramSettingsSection, kLanguageValue, 4294967295u));
  ASSERT_TRUE(store_.WriteString(kUninstallSection, kDisplayVersionValue, "2.3.0"));
  // A leading space, a newline, a backslash and an equals sign must all come back unchanged.
  ASSERT_TRUE(store_.WriteString("Other", "Text", " two\nlines \\ and = signs"));
  ASSERT_TRUE(store_.WriteDword(kProgramSettingsSection, kLanguageValue, 15));

  const SettingsStore reader(path_);
  EXPECT_EQ(reader.ReadDword(kProgramSettingsSection, kLanguageValue), 15u);
  // Names are matched like registry names, without regard to case.
  EXPECT_EQ(reader.ReadDword("software/koru7315", "language"), 15u);
  EXPECT_EQ(InstalledDisplayVersion(reader), "2.3.0");
  EXPECT_EQ(reader.ReadString("Other", "Text"), " two\nlines \\ and = signs");
  // Written whole: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, AnyValueReadsBackAsWritten) {
  // The reader trims lines: spaces at either end, and escapes it does not make, must still come back.
  const std::string values[] = {" ",
                                "  lead",
                                "trail\t ",
                                "tab\tinside",
                                std::string("nul\0byte", 8),
                                "\\x41 stays text",
                                "\\",
                                "bell\a form\f vt\v",
                                "[not a section]",
                                "; not a comment"};
  for (const std::string& value : values) {
    ASSERT_TRUE(store_.WriteString("Odd", "Value", value));
    // A fresh store for each read makes the value come from the file rather than from the writing
    // object.
    EXPECT_EQ(SettingsStore(path_).ReadString("Odd", "Value"), value) << value;
  }
}

struct DamagedCase {
  const char* what;
  const char* file;
  std::optional<std::uint32_t> language;
};

TEST_F(SettingsFile, DamagedFilesReadAsDefaultsWhereTheyAreDamaged) {
  // Every bad value reads as absent, and with a default of 520 the read gives 520 instead. The
  // noisy case shows that spaces around '=' and a CR before the newline still leave 7 readable.
  const DamagedCase cases[] = {
      {"not a number", "[Software/KORU7315]\nLANGUAGE=abc\n", std::nullopt},
      {"negative", "[Software/KORU7315]\nLANGUAGE=-1\n", std::nullopt},
      {"beyond 32 bits", "[Software/KORU7315]\nLANGUAGE=4294967296\n", std::nullopt},
      {"trailing text", "[Software/KORU7315]\nLANGUAGE=12x\n", std::nullopt},
      {"empty", "[Software/KORU7315]\nLANGUAGE=\n", std::nullopt},
      {"outside any section", "LANGUAGE=3\n", std::nullopt},
      {"binary noise around a good line", "\x01\xff\xfe[[\n=\n[Software/KORU7315]\n\x7f\x80garbage\nLANGUAGE = 7 \r\n",
       7u},
      {"the last of two wins", "[Software/KORU7315]\nLANGUAGE=1\nLANGUAGE=2\n", 2u},
  };
  for (const DamagedCase& damaged : cases) {
    Damage(damaged.file);
    EXPECT_EQ(store_.ReadDword(kProgramSettingsSection, kLanguageValue), damaged.language) << damaged.what;
    EXPECT_EQ(store_.ReadDword(kProgramSettingsSection, kLanguageValue, 520), damaged.language.value_or(520))
        << damaged.what;
  }
}

TEST_F(SettingsFile, AWriteOverADamagedFileKeepsEveryReadableValue) {
  // The write must keep DisplayVersion even though a noise line and an unparsable LANGUAGE
  // surround it.
  Damage("[Uninstall/KORU7315]\nDisplayVersion=1.2.3\n\x01\x02 noise\n[Software/KORU7315]\nLANGUAGE=oops\n");
  ASSERT_TRUE(store_.WriteDword(kProgramSettingsSection, kLanguageValue, 2));
  EXPECT_EQ(store_.ReadString(kUninstallSection, kDisplayVersionValue), "1.2.3");
  EXPECT_EQ(store_.ReadDword(kProgramSettingsSection, kLanguageValue), 2u);
}

TEST_F(SettingsFile, RefusedWritesLeaveTheFileAsItWas) {
  ASSERT_TRUE(store_.WriteDword(kProgramSettingsSection, kLanguageValue, 5));
  const std::string before = ReadFile(path_);
  // Names that are empty, or that hold '=', brackets, a newline or a leading space, are refused,
  // and so is a section name holding ']'.
  for (std::string_view badName : {"", "a=b", "[x]", "two\nlines", " padded"})
    EXPECT_FALSE(store_.WriteString(kProgramSettingsSection, badName, "v")) << badName;
  EXPECT_FALSE(store_.WriteString("bad]section", "name", "v"));

  // A folder we may not write into: the old file stays whole.
  ::chmod(folder_.Path().c_str(), 0500);
  const bool written = store_.WriteDword(kProgramSettingsSection, kLanguageValue, 6);
  ::chmod(folder_.Path().c_str(), 0700);
  // Root is not held back by directory permissions, so only a non-root run must see the write
  // fail.
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
  }
  // Whoever runs the test, a failed write must leave the file byte for byte as it was.
  if (!written) {
    EXPECT_EQ(ReadFile(path_), before);
  }
}

TEST(SettingsStore, TheDefaultFileLiesInTheConfigFolderAndTheVersionHasADefault) {
  test::TempFolder home;
  test::ScopedEnv config("XDG_CONFIG_HOME", home.Path().string());
  EXPECT_EQ(SettingsStore::DefaultFilePath(), home / "KORU7315/KORU7315.ini");
  EXPECT_FALSE(InstalledDisplayVersion(SettingsStore()).empty());
}

}  // namespace
}  // namespace koru
