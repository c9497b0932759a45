// Deleting a macro moves every later macro one place up: the keys that refer
// to macros follow, in both layers.
#include "profiles/MacroReferences.h"

#include <gtest/gtest.h>

#include <vector>

namespace koru {
namespace {

constexpr KeyAssignment kDefault{0, 0x20, 0x00, 0x04};

KeyListItem Item(KeyAssignment normal, KeyAssignment fn = kDefault) { return {fn, normal, kDefault}; }

TEST(MacroReferencesTest, DeletingMacroTwoOfFour) {
  std::vector<KeyListItem> keys = {
      Item({0, 0x70, 2, 1}),           // the macro deleted: the key's default
      Item({0, 0x71, 3, 9}),           // the one after: one down, its repeat count kept
      Item({0, 0x70, 1, 0}),           // before: kept
      Item({0, 0x30, 3, 0}),           // no macro, whatever its bytes
      Item(kDefault, {0, 0x71, 2, 4})  // the Fn layer too
  };
  EXPECT_TRUE(KeysUseMacro(keys, 2));
  EXPECT_FALSE(KeysUseMacro(keys, 0));
  ASSERT_TRUE(CorrectForDeletedMacro(keys, 2));
  EXPECT_EQ(keys[0].assignment, kDefault);
  EXPECT_EQ(keys[1].assignment.Packed(), 0x710209u);
  EXPECT_EQ(keys[2].assignment.Packed(), 0x700100u);
  EXPECT_EQ(keys[3].assignment.Packed(), 0x300300u);
  EXPECT_EQ(keys[4].fnAssignment, kDefault);
  EXPECT_TRUE(KeysUseMacro(keys, 2)) << "what was macro 3 is macro 2 now";
  EXPECT_FALSE(KeysUseMacro(keys, 3));
}

TEST(MacroReferencesTest, AListWithoutLaterReferencesIsUnchanged) {
  std::vector<KeyListItem> keys = {Item({0, 0x70, 0, 0}), Item({0, 0x20, 0, 5})};
  const std::vector<KeyListItem> before = keys;
  EXPECT_FALSE(CorrectForDeletedMacro(keys, 3));
  EXPECT_EQ(keys, before);
}

}  // namespace
}  // namespace koru
