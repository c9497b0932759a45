#pragma once
// Makes every file write beyond a few bytes fail while it lives, for root as
// for anyone (read-only folders do not stop root). Writes fail with EFBIG
// instead of raising SIGXFSZ. Nothing may be printed while it lives: output
// redirected to a file would fail the same way.
#include <sys/resource.h>

#include <csignal>

namespace koru::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes = 8) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace koru::test
