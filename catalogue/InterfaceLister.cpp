/*
 * Keeps one Source per HID backend, holding its last listing and, for the hidraw backend, a udev
 * watch. Each List call first aligns the sources with hid::Backends(), then enumerates only the
 * sources that have no watch, no valid listing, a reported change or a listing older than the
 * safety interval, and joins every source's cached paths.
 */
#include "catalogue/InterfaceLister.h"

#include "catalogue/UdevChangeWatch.h"
#include "platform/hid/LinuxHidrawBackend.h"

namespace koru {

struct InterfaceLister::Source {
  std::shared_ptr<hid::Backend> backend;
  std::unique_ptr<UdevChangeWatch> watch;  // null: list every time
  std::vector<std::string> paths;          // the last listing
  bool listed = false;
  Clock::time_point listedAt;

  bool NeedsListing(Clock::time_point now, std::chrono::milliseconds safetyInterval) {
    if (!watch || !listed) return true;
    // The watch is drained even when the safety interval decides.
    const bool changed = watch->Changed();
    return changed || now - listedAt >= safetyInterval;
  }
};

InterfaceLister::InterfaceLister(std::chrono::milliseconds safetyInterval) : safetyInterval_(safetyInterval) {}
InterfaceLister::~InterfaceLister() = default;

void InterfaceLister::Follow(const std::vector<std::shared_ptr<hid::Backend>>& backends) {
  // Backends are compared by pointer and in order; an unchanged list keeps every source, its
  // cached listing and its watch as they are.
  bool same = backends.size() == sources_.size();
  for (size_t i = 0; same && i < backends.size(); ++i) same = backends[i] == sources_[i].backend;
  if (same) return;
  std::vector<Source> sources;
  for (const auto& backend : backends) {
    Source source;
    // Reuse the watch of a backend that stays.
    for (auto& old : sources_)
      if (old.backend == backend) source = std::move(old);
    source.backend = backend;
    if (!source.watch && std::dynamic_pointer_cast<hid::LinuxHidrawBackend>(backend))
      source.watch = UdevChangeWatch::Create();
    sources.push_back(std::move(source));
  }
  sources_ = std::move(sources);
}

bool InterfaceLister::List(std::vector<std::string>& paths) {
  paths.clear();
  Follow(hid::Backends());
  const Clock::time_point now = Clock::now();
  std::vector<hid::InterfaceInfo> interfaces;
  for (Source& source : sources_) {
    if (source.NeedsListing(now, safetyInterval_)) {
      interfaces.clear();
      if (!source.backend->Enumerate(interfaces)) {
        // Clearing listed makes the next call enumerate this source even without a udev change;
        // the sources after it are not asked this time.
        source.listed = false;
        paths.clear();
        return false;
      }
      source.paths.clear();
      for (auto& info : interfaces) source.paths.push_back(std::move(info.path));
      source.listed = true;
      source.listedAt = now;
    }
    paths.insert(paths.end(), source.paths.begin(), source.paths.end());
  }
  return true;
}

}  // namespace koru
