/*
 * Tests how raw driver answers are read. ParseDecimal and ParseInteger accept a number only when
 * the whole text is that number, with surrounding whitespace allowed; they stop at an embedded NUL
 * and read no more than kMaxAnswerLength characters. ParseFeatures needs at least seven
 * comma-separated non-negative integers and returns items 0, 4 and 6.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/IAudioBackend.h"
#include "audio/PropertyText.h"

using namespace koru::audio;

namespace {

TEST(PropertyTextTest, NumbersAreReadWholeOrNotAtAll) {
  struct Case {
    std::string answer;
    std::optional<double> decimal;
    std::optional<int32_t> integer;
  };
  // ParseInteger takes a decimal only when it is whole and fits in int32: "7.0" gives 7, while
  // "-3.50", "1e-2" and "99999999999" give nothing.
  const Case cases[] = {
      {"7", 7, 7},
      {" -3.50\n", -3.5, std::nullopt},
      {"7.0", 7, 7},
      {"+12", 12, 12},
      {"1e-2", 0.01, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"0.5xyz", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"99999999999", 99999999999.0, std::nullopt},
      // The driver's buffer ends at its NUL; what follows is old contents.
      {std::string("3\0"
                   "77",
                   4),
       3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimal(c.answer), c.decimal) << c.answer;
    EXPECT_EQ(ParseInteger(c.answer), c.integer) << c.answer;
  }
}

TEST(PropertyTextTest, AnAnswerIsReadNoFurtherThanTheBuffer) {
  // A number that only ends past the buffer's end is cut, not read on.
  std::string longAnswer(kMaxAnswerLength - 1, ' ');
  longAnswer += "12";
  // The spaces fill all but one character of the buffer, so only the "1" of "12" lies inside it
  // and the answer is 1.
  EXPECT_EQ(ParseInteger(longAnswer), 1);
  EXPECT_EQ(ParseInteger(std::string(5000, '9')), std::nullopt);
}

TEST(PropertyTextTest, FeatureAnswersNeedSevenItems) {
  using Items = std::array<uint32_t, 3>;
  struct Case {
    std::string answer;
    std::optional<Items> items;
  };
  // Extra items are allowed and ignored; for example, nine items still give items 0, 4 and 6. An
  // empty field, a non-number or a negative item rejects the whole answer.
  const Case cases[] = {
      {"131072,1,2,3,4,5,6", Items{131072, 4, 6}},
      {"1,2,3,4,5,6,7,8,9", Items{1, 5, 7}},
      {" 3 , 0,0,0, 9,0 ,11", Items{3, 9, 11}},
      {"1,2,3,4,5,6", std::nullopt},  // six items: no features at all
      {"1,2,3,x,5,6,7", std::nullopt},
      {"1,,3,4,5,6,7", std::nullopt},
      {"-1,0,0,0,0,0,0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFeatures(c.answer), c.items) << c.answer;
}

}  // namespace
