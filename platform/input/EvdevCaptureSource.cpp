/*
 * Captures keys and buttons from evdev nodes whose USB device's vendor and product ids are in the
 * given list. On Start, the udev finder opens every matching event node read-only and starts a
 * hotplug monitor. The worker thread then runs Loop, which polls the wake descriptor, the monitor
 * and every node. It turns the records into CaptureEvents posted to the user-interface thread,
 * drops nodes that close or are removed, and adds newly plugged ones. While the worker runs only
 * Loop touches nodes_; Start and Stop touch it only when no worker is running.
 */
#include "platform/input/EvdevCaptureSource.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/input/EvdevReader.h"

namespace koru::input {
namespace {

constexpr char kInputRule[] = "71-koru7315-input.rules";

// Returns -1 for a missing device, a missing attribute or text without hex digits. Otherwise it
// parses base 16, so "1a2b" gives 6699.
long HexAttribute(struct udev_device* device, const char* name) {
  const char* text = device ? udev_device_get_sysattr_value(device, name) : nullptr;
  if (!text) return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 16);
  return end == text ? -1 : value;
}

// 16 is the length of "/dev/input/event", so "/dev/input/event12" passes and "/dev/input/mouse0"
// does not.
bool IsEventNode(const char* devnode) { return devnode && std::strncmp(devnode, "/dev/input/event", 16) == 0; }

class UdevEvdevNodeFinder final : public IEvdevNodeFinder {
 public:
  explicit UdevEvdevNodeFinder(UsbProductList products) : products_(std::move(products)) {}
  ~UdevEvdevNodeFinder() override { Close(); }

  // Appends every matching node it can open and succeeds when at least one was opened; only then
  // does it start the hotplug monitor. With none opened, it releases udev and picks the error in
  // this order: a permission refusal, then the first other open error, then no matching device,
  // then matches that all lacked key events.
  bool OpenPresent(std::vector<EvdevNode>& nodes, std::string& error) override {
    Close();
    udev_ = udev_new();
    if (!udev_) {
      error = "Cannot list the input devices (udev is not available).";
      return false;
    }
    std::string deniedPath;
    std::string failure;
    bool matched = false;
    if (struct udev_enumerate* listing = udev_enumerate_new(udev_)) {
      udev_enumerate_add_match_subsystem(listing, "input");
      udev_enumerate_add_match_sysname(listing, "event*");
      udev_enumerate_scan_devices(listing);
      struct udev_list_entry* entry;
      udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing)) {
        struct udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!device) continue;
        const char* devnode = udev_device_get_devnode(device);
        if (IsEventNode(devnode) && Matches(device)) {
          matched = true;
          int err = 0;
          if (auto node = Open(devnode, err)) {
            nodes.push_back(std::move(*node));
          } else if (err == EACCES || err == EPERM) {
            deniedPath = devnode;
          } else if (err != 0 && failure.empty()) {
            failure = std::string("Cannot read ") + devnode + ": " + std::strerror(err) + ".";
          }
        }
        udev_device_unref(device);
      }
      udev_enumerate_unref(listing);
    }
    if (nodes.empty()) {
      if (!deniedPath.empty()) {
        error = "No permission to read the keyboard and mouse (" + deniedPath +
                "). Recording outside this window needs the optional udev rule " + kInputRule + " (see the README).";
      } else if (!failure.empty()) {
        error = failure;
      } else if (!matched) {
        error = "None of the maker's keyboards or mice is connected.";
      } else {
        error = "The maker's keyboards and mice have no keys to read.";
      }
      Close();
      return false;
    }
    OpenMonitor();
    return true;
  }

  int ChangeFd() override { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

  // Reads monitor events until none is returned. Removals are reported for any event node, matched
  // or not, because the loop drops only paths it holds. Additions must match and open; one that
  // fails to open is dropped silently.
  void TakeChanges(std::vector<EvdevNode>& added, std::vector<std::string>& removed) override {
    if (!monitor_) return;
    while (struct udev_device* device = udev_monitor_receive_device(monitor_)) {
      const char* action = udev_device_get_action(device);
      const char* devnode = udev_device_get_devnode(device);
      if (action && IsEventNode(devnode)) {
        if (std::strcmp(action, "remove") == 0) {
          removed.emplace_back(devnode);
        } else if (std::strcmp(action, "add") == 0 && Matches(device)) {
          int err = 0;
          if (auto node = Open(devnode, err)) added.push_back(std::move(*node));
        }
      }
      udev_device_unref(device);
    }
  }

  void Close() override {
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) udev_unref(udev_);
    udev_ = nullptr;
  }

 private:
  // An event node without a USB device ancestor, or whose ids cannot be read, never matches. The
  // ids are narrowed to 16 bits before comparison.
  bool Matches(struct udev_device* device) const {
    struct udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    const long vendor = HexAttribute(usb, "idVendor");
    const long product = HexAttribute(usb, "idProduct");
    if (vendor < 0 || product < 0) return false;
    return std::find(products_.begin(), products_.end(),
                     std::pair{static_cast<uint16_t>(vendor), static_cast<uint16_t>(product)}) != products_.end();
  }

  // Read-only and never grabbed: other programs go on getting every key.
  static std::optional<EvdevNode> Open(const char* path, int& err) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
      return std::nullopt;
    }
    struct libevdev* device = nullptr;
    const int rc = libevdev_new_from_fd(fd, &device);
    // A node with no key events is refused with err set to 0, which OpenPresent counts as a match
    // but not as an error.
    if (rc < 0 || !libevdev_has_event_type(device, EV_KEY)) {
      err = rc < 0 ? -rc : 0;
      if (device) libevdev_free(device);
      close(fd);
      return std::nullopt;
    }
    // Events then carry the clock the recorder measures delays with; where the
    // kernel refuses, the time of reading stands in.
    const bool eventTime = libevdev_set_clock_id(device, CLOCK_MONOTONIC) == 0;
    libevdev_free(device);  // leaves the descriptor open
    return EvdevNode{fd, path, eventTime};
  }

  void OpenMonitor() {
    // After the udev daemon has run the rules, the node's access is in place;
    // without the daemon the kernel's events are all there is.
    const char* source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    monitor_ = udev_monitor_new_from_netlink(udev_, source);
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0 && udev_monitor_get_fd(monitor_) >= 0) {
      return;
    }
    // Recording goes on with the devices there are; hotplug is not followed.
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }

  UsbProductList products_;
  struct udev* udev_ = nullptr;
  struct udev_monitor* monitor_ = nullptr;
};

}  // namespace

std::unique_ptr<IEvdevNodeFinder> MakeUdevEvdevNodeFinder(UsbProductList products) {
  return std::make_unique<UdevEvdevNodeFinder>(std::move(products));
}

EvdevCaptureSource::EvdevCaptureSource(UiPoster poster, UsbProductList products)
    : EvdevCaptureSource(std::move(poster), MakeUdevEvdevNodeFinder(std::move(products))) {}

EvdevCaptureSource::EvdevCaptureSource(UiPoster poster, std::unique_ptr<IEvdevNodeFinder> finder)
    : finder_(std::move(finder)), worker_(std::move(poster)) {}

EvdevCaptureSource::~EvdevCaptureSource() { Stop(); }

// Calling Stop first lets a second Start restart cleanly. On either failure, the opened
// descriptors and udev are released, so nothing keeps running.
bool EvdevCaptureSource::Start(ICaptureSink& sink, std::string& error) {
  Stop();
  if (!finder_->OpenPresent(nodes_, error)) {
    CloseNodes();
    return false;
  }
  if (!worker_.Start(
          sink, [this](int wakeFd) { Loop(wakeFd); }, error)) {
    CloseNodes();
    finder_->Close();
    return false;
  }
  return true;
}

// The worker is joined before the nodes are closed because the loop polls and reads their
// descriptors until it returns.
void EvdevCaptureSource::Stop() {
  if (!worker_.IsRunning()) return;
  worker_.Stop();
  CloseNodes();
  finder_->Close();
}

void EvdevCaptureSource::CloseNodes() {
  for (const EvdevNode& node : nodes_) close(node.fd);
  nodes_.clear();
}

// readers stays parallel to nodes_, one reader per node at the same index, and every drop or
// addition changes both together.
void EvdevCaptureSource::Loop(int wakeFd) {
  std::vector<EvdevRecordReader> readers;
  for (const EvdevNode& node : nodes_) readers.emplace_back(node.eventTime);
  int changeFd = finder_->ChangeFd();
  std::vector<pollfd> fds;
  std::vector<CaptureEvent> events;
  auto drop = [&](size_t i) {
    close(nodes_[i].fd);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
    readers.erase(readers.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (;;) {
    // Wake first, the change monitor second (or a dead slot), then one per node.
    fds.assign({{wakeFd, POLLIN, 0}, {changeFd, POLLIN, 0}});
    for (const EvdevNode& node : nodes_) fds.push_back({node.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      // Any poll failure other than an interruption ends the loop, and capture goes silent until
      // Stop joins the thread.
      return;
    }
    // A wake ends the loop at once, without reading what the nodes still hold.
    if (fds[0].revents) return;

    // Nodes, from the last so that dropping one keeps the indices of the rest.
    for (size_t i = nodes_.size(); i-- > 0;) {
      const short revents = fds[i + 2].revents;
      if (!revents) continue;
      events.clear();
      const bool closed = (revents & POLLIN)
                              ? readers[i].Read(nodes_[i].fd, events) == EvdevRecordReader::Result::Closed
                              : true;  // hung up or failed with nothing to read
      // Events read before a node closes are still posted before it is dropped.
      for (const CaptureEvent& event : events) worker_.Post(event);
      if (closed) drop(i);
    }

    if (changeFd >= 0 && fds[1].revents) {
      if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        changeFd = -1;  // the monitor broke: go on with the nodes there are
        // Polls again at once; from now on slot 1 is ignored.
        continue;
      }
      std::vector<EvdevNode> added;
      std::vector<std::string> removed;
      finder_->TakeChanges(added, removed);
      for (const std::string& path : removed) {
        for (size_t i = nodes_.size(); i-- > 0;) {
          if (nodes_[i].path == path) drop(i);
        }
      }
      // A path that is already open keeps its first descriptor, and the duplicate is closed. New
      // nodes join the poll set when fds is rebuilt on the next pass.
      for (EvdevNode& node : added) {
        const bool known =
            std::any_of(nodes_.begin(), nodes_.end(), [&](const EvdevNode& open) { return open.path == node.path; });
        if (known) {
          close(node.fd);
          continue;
        }
        readers.emplace_back(node.eventTime);
        nodes_.push_back(std::move(node));
      }
    }
  }
}

}  // namespace koru::input
