/*
 * Runs one poll loop on its own thread that accepts loopback clients, frames their packets and
 * answers queries from the controller copies held under mutex_. Change requests become
 * ServerEvents passed to deliver_ outside the lock. LED updates only copy colours and mark the
 * controller's Pending entry dirty; FlushFrames, run at the top of every pass, turns dirty entries
 * into Frame events no faster than each controller's minimum interval, and its answer becomes
 * poll's timeout. SetControllers and Stop wake the loop through an eventfd. A client is dropped
 * when it closes, errs, breaks the stream or lets output pile up, and a Released event follows for
 * each controller that no remaining client drives.
 */
#include "openrgb/OpenRgbServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>

namespace koru::openrgb {

// `in` holds received bytes not yet framed into packets; `out` holds queued bytes, of which those
// before `outOffset` are already sent.
struct COpenRgbServer::Client {
  int fd = -1;
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
  std::size_t outOffset = 0;
  // Stays 0 until a protocol version request and is then clamped to the server's version; it
  // selects the mode body layout in ParseUpdateMode.
  std::uint32_t version = 0;
  std::string name;
  std::set<std::uint32_t> driven;  // controllers this client changed
};

namespace {

// Bytes read by one recv call; the buffer lives on the server thread's stack.
constexpr std::size_t kReadChunk = 16 * 1024;

// Falls back to `low` when the bounds are inverted, since std::clamp needs low <= high; for
// example ClampTo(9, 5, 2) answers 5.
std::uint32_t ClampTo(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return low <= high ? std::clamp(value, low, high) : low;
}

}  // namespace

COpenRgbServer::COpenRgbServer(Deliver deliver) : deliver_(std::move(deliver)) {}

COpenRgbServer::~COpenRgbServer() { Stop(); }

std::string COpenRgbServer::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// The clock option lets tests drive frame timing; otherwise steady milliseconds are used.
std::uint64_t COpenRgbServer::Now() const {
  if (options_.clock) return options_.clock();
  return std::uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Answers true when already running, without applying the new options; the fail lambda records the
// errno text and closes whatever descriptors were opened so far.
bool COpenRgbServer::Start(const Options& options) {
  if (IsRunning()) return true;
  options_ = options;
  auto fail = [this](const char* what) {
    std::lock_guard lock(mutex_);
    error_ = std::string(what) + ": " + std::strerror(errno);
    if (listenFd_ >= 0) close(listenFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
    return false;
  };
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return fail("socket");
  const int yes = 1;
  // Lets a restarted server bind the port again while old connections linger in TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
  if (listen(listenFd_, 8) != 0) return fail("listen");
  socklen_t length = sizeof address;
  // Reads back the port the system picked when port 0 was asked for.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return fail("eventfd");
  // Reset before the thread starts, so a server stopped earlier can run again.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The thread is joined before clients_ is touched, because only the server thread uses it; stop_
// is already set, so Drop delivers no Released events.
void COpenRgbServer::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  Wake();
  thread_.join();
  while (!clients_.empty()) Drop(clients_.size() - 1);
  close(listenFd_);
  close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

void COpenRgbServer::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  // Adds 1 to the eventfd counter, which makes the loop's poll return; the result is ignored.
  [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

void COpenRgbServer::SetControllers(std::vector<ControllerEntry> controllers) {
  {
    std::lock_guard lock(mutex_);
    controllers_ = std::move(controllers);
    // pending_ keeps one entry per controller so FlushFrames can index both alike; fresh entries
    // have sentOnce false, so the next frame goes out at once.
    pending_.assign(controllers_.size(), {});
    listChanged_ = true;
  }
  Wake();
}

void COpenRgbServer::ShowColours(std::uint32_t controller, std::vector<Colour> colours) {
  std::lock_guard lock(mutex_);
  if (controller >= controllers_.size()) return;
  auto& shown = controllers_[controller].controller.colours;
  // Colours are replaced only when their count matches, keeping one colour per LED.
  if (colours.size() == shown.size()) shown = std::move(colours);
}

void COpenRgbServer::ShowActiveMode(std::uint32_t controller, std::int32_t mode) {
  std::lock_guard lock(mutex_);
  if (controller >= controllers_.size()) return;
  Controller& c = controllers_[controller].controller;
  if (mode >= 0 && std::size_t(mode) < c.modes.size()) c.activeMode = mode;
}

void COpenRgbServer::Run() {
  std::vector<pollfd> fds;
  while (!stop_) {
    bool announce = false;
    {
      std::lock_guard lock(mutex_);
      // Reads and clears the flag in one step under the lock, so a change made during the
      // announcement triggers another one.
      std::swap(announce, listChanged_);
    }
    if (announce) {
      for (std::size_t i = clients_.size(); i-- > 0;) {
        Client& client = *clients_[i];
        client.driven.clear();  // the indexes name other devices now
        Send(client, 0, kDeviceListUpdated, {});
      }
    }
    // Run before building the poll set, so poll sleeps no longer than the next due frame (or
    // indefinitely at -1).
    const int timeout = FlushFrames();

    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    // At the client limit the listening socket is not polled, and new connections wait in the
    // backlog.
    fds.push_back({listenFd_, short(clients_.size() < options_.maxClients ? POLLIN : 0), 0});
    for (const auto& client : clients_) {
      const bool waiting = client->out.size() > client->outOffset;
      fds.push_back({client->fd, short(POLLIN | (waiting ? POLLOUT : 0)), 0});
    }
    // Any poll failure other than an interrupted call ends the loop.
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The counter is drained so the eventfd does not stay readable and make poll spin.
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(wakeFd_, &count, sizeof count);
    }
    // Clients first: Accept() appends to the list the poll entries follow.
    for (std::size_t i = clients_.size(); i-- > 0;) {
      // fds[0] is the eventfd and fds[1] the listener, so client i sits at i + 2; walking down
      // keeps the indexes still to visit valid after a Drop.
      const short revents = fds[i + 2].revents;
      bool keep = true;
      if (revents & POLLIN) keep = ReadFrom(*clients_[i]);
      else if (revents & (POLLERR | POLLHUP | POLLNVAL)) keep = false;
      if (keep && (revents & POLLOUT)) keep = WriteTo(*clients_[i]);
      if (!keep) Drop(i);
    }
    if (fds[1].revents & POLLIN) Accept();
  }
}

// Accepts until the limit or until accept4 fails, which for a nonblocking socket includes no more
// pending connections.
void COpenRgbServer::Accept() {
  while (clients_.size() < options_.maxClients) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto client = std::make_unique<Client>();
    client->fd = fd;
    clients_.push_back(std::move(client));
    // Published through an atomic so ClientCount can be read from any thread.
    clientCount_ = clients_.size();
  }
}

void COpenRgbServer::Drop(std::size_t at) {
  std::unique_ptr<Client> gone = std::move(clients_[at]);
  clients_.erase(clients_.begin() + std::ptrdiff_t(at));
  clientCount_ = clients_.size();
  close(gone->fd);
  std::vector<ServerEvent> events;
  {
    std::lock_guard lock(mutex_);
    for (std::uint32_t index : gone->driven) {
      const bool stillDriven = std::any_of(clients_.begin(), clients_.end(),
                                           [index](const auto& other) { return other->driven.count(index) > 0; });
      // A controller still driven by another client is not released, and one whose index is beyond
      // a shorter new list is skipped.
      if (stillDriven || index >= pending_.size()) continue;
      pending_[index].dirty = false;  // a late frame must not follow the release
      ServerEvent& event = events.emplace_back();
      event.kind = ServerEvent::Kind::Released;
      event.controller = index;
    }
  }
  // No events are delivered while stopping.
  if (!stop_)
    for (auto& event : events) deliver_(std::move(event));
}

// One recv per readiness; zero means the peer closed and a would-block error keeps the client.
// Complete packets are handled inside SplitPackets, and only the bytes they used are erased, so a
// partial packet waits for more data.
bool COpenRgbServer::ReadFrom(Client& client) {
  std::uint8_t chunk[kReadChunk];
  const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  client.in.insert(client.in.end(), chunk, chunk + n);
  const auto used = SplitPackets(
      client.in, [&](const Header& header, std::span<const std::uint8_t> body) { Handle(client, header, body); });
  if (!used) return false;
  client.in.erase(client.in.begin(), client.in.begin() + std::ptrdiff_t(*used));
  // A client whose unsent answers exceed maxPendingOutput is dropped.
  return client.out.size() - client.outOffset <= options_.maxPendingOutput;
}

// Sends until everything is out or the socket would block; MSG_NOSIGNAL turns a closed peer into
// an error return instead of SIGPIPE. Other errors answer false.
bool COpenRgbServer::WriteTo(Client& client) {
  while (client.outOffset < client.out.size()) {
    const ssize_t n =
        send(client.fd, client.out.data() + client.outOffset, client.out.size() - client.outOffset, MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    client.outOffset += std::size_t(n);
  }
  // The buffer is only reset once fully sent, so outOffset stays valid while bytes remain.
  client.out.clear();
  client.outOffset = 0;
  return true;
}

void COpenRgbServer::Send(Client& client, std::uint32_t device, std::uint32_t id, std::span<const std::uint8_t> body) {
  const auto packet = BuildPacket(device, id, body);
  client.out.insert(client.out.end(), packet.begin(), packet.end());
  WriteTo(client);  // what does not fit waits for POLLOUT
}

void COpenRgbServer::Handle(Client& client, const Header& header, std::span<const std::uint8_t> body) {
  switch (header.id) {
    case kRequestProtocolVersion:
      // The client's version is stored clamped, and the reply always names the server's own
      // version.
      client.version = std::min(ParseVersion(body), kServerProtocolVersion);
      Send(client, 0, kRequestProtocolVersion, BuildU32(kServerProtocolVersion));
      return;
    case kSetClientName:
      if (auto name = ParseClientName(body)) client.name = *name;
      return;
    case kRequestControllerCount: {
      std::size_t count = 0;
      {
        std::lock_guard lock(mutex_);
        count = controllers_.size();
      }
      Send(client, 0, kRequestControllerCount, BuildU32(std::uint32_t(count)));
      return;
    }
    case kRequestControllerData: {
      std::vector<std::uint8_t> data;
      {
        std::lock_guard lock(mutex_);
        // An index we do not have is not answered, as a missing device is not.
        if (header.device >= controllers_.size()) return;
        // The layout follows the version in this request's own body, not the stored client
        // version.
        data = BuildControllerData(controllers_[header.device].controller,
                                   std::min(ParseVersion(body), kServerProtocolVersion));
      }
      Send(client, header.device, kRequestControllerData, data);
      return;
    }
    case kRequestProfileList:
      // The program's profiles belong to its pages; none are offered here.
      Send(client, 0, kRequestProfileList, BuildEmptyProfileList());
      return;
    case kUpdateLeds:
    case kUpdateZoneLeds:
    case kUpdateSingleLed:
      HandleLeds(client, header.device, body, header.id);
      return;
    case kSetCustomMode: {
      int direct = -1;
      Mode mode;
      {
        std::lock_guard lock(mutex_);
        if (header.device >= controllers_.size()) return;
        // Without a direct mode the request is ignored; otherwise the server's own description of
        // that mode is applied as if the client had sent it.
        direct = controllers_[header.device].directMode;
        if (direct < 0) return;
        mode = controllers_[header.device].controller.modes[std::size_t(direct)];
      }
      HandleMode(client, header.device, {std::uint32_t(direct), mode}, false);
      return;
    }
    case kUpdateMode:
    case kSaveMode:
      // A malformed body is dropped without an answer.
      if (auto request = ParseUpdateMode(body, client.version))
        HandleMode(client, header.device, *request, header.id == kSaveMode);
      return;
    default:
      // Resizing (the zones are fixed), the server's profiles and anything
      // unknown: the body was read, nothing to answer.
      return;
  }
}

void COpenRgbServer::Drive(Client& client, std::uint32_t index) { client.driven.insert(index); }

void COpenRgbServer::HandleLeds(Client& client, std::uint32_t index, std::span<const std::uint8_t> body,
                                std::uint32_t id) {
  std::lock_guard lock(mutex_);
  if (index >= controllers_.size()) return;
  ControllerEntry& entry = controllers_[index];
  Controller& c = entry.controller;
  std::size_t first = 0;
  std::vector<Colour> colours;
  if (id == kUpdateSingleLed) {
    auto single = ParseUpdateSingleLed(body);
    // An LED index outside the colours is ignored.
    if (!single || single->led >= c.colours.size()) return;
    first = single->led;
    colours = {single->colour};
  } else {
    auto update = id == kUpdateLeds ? ParseUpdateLeds(body) : ParseUpdateZoneLeds(body);
    if (!update) return;
    std::size_t room = c.colours.size();
    if (update->zone) {
      auto range = ZoneLeds(c, *update->zone);
      // ZoneLeds checks the range against the LED names; it is checked again here against the
      // colours, which are written.
      if (!range || range->first + range->count > c.colours.size()) return;
      first = range->first;
      room = range->count;
    }
    // More colours than LEDs: the extra ones have nowhere to go.
    if (update->colours.size() > room) update->colours.resize(room);
    colours = std::move(update->colours);
  }
  // Colours reach the device only in its host-frame mode.
  if (entry.directMode < 0 || c.activeMode != entry.directMode) return;
  // Fewer colours than room update only the leading LEDs and leave the rest unchanged.
  std::copy(colours.begin(), colours.end(), c.colours.begin() + std::ptrdiff_t(first));
  // Marks the frame for FlushFrames instead of delivering now, so repeated updates coalesce into
  // one frame.
  pending_[index].dirty = true;
  Drive(client, index);
}

// Starts from the stored mode and takes from the client only speed, brightness, direction and
// colours, each only when the mode's flags allow it. A colour list whose count is outside
// coloursMin to coloursMax keeps the stored colours.
void COpenRgbServer::HandleMode(Client& client, std::uint32_t index, const ModeRequest& request, bool save) {
  ServerEvent event;
  event.kind = ServerEvent::Kind::Mode;
  event.controller = index;
  event.modeIndex = request.index;
  event.save = save;
  {
    std::lock_guard lock(mutex_);
    if (index >= controllers_.size()) return;
    Controller& c = controllers_[index].controller;
    if (request.index >= c.modes.size()) return;
    // Our own description of the mode, with the values the client may change
    // brought into its bounds.
    Mode mode = c.modes[request.index];
    const Mode& asked = request.mode;
    if (mode.flags & kHasSpeed) mode.speed = ClampTo(asked.speed, mode.speedMin, mode.speedMax);
    if (mode.flags & kHasBrightness)
      mode.brightness = ClampTo(asked.brightness, mode.brightnessMin, mode.brightnessMax);
    // Any nonzero direction becomes 1.
    if (mode.flags & kHasDirectionLR) mode.direction = asked.direction == 0 ? 0 : 1;
    if ((mode.flags & kHasModeSpecificColour) && asked.colours.size() >= mode.coloursMin &&
        asked.colours.size() <= mode.coloursMax)
      mode.colours = asked.colours;
    c.modes[request.index] = mode;
    c.activeMode = std::int32_t(request.index);
    event.mode = mode;
    Drive(client, index);
  }
  // Delivered after the lock is released.
  deliver_(std::move(event));
}

// Example: lastSentMs 1000, interval 33 and now 1010 make the frame due at 1033, so it waits and
// the timeout becomes 23.
int COpenRgbServer::FlushFrames() {
  std::vector<ServerEvent> events;
  int timeout = -1;
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t now = Now();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending& p = pending_[i];
      if (!p.dirty) continue;
      const std::uint64_t due = p.lastSentMs + controllers_[i].minFrameIntervalMs;
      if (p.sentOnce && now < due) {
        // Capped at one second; the loop simply checks again then.
        const int wait = int(std::min<std::uint64_t>(due - now, 1000));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
        continue;
      }
      p.dirty = false;
      p.sentOnce = true;
      p.lastSentMs = now;
      ServerEvent& event = events.emplace_back();
      event.kind = ServerEvent::Kind::Frame;
      event.controller = std::uint32_t(i);
      // The colours are copied under the lock, so the event holds a consistent frame.
      event.colours = controllers_[i].controller.colours;
    }
  }
  // Delivered after the lock is released.
  for (auto& event : events) deliver_(std::move(event));
  return timeout;
}

}  // namespace koru::openrgb
