#pragma once
// A test that runs with its own umockdev test bed, skipped where umockdev's
// preload library could not be brought into the process.
#include <gtest/gtest.h>

#include <optional>

#include "tests/platform_umockdev/UmockdevTestbed.h"

namespace koru::test {

class UmockdevFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (!UmockdevTestbed::Available()) {
      GTEST_SKIP()
          << "umockdev's preload library is not loaded in this process (it comes with Debian's umockdev package)";
    }
    testbed_.emplace();
  }

  // Adds a record; fails the test when umockdev refuses it.
  void Add(const char* record) {
    std::string error;
    ASSERT_TRUE(testbed_->AddRecord(record, &error)) << error;
  }

  std::optional<UmockdevTestbed> testbed_;
};

}  // namespace koru::test
