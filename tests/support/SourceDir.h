#pragma once
// Where the tests find the source tree's data (skin, DefaultData, texts).
#include <string>

namespace koru::test {

// KORU_SOURCE_DIR as ctest sets it; run by hand, the tree the tests were built from.
std::string SourceDir();
// The skin folder of the source tree.
std::string SkinDir();

}  // namespace koru::test
