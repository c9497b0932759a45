// The language files: one set of identifiers, a text for each in every
// language, and a "Language.config" that names files the skin really has.
#include <json/json.h>

#include <fstream>

#include "tests/skin/SkinTestSupport.h"
#include "toolkit/core/CResourceManager.h"

namespace koru::test {
namespace {

class LanguageTest : public SkinTest {};

// The first entry is the reference whose identifier set every file, itself included, must match;
// the light-name test checks each file in this list.
const char* const kLanguageFiles[] = {"lan_en.xml", "lan_cn.xml"};

// Keeps only the keys, so two files compare by their identifiers alone and different translations
// of the same identifier don't count as a mismatch.
std::set<std::string> IdsOf(const std::map<std::string, std::string>& texts) {
  std::set<std::string> ids;
  for (const auto& [id, text] : texts) ids.insert(id);
  return ids;
}

// Returns a null value when the file can't be opened or parsed instead of failing here; the
// caller's isArray assertion then fails for both cases, as it does for a config without a Language
// array.
Json::Value ReadLanguageConfig() {
  std::ifstream in(SourceDir() + "/DefaultData/Language.config");
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!in || !Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  return root;
}

TEST_F(LanguageTest, EveryLanguageHasTheSameIdentifiersAndNoEmptyText) {
  std::set<std::string> reference = IdsOf(ReadLanguageFile(kLanguageFiles[0]));
  // Without this, an unreadable reference file would give an empty set, and every other file read
  // as empty would match it and pass.
  ASSERT_FALSE(reference.empty());
  for (const char* file : kLanguageFiles) {
    std::map<std::string, std::string> texts = ReadLanguageFile(file);
    EXPECT_EQ(IdsOf(texts), reference) << file;
    for (const auto& [id, text] : texts) EXPECT_FALSE(text.empty()) << file << ": " << id;
  }
}

// Identifiers the program itself hands to controls, rather than the markup.
TEST_F(LanguageTest, ProgramTextsExist) {
  // Only English is checked here; that every other language has the same identifiers is left to
  // the test above.
  std::map<std::string, std::string> texts = ReadLanguageFile("lan_en.xml");
  for (const char* id :
       {"kb_device_name_text", "ms_device_name_text", "hard_mp_device_name_text", "soft_mp_device_name_text",
        "hd_device_name_text", "hub_device_name_text", "unknow_device_name_text", "Phone_type_iphone",
        "Phone_type_samsung", "Phone_type_other", "Phone_type_no_device", "light_control_on_text",
        "light_control_off_text", "tray_tip_text", "message_text_22", "Repeat_Delay_Time", "Repeat_input_text",
        "Key_Set", "close_text", "com_key_nothing", "light_custom_group_0_text", "light_custom_group_3_text",
        // The macro editor's: names of mouse moves and the recorder's hints.
        "mouse_move_to_left_text", "mouse_move_to_right_text", "mouse_move_to_up_text", "mouse_move_to_down_text",
        "macro_scope_window_text", "macro_scope_everywhere_text", "macro_capture_failed_text",
        // The settings window's states and rows.
        "GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText", "ISUpdateINGText", "UpdateIsLastText",
        "update_program_name_text"}) {
    EXPECT_TRUE(texts.count(id)) << id;
  }
}

// The lighting panel lists the effects and areas of "default_light.json" by their text identifiers.
TEST_F(LanguageTest, EveryLightNameOfTheFactoryDataHasAText) {
  std::ifstream in(SourceDir() + "/DefaultData/default_light.json");
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  ASSERT_TRUE(in && Json::parseFromStream(builder, in, &root, &errors)) << errors;
  int checked = 0;
  for (const char* file : kLanguageFiles) {
    const std::map<std::string, std::string> texts = ReadLanguageFile(file);
    for (const char* list : {"DefaultLightName", "AreaLightName"}) {
      for (const Json::Value& set : root[list]) {
        for (const Json::Value& entry : set) {
          ++checked;
          EXPECT_TRUE(texts.count(entry["LightName"].asString())) << file << ": " << entry["LightName"].asString();
        }
      }
    }
  }
  // An entry is counted once per language file, so with the two files this asks for more than 30
  // names; a renamed list reads as null and iterates to nothing, which only this count catches.
  EXPECT_GT(checked, 60);
}

TEST_F(LanguageTest, LanguageConfigNamesTextsAndFilesOfTheSkin) {
  Json::Value config = ReadLanguageConfig();
  ASSERT_TRUE(config["Language"].isArray());
  std::map<std::string, std::string> english = ReadLanguageFile("lan_en.xml");
  std::map<std::string, std::string> chinese = ReadLanguageFile("lan_cn.xml");
  std::set<std::string> shipped;
  for (const Json::Value& language : config["Language"]) {
    std::string textId = language["Language_text"].asString();
    EXPECT_TRUE(english.count(textId)) << textId;
    EXPECT_TRUE(chinese.count(textId)) << textId;
    std::string file = language["Language_file"].asString();
    // A language counts as shipped only when its file loads, keyed by its Language_name, so a
    // listed file that fails to load makes the en or cn expectation below fail.
    if (CResourceManager::GetInstance().LoadLanguage(file)) shipped.insert(language["Language_name"].asString());
  }
  // The two languages the skin ships are listed and load.
  EXPECT_TRUE(shipped.count("en"));
  EXPECT_TRUE(shipped.count("cn"));
}

TEST_F(LanguageTest, LoadedLanguageTranslatesThroughTheResourceManager) {
  CResourceManager& resources = CResourceManager::GetInstance();
  ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
  EXPECT_EQ(resources.GetText("light_control_off_text"), "Lighting control off");
  // Loading the second file must replace the first one's texts: the same identifier now reads as
  // the Chinese text.
  ASSERT_TRUE(resources.LoadLanguage("lan_cn.xml"));
  EXPECT_EQ(resources.GetText("light_control_on_text"), "控制灯光");
  EXPECT_EQ(resources.GetText("light_control_off_text"), "不控制灯光");
}

}  // namespace
}  // namespace koru::test
