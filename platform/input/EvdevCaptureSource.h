#pragma once
// The opt-in global source for Wayland sessions: reads the event nodes of the
// maker's own keyboards and mice, wherever the focus is. The nodes are opened
// read-only and never grabbed: a grabbed keyboard of a program that hangs
// would lock the user out. Reading them needs the optional udev rule
// (71-koru7315-input.rules), which the user installs knowingly; without it
// Start fails and says so. Devices that come and go while recording are
// followed through a udev monitor.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/CaptureEvent.h"
#include "platform/input/CaptureWorker.h"

namespace koru::input {

// USB vendor and product ids.
using UsbProductList = std::vector<std::pair<uint16_t, uint16_t>>;

// One open event node; the descriptor belongs to whoever holds the record.
struct EvdevNode {
  int fd = -1;
  std::string path;
  bool eventTime = true;  // the node stamps its events with CLOCK_MONOTONIC
};

// Where the nodes come from: udev, or a test's pipes. OpenPresent runs on the
// user-interface thread at Start; ChangeFd and TakeChanges on the worker;
// Close after the worker has stopped.
class IEvdevNodeFinder {
 public:
  virtual ~IEvdevNodeFinder() = default;
  // Opens the nodes there are now. False, with a reason for the user, when
  // none can be read; nothing is left open then.
  virtual bool OpenPresent(std::vector<EvdevNode>& nodes, std::string& error) = 0;
  // Readable when nodes came or went; -1 when hotplug is not followed.
  virtual int ChangeFd() = 0;
  // The nodes that came (opened) and the paths of those that went.
  virtual void TakeChanges(std::vector<EvdevNode>& added, std::vector<std::string>& removed) = 0;
  virtual void Close() = 0;
};

// Finds the event nodes whose USB device is one of `products` with libudev
// and sets each up with libevdev (monotonic time stamps).
std::unique_ptr<IEvdevNodeFinder> MakeUdevEvdevNodeFinder(UsbProductList products);

class EvdevCaptureSource final : public ICaptureSource {
 public:
  EvdevCaptureSource(UiPoster poster, UsbProductList products);
  EvdevCaptureSource(UiPoster poster, std::unique_ptr<IEvdevNodeFinder> finder);
  ~EvdevCaptureSource() override;

  CaptureScope Scope() const override { return CaptureScope::Everywhere; }
  bool Start(ICaptureSink& sink, std::string& error) override;
  void Stop() override;
  bool IsRunning() const override { return worker_.IsRunning(); }
  bool HearsOwnWindow() const override { return false; }

 private:
  void Loop(int wakeFd);
  void CloseNodes();

  std::unique_ptr<IEvdevNodeFinder> finder_;
  // Handed to the worker at Start and back at Stop; never shared while it runs.
  std::vector<EvdevNode> nodes_;
  CaptureWorker worker_;
};

}  // namespace koru::input
