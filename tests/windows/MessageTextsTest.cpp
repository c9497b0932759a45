// Every message identifier the program shows has a text in every language the
// skin ships; a missing one would be shown to the user as its identifier.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <string>

#include "tests/windows/DialogTestSupport.h"
#include "windows/NumberText.h"

namespace koru::test {
namespace {

std::map<std::string, std::string> ReadTexts(const std::string& file) {
  std::map<std::string, std::string> texts;
  pugi::xml_document doc;
  if (!doc.load_file((SourceDir() + "/skin/" + file).c_str())) return texts;
  for (pugi::xml_node node : doc.document_element().children("Text")) {
    pugi::xml_attribute value = node.attribute("value");
    texts[node.attribute("id").as_string()] = value ? value.as_string() : node.text().as_string();
  }
  return texts;
}

struct MessageRow {
  const char* id;
  bool carriesNumber;
};

// The program's messages; the one with a number is filled in by FormatTextWithNumber.
constexpr MessageRow kMessages[] = {
    {"message_text_2", false},  {"message_text_4", false},  {"message_text_5", false},
    {"message_text_6", false},  {"message_text_7", false},  {"message_text_16", true},
    {"message_text_22", false}, {"message_text_25", false}, {"message_text_26", false},
    {"message_text_27", false}, {"message_text_28", false}, {"message_text_29", false},
    // The box's own texts.
    {"message_title_text", false}, {"message_default_text", false}, {"msg_confirm_text", false},
    {"msg_cancel_text", false},    {"msg_close_tip_text", false},
};

TEST(MessageTextsTest, EveryMessageExistsInEveryLanguageWithItsPlaceholder) {
  for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
    const std::map<std::string, std::string> texts = ReadTexts(file);
    ASSERT_FALSE(texts.empty()) << file;
    for (const MessageRow& row : kMessages) {
      SCOPED_TRACE(std::string(file) + ": " + row.id);
      auto it = texts.find(row.id);
      ASSERT_NE(it, texts.end());
      EXPECT_FALSE(it->second.empty());
      const std::string& text = it->second;
      EXPECT_EQ(text.find(kNumberPlaceholder) != std::string::npos, row.carriesNumber) << text;
      EXPECT_EQ(text.find('%'), std::string::npos) << "no format directives in a translation: " << text;
    }
  }
}

}  // namespace
}  // namespace koru::test
