#pragma once
// The HID backends a test uses, for its scope. Only for tests that link the
// platform layer, which is why this is a header alone.
#include <memory>
#include <vector>

#include "platform/hid/HidBackend.h"

namespace koru::test {

// Sets the backends in use and gives the previous ones back at the end of the scope,
// so that guards nest and a test never leaves its simulated bus behind for the next.
class ScopedHidBackends {
 public:
  explicit ScopedHidBackends(std::vector<std::shared_ptr<hid::Backend>> backends) : previous_(hid::Backends()) {
    hid::SetBackends(std::move(backends));
  }
  ~ScopedHidBackends() { hid::SetBackends(std::move(previous_)); }
  ScopedHidBackends(const ScopedHidBackends&) = delete;
  ScopedHidBackends& operator=(const ScopedHidBackends&) = delete;

  // Another set within the same scope; the end of the scope still restores the first previous one.
  void Set(std::vector<std::shared_ptr<hid::Backend>> backends) { hid::SetBackends(std::move(backends)); }

 private:
  std::vector<std::shared_ptr<hid::Backend>> previous_;
};

}  // namespace koru::test
