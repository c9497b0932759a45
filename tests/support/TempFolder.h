#pragma once
// A folder of the test's own below the system's temporary folder.
#include <filesystem>
#include <string>

namespace koru::test {

// Made on construction, unique to the test and the process (tests of one
// executable run in parallel under ctest), and removed with everything in it
// on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace koru::test
