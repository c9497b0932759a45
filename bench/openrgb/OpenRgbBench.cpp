// How many whole keyboard frames (126 LEDs) a client gets through the server
// to the hand-over point, with no rate limit (the server's own capacity) and
// with the keyboard's frame time as the limit (what the device takes), and the
// process CPU each frame costs (client, server thread and hand-over together).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "openrgb/OpenRgbServer.h"

using namespace koru::openrgb;

namespace {

constexpr std::uint32_t kLeds = 126;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_KeyboardFrames(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::uint64_t frames = 0;
  COpenRgbServer server([&](ServerEvent event) {
    if (event.kind != ServerEvent::Kind::Frame) return;
    std::lock_guard lock(mutex);
    ++frames;
    arrived.notify_one();
  });
  ControllerEntry entry;
  Mode direct;
  direct.name = "Direct";
  direct.flags = kHasPerLedColour;
  direct.colourMode = kColourPerLed;
  entry.controller.modes = {direct};
  entry.controller.activeMode = 0;
  entry.directMode = 0;
  entry.minFrameIntervalMs = std::uint32_t(state.range(0));
  entry.controller.leds.assign(kLeds, "key");
  entry.controller.colours.assign(kLeds, {});
  Zone zone;
  zone.name = "Keys";
  zone.ledCount = kLeds;
  entry.controller.zones = {zone};
  server.SetControllers({entry});
  COpenRgbServer::Options options;
  options.port = 0;
  if (!server.Start(options)) {
    state.SkipWithError("no port");
    return;
  }
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);

  std::vector<std::uint8_t> body(4, 0);
  body.push_back(std::uint8_t(kLeds));
  body.push_back(0);
  body.resize(6 + 4 * kLeds);
  body[0] = std::uint8_t(body.size());
  body[1] = std::uint8_t(body.size() >> 8);
  std::uint8_t shade = 0;
  const double cpuBefore = ProcessCpuSeconds();
  std::uint64_t delivered = 0;
  for (auto _ : state) {
    // One frame a turn: sent, then waited for at the hand-over.
    body[6] = ++shade;
    const auto packet = BuildPacket(0, kUpdateLeds, body);
    send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return frames > delivered; });
    delivered = frames;
  }
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  state.counters["frames/s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
  state.counters["cpu_us/frame"] = delivered > 0 ? cpu * 1e6 / double(delivered) : 0;
  close(fd);
  server.Stop();
}

}  // namespace

// 0: no limit; 14 and 32 ms: the keyboard's frame by cable (7 reports of 56
// bytes) and through the receiver (16 reports of 24 bytes), 2 ms a report.
BENCHMARK(BM_KeyboardFrames)->Arg(0)->Arg(14)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond);
