/*
 * Keeps the process-wide list of HID backends and routes interface operations through it.
 * Enumeration asks every backend in order. Existence checks and opens go to the first backend
 * whose Owns accepts the path. Each call works on a copy of the list taken under a mutex, so
 * SetBackends can replace the list meanwhile. MakeInterfacePath builds the path form that backends
 * use to name interfaces.
 */
#include "platform/hid/HidBackend.h"

#include <cstdio>
#include <mutex>

#include "platform/hid/LinuxHidrawBackend.h"
#include "platform/hid/VirtualHidBus.h"

namespace koru::hid {
namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::shared_ptr<Backend>>& Registry() {
  // Default list, built on first use: the hidraw backend first, then the shared virtual bus.
  static std::vector<std::shared_ptr<Backend>> backends{std::make_shared<LinuxHidrawBackend>(),
                                                        VirtualHidBus::Shared()};
  return backends;
}

}  // namespace

void SetBackends(std::vector<std::shared_ptr<Backend>> backends) {
  std::lock_guard lock(RegistryMutex());
  Registry() = std::move(backends);
}

std::vector<std::shared_ptr<Backend>> Backends() {
  std::lock_guard lock(RegistryMutex());
  // Returns copies of the shared_ptrs, so the backends stay alive while the caller iterates even
  // if SetBackends replaces the list.
  return Registry();
}

bool EnumerateAll(std::vector<InterfaceInfo>& out) {
  out.clear();
  for (const auto& backend : Backends()) {
    // All or nothing: one failing backend discards what earlier backends appended, so callers
    // never see a partial list.
    if (!backend->Enumerate(out)) {
      out.clear();
      return false;
    }
  }
  return true;
}

bool PathExists(const std::string& path) {
  for (const auto& backend : Backends()) {
    // The first owner decides; later backends are not asked even when the owner reports the path
    // as gone.
    if (backend->Owns(path)) return backend->Exists(path);
  }
  return false;
}

std::unique_ptr<Connection> OpenPath(const std::string& path, OpenMode mode, OpenError* error) {
  for (const auto& backend : Backends()) {
    if (backend->Owns(path)) return backend->Open(path, mode, error);
  }
  // No backend claims the path, so it is reported as not found.
  if (error) *error = OpenError::NotFound;
  return nullptr;
}

std::string MakeInterfacePath(uint16_t vendorId, uint16_t productId, int interfaceNumber, bool multipleInterfaces,
                              int collectionNumber, const std::string& instance) {
  char head[64];
  // Vendor and product become four lowercase hex digits; vendorId 0x1234 and productId 0xabcd give
  // "vid_1234&pid_abcd".
  std::snprintf(head, sizeof head, "\\\\?\\hid#vid_%04x&pid_%04x", vendorId, productId);
  std::string path = head;
  // The &mi_ part is added only for composite devices with a known interface number, masked to two
  // hex digits.
  if (multipleInterfaces && interfaceNumber >= 0) {
    std::snprintf(head, sizeof head, "&mi_%02x", interfaceNumber & 0xFF);
    path += head;
  }
  // Collection 0 means the interface has a single top-level collection, so no &col part is added.
  if (collectionNumber > 0) {
    std::snprintf(head, sizeof head, "&col%02x", collectionNumber & 0xFF);
    path += head;
  }
  path += '#';
  path += instance;
  path += "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  return path;
}

}  // namespace koru::hid
