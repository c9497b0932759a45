// A translation that carries a number is data: the number goes where "{0}"
// stands and nothing else in the text is read as a format.
#include <gtest/gtest.h>

#include "windows/NumberText.h"

namespace koru {
namespace {

TEST(NumberTextTest, PutsTheNumberInPlaceAndReadsNothingElse) {
  struct Row {
    const char* text;
    long long number;
    const char* expected;
  };
  for (const Row& row : {
           Row{"Remove at least {0} steps.", 3, "Remove at least 3 steps."},
           Row{"{0}", -101, "-101"},
           Row{"{0} of {0}", 12, "12 of 12"},
           // Format directives of any kind are text: a translation cannot read memory.
           Row{"%s%n%d {0} %x", 5, "%s%n%d 5 %x"},
           Row{"{0 } {1} {{0}}", 7, "{0 } {1} {7}"},
           // A translation that forgot the placeholder still shows the number.
           Row{"Too long.", 9, "Too long. 9"},
           Row{"", 9, "9"},
           Row{"请至少删除 {0} 个宏步骤", 2, "请至少删除 2 个宏步骤"},
       }) {
    EXPECT_EQ(FormatTextWithNumber(row.text, row.number), row.expected) << row.text;
  }
}

}  // namespace
}  // namespace koru
