#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace koru::test {
namespace {

// The running test's name as a file name part, so a folder left by a crash says whose it is.
std::string TestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "koru-test";
  std::string name = std::string("koru-") + test->test_suite_name() + "." + test->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return name.substr(0, 120);
}

}  // namespace

TempFolder::TempFolder() {
  // mkdtemp makes the name unique among processes too.
  std::string pattern = (std::filesystem::temp_directory_path() / (TestName() + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a folder from " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace koru::test
