// Every message identifier the program shows has a text in every language the
// skin ships; a missing one would be shown to the user as its identifier.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/DialogTestSupport.h"
#include "toolkit/core/CResourceManager.h"
#include "windows/NumberText.h"

namespace koru::test {
namespace {

struct MessageRow {
  const char* id;
  bool carriesNumber;
};

// The program's messages; the one with a number is filled in by FormatTextWithNumber.
constexpr MessageRow kMessages[] = {
    {"message_text_2", false},
    {"message_text_4", false},
    {"message_text_5", false},
    {"message_text_6", false},
    {"message_text_7", false},
    {"message_text_16", true},
    {"message_text_22", false},
    {"message_text_25", false},
    {"message_text_26", false},
    {"message_text_27", false},
    {"message_text_28", false},
    {"message_text_29", false},
    // The macro editor's own: an import that is no macro, and the 50-macro limit.
    {"message_text_macro_import_bad", false},
    {"message_text_macro_limit", false},
    // A key save whose macros could not be sent.
    {"message_text_macro_not_sent", false},
    // The box's own texts.
    {"message_title_text", false},
    {"message_default_text", false},
    {"msg_confirm_text", false},
    {"msg_cancel_text", false},
    {"msg_close_tip_text", false},
};

// Read through the resource manager, as the message box reads them.
TEST(MessageTextsTest, EveryMessageExistsInEveryLanguageWithItsPlaceholder) {
  CResourceManager& resources = CResourceManager::GetInstance();
  for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
    resources.ResetTexts();
    ASSERT_TRUE(resources.LoadLanguage(SourceDir() + "/skin/" + file)) << file;
    for (const MessageRow& row : kMessages) {
      SCOPED_TRACE(std::string(file) + ": " + row.id);
      ASSERT_TRUE(resources.HasText(row.id));
      const std::string text = resources.GetText(row.id);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find(kNumberPlaceholder) != std::string::npos, row.carriesNumber) << text;
      EXPECT_EQ(text.find('%'), std::string::npos) << "no format directives in a translation: " << text;
    }
  }
  resources.ResetTexts();
}

}  // namespace
}  // namespace koru::test
