/*
 * Gives the test data root: a non-empty KORU_SOURCE_DIR, otherwise the built-in
 * KORU_TEST_SOURCE_DIR.
 */
#include "tests/support/SourceDir.h"

#include <cstdlib>

namespace koru::test {

std::string SourceDir() {
  const char* env = std::getenv("KORU_SOURCE_DIR");
  return env != nullptr && *env != 0 ? env : KORU_TEST_SOURCE_DIR;
}

std::string SkinDir() { return SourceDir() + "/skin"; }

}  // namespace koru::test
