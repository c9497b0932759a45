// umockdev redirects /sys, /dev and libudev only in a process that has its
// preload library loaded from the start. This main starts the test executable
// once more with the library preloaded, behind the sanitizer runtime when there
// is one (that runtime refuses to start unless it comes first). When the
// library cannot be loaded (the loader says so and goes on), the tests skip.
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/platform_umockdev/UmockdevTestbed.h"

namespace {

constexpr char kRestartedMark[] = "KORU_UMOCKDEV_RESTARTED";

// The path of the dynamic sanitizer runtime this process runs with, or "".
std::string SanitizerRuntime() {
  std::string found;
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "/libasan.so") || std::strstr(name, "/libtsan.so"))) {
          *static_cast<std::string*>(data) = name;
          return 1;
        }
        return 0;
      },
      &found);
  return found;
}

void RestartUnderPreload(char** argv) {
  if (koru::test::UmockdevTestbed::Available() || std::getenv(kRestartedMark)) return;
  std::string preload;
  const std::string runtime = SanitizerRuntime();
  if (!runtime.empty()) preload = runtime + ":";
  preload += koru::test::kPreloadLibrary;
  if (const char* previous = std::getenv("LD_PRELOAD"); previous && *previous) preload += std::string(":") + previous;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  setenv(kRestartedMark, "1", 1);
  execv("/proc/self/exe", argv);
  // Not restarted: the tests run here and skip.
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// umockdev's test bed and glib hand data to the test bed's worker thread under
// locks ThreadSanitizer cannot see (neither library is instrumented). libudev
// fills a global buffer of its own with getrandom from whichever thread first
// needs it, also when each thread has its own udev context as libudev asks
// (the test bed's, and the evdev capture worker's udev monitor).
extern "C" const char* __tsan_default_suppressions() {
  return "race:libumockdev.so.0\n"
         "race:libglib-2.0.so.0\n"
         "race:libudev.so.1\n";
}
#endif

int main(int argc, char** argv) {
  RestartUnderPreload(argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
