#pragma once
// Environment variables changed for a scope and restored when it ends.
// setenv is not thread-safe: use these before the test starts threads.
#include <filesystem>
#include <optional>
#include <string>

namespace koru::test {

// Sets (or, for nullopt, unsets) one variable; restores the old value or absence.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// XDG_DATA_HOME and XDG_CONFIG_HOME for the scope, so that what the code under
// test saves lands in the test's folders and never in the user's.
class ScopedXdgHomes {
 public:
  ScopedXdgHomes(const std::filesystem::path& dataHome, const std::filesystem::path& configHome);
  // "data" and "config" below `home`.
  explicit ScopedXdgHomes(const std::filesystem::path& home) : ScopedXdgHomes(home / "data", home / "config") {}

  const std::filesystem::path& DataHome() const { return dataHome_; }
  const std::filesystem::path& ConfigHome() const { return configHome_; }

 private:
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
  ScopedEnv data_;
  ScopedEnv config_;
};

}  // namespace koru::test
