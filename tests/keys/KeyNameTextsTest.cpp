// Every text id the key tables and the key texts name has a text in every
// language the skin ships, so that no key shows its bare id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "keys/ActionTables.h"
#include "keys/KeyTables.h"
#include "keys/KeyText.h"
#include "tests/support/SourceDir.h"

namespace koru::keys {
namespace {

using koru::test::SourceDir;

std::string Unescape(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), plain);
  }
  return text;
}

// The language files hold one <Text id="…">text</Text> per line.
std::map<std::string, std::string> ReadTexts(const std::string& file) {
  std::ifstream in(SourceDir() + "/skin/" + file);
  std::map<std::string, std::string> texts;
  const std::string open = "<Text id=\"";
  for (std::string line; std::getline(in, line);) {
    const size_t idAt = line.find(open);
    if (idAt == std::string::npos) continue;
    const size_t idEnd = line.find("\">", idAt + open.size());
    const size_t textEnd = line.find("</Text>", idEnd);
    if (idEnd == std::string::npos || textEnd == std::string::npos) continue;
    const std::string id = line.substr(idAt + open.size(), idEnd - idAt - open.size());
    // A bare "<" in an id ("keyboard_key_<") would leave the whole file unreadable.
    EXPECT_EQ(id.find('<'), std::string::npos) << file << ": " << id;
    texts[Unescape(id)] = Unescape(line.substr(idEnd + 2, textEnd - idEnd - 2));
  }
  return texts;
}

std::vector<std::string> NamedIds() {
  std::vector<std::string> ids;
  for (const KeyTableRow& row : KeyTable()) ids.emplace_back(row.name);
  ids.emplace_back(kColourKeyName);
  for (auto table :
       {MouseButtonTable(), DpiActionTable(), MediaActionTable(), SystemActionTable(), ShortcutActionTable()}) {
    for (const ActionRow& row : table) ids.emplace_back(row.name);
  }
  for (const char* gun : kGunSlotNames) ids.emplace_back(gun);
  // Texts of assignments that have no row, and the word between a key's name and its assignment.
  for (const char* id : {"com_key_nothing", "close_text", "mouse_key_left_Swing", "mouse_key_right_Swing",
                         "mouse_key_up_Swing", "mouse_key_down_Swing", "mouse_key_fire_key", "mouse_key_DPI_shift",
                         "show_window", "mouse_key_smart_key", "Key_Set"})
    ids.emplace_back(id);
  return ids;
}

TEST(KeyNameTexts, EveryLanguageNamesEveryKey) {
  for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
    const std::map<std::string, std::string> texts = ReadTexts(file);
    ASSERT_FALSE(texts.empty()) << file;
    for (const std::string& id : NamedIds()) {
      auto it = texts.find(id);
      ASSERT_NE(it, texts.end()) << file << ": " << id;
      EXPECT_FALSE(it->second.empty()) << file << ": " << id;
    }
  }
}

// Ids that only an escape can write ("<") and ids that hold spaces and signs are read back as the tables spell them.
TEST(KeyNameTexts, EnglishNamesAreThoseOnTheKeys) {
  const std::map<std::string, std::string> english = ReadTexts("lan_en.xml");
  const std::pair<const char*, const char*> cases[] = {
      {"keyboard_key_<", ","},
      {"keyboard_key_xiegang", "\\"},
      {"keyboard_key_Caplk", "Caps Lock"},
      {"keyboard_key_Num +", "Num +"},
      {"keyboard_key_Esc", "Esc"},
      {"keyboard_key_Browaer Home", "Browser Home"},
      {"keyboard_key_LCtrl", "Left Ctrl"},
      {"wed_stop", "Browser Stop"},
      {"custem_copy", "Copy"},
  };
  for (const auto& [id, text] : cases) {
    auto it = english.find(id);
    ASSERT_NE(it, english.end()) << id;
    EXPECT_EQ(it->second, text) << id;
  }
}

}  // namespace
}  // namespace koru::keys
