#pragma once
// A server for the OpenRGB SDK protocol on the loopback address. It runs on a
// thread of its own and answers reads from a copy of the controllers the
// program gives it; what clients ask to change goes out as events through the
// `Deliver` callback (on the server thread: the callback hands the work to the
// user-interface thread). A client that floods LED updates is coalesced to one
// frame per controller per `minFrameIntervalMs`, and the latest colours always
// arrive.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "openrgb/OpenRgbCodec.h"

namespace koru::openrgb {

struct ControllerEntry {
  Controller controller;
  // The index of the "Direct" mode (host frames), or -1 when the device has none.
  int directMode = -1;
  // How often the device takes a whole frame.
  std::uint32_t minFrameIntervalMs = 0;
};

struct ServerEvent {
  enum class Kind {
    Frame,     // `colours`: every LED of the controller
    Mode,      // `mode` at `modeIndex`; stored in the profile when `save`
    Released,  // no client drives the controller any longer
  };
  Kind kind = Kind::Frame;
  std::uint32_t controller = 0;
  std::vector<Colour> colours;
  std::uint32_t modeIndex = 0;
  Mode mode;
  bool save = false;
};

class COpenRgbServer {
 public:
  using Deliver = std::function<void(ServerEvent)>;
  using Clock = std::function<std::uint64_t()>;  // milliseconds, steady

  struct Options {
    std::uint16_t port = kDefaultPort;  // 0: any free port (tests)
    std::size_t maxClients = 16;
    // A client that does not read its answers is dropped once this much waits for it.
    std::size_t maxPendingOutput = 4 * 1024 * 1024;
    Clock clock;  // the steady clock when empty
  };

  explicit COpenRgbServer(Deliver deliver);
  ~COpenRgbServer();
  COpenRgbServer(const COpenRgbServer&) = delete;
  COpenRgbServer& operator=(const COpenRgbServer&) = delete;

  // Binds 127.0.0.1 and starts the thread; false (with `Error()`) when the port is taken.
  bool Start(const Options& options);
  // Closes every connection and joins the thread.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }
  std::uint16_t Port() const { return port_; }
  std::string Error() const;

  // Any thread. The controllers as they are now; clients hear of a changed
  // list (the device list notification).
  void SetControllers(std::vector<ControllerEntry> controllers);
  // Any thread. The colours or the active mode a controller shows now.
  void ShowColours(std::uint32_t controller, std::vector<Colour> colours);
  void ShowActiveMode(std::uint32_t controller, std::int32_t mode);
  std::size_t ClientCount() const { return clientCount_.load(); }

 private:
  struct Client;
  struct Pending {
    bool dirty = false;
    std::uint64_t lastSentMs = 0;
    bool sentOnce = false;
  };

  void Run();
  void Accept();
  bool ReadFrom(Client& client);
  bool WriteTo(Client& client);
  void Handle(Client& client, const Header& header, std::span<const std::uint8_t> body);
  void HandleLeds(Client& client, std::uint32_t index, std::span<const std::uint8_t> body, std::uint32_t id);
  void HandleMode(Client& client, std::uint32_t index, const ModeRequest& request, bool save);
  void Send(Client& client, std::uint32_t device, std::uint32_t id, std::span<const std::uint8_t> body);
  void Drive(Client& client, std::uint32_t index);
  void Drop(std::size_t at);
  // Sends the coalesced frames that are due; answers how long until the next one (-1: none waits).
  int FlushFrames();
  std::uint64_t Now() const;
  void Wake();

  Deliver deliver_;
  Options options_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> clientCount_{0};
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;

  mutable std::mutex mutex_;  // guards everything below
  std::string error_;
  std::vector<ControllerEntry> controllers_;
  std::vector<Pending> pending_;
  bool listChanged_ = false;

  // Server thread only.
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace koru::openrgb
