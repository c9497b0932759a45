#pragma once
// A scratch data folder for a benchmark's files, on the disk KORU_BENCH_DIR
// names (the user's data disk for realistic figures; /tmp by default),
// removed afterwards. The path ends with '/'; empty when none could be made.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace koru::bench {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name = "koru-bench") {
    const char* base = std::getenv("KORU_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace koru::bench
