/*
 * Keeps device pages in four lists by PageKind, all behind one mutex. Add files each page under
 * its kind. The readers copy lists under the lock, so callers can walk the copy without holding
 * the mutex. Each reader concatenates the lists in the order its caller needs.
 */
#include "app/DevicePageLists.h"

#include "catalogue/InterfaceSlot.h"

namespace {

void Append(std::vector<IDevicePage*>& to, const std::vector<IDevicePage*>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// One body serves the const and non-const lists; any kind that is not keyboard, mouse or mouse
// pad, unknown kinds included, lands in headsets_.
template <class Self>
auto& CDevicePageLists::ListOf(Self& self, int kind) {
  switch (kind) {
    case kKindKeyboard:
      return self.keyboards_;
    case kKindMouse:
      return self.mice_;
    case kKindMousePad:
      return self.mousePads_;
    default:
      return self.headsets_;
  }
}

void CDevicePageLists::Add(IDevicePage* page) {
  if (page == nullptr) return;
  std::lock_guard lock(mutex_);
  // A null page is skipped above; the same page added twice is listed twice.
  ListOf(*this, page->PageKind()).push_back(page);
}

std::vector<IDevicePage*> CDevicePageLists::OfKind(int kind) const {
  std::lock_guard lock(mutex_);
  return ListOf(*this, kind);
}

std::vector<IDevicePage*> CDevicePageLists::All() const {
  std::lock_guard lock(mutex_);
  std::vector<IDevicePage*> pages = mice_;
  Append(pages, keyboards_);
  Append(pages, mousePads_);
  Append(pages, headsets_);
  return pages;
}

std::vector<IDevicePage*> CDevicePageLists::KeyboardsFirst() const {
  std::lock_guard lock(mutex_);
  std::vector<IDevicePage*> pages = keyboards_;
  Append(pages, mice_);
  Append(pages, mousePads_);
  Append(pages, headsets_);
  return pages;
}

// Headsets are left out of this list, and mice come first.
std::vector<IDevicePage*> CDevicePageLists::LightingPages() const {
  std::lock_guard lock(mutex_);
  std::vector<IDevicePage*> pages = mice_;
  Append(pages, mousePads_);
  Append(pages, keyboards_);
  return pages;
}
