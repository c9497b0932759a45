/*
 * Gives each fuzz target one unique directory, named by mkdtemp, and builds file paths in it by
 * plain string concatenation. Reset wipes the directory and recreates it, so each input starts
 * from an empty folder. The WriteBytes helpers replace a file's whole content with the given
 * bytes.
 */
#pragma once
// A private folder for fuzz targets that read files: made once per process in
// memory (/dev/shm) where possible, emptied between inputs, removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace koru::fuzz {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name) {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/" + std::string(name) + "-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of pattern.
    // If it fails the process aborts, because no target can run without the folder.
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Reset is const because it changes only the disk, never folder_. Errors from removing or
  // recreating the folder are ignored rather than thrown.
  void Reset() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_, ignored);
  }
  std::string Path(std::string_view name) const { return folder_ + std::string(name); }

 private:
  std::string folder_;
};

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteBytes(const std::string& path, std::string_view text) {
  WriteBytes(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace koru::fuzz
