/*
 * Exercises COpenRgbServer over real connections made by the raw test client. Each test starts the
 * server on a free port. The fixture records every ServerEvent the server reports through its
 * callback, and a controller-count request serves as a barrier. Coverage includes version
 * negotiation and per-version answers, closing streams with bad magic or oversized bodies, and
 * ignoring bad requests. It also covers LED frames gated by custom mode and released with the last
 * client, mode clamping and saving, frame coalescing under an injected clock, device list notices
 * and dropping a client that never reads.
 */
#include "openrgb/OpenRgbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "tests/support/OpenRgbTestClient.h"
#include "tests/support/WaitUntil.h"

namespace koru::openrgb {
namespace {

using koru::test::WaitUntil;

using RawClient = koru::test::OpenRgbTestClient;

Zone MakeZone(const char* name, std::int32_t type, std::uint32_t leds) {
  Zone zone;
  zone.name = name;
  zone.type = type;
  zone.ledCount = leds;
  return zone;
}

// Four LEDs: a 3-LED linear zone and a 1-LED logo zone. Mode 0 is Wave with speed 0 to 4 and mode
// 1 is Direct, which directMode points at. intervalMs sets the minimum spacing between frames, 0
// by default.
ControllerEntry KeyboardEntry(std::uint32_t intervalMs = 0) {
  ControllerEntry entry;
  Controller& c = entry.controller;
  c.type = kTypeKeyboard;
  c.name = "Keyboard";
  Mode wave;
  wave.name = "Wave";
  wave.value = 4;
  wave.flags = kHasSpeed;
  wave.speedMax = 4;
  wave.speed = 2;
  Mode direct;
  direct.name = "Direct";
  direct.flags = kHasPerLedColour;
  direct.colourMode = kColourPerLed;
  c.modes = {wave, direct};
  c.zones = {MakeZone("Keys", kZoneLinear, 3), MakeZone("Logo", kZoneSingle, 1)};
  c.leds = {"Esc", "F1", "F2", "Logo"};
  c.colours.assign(4, {});
  entry.directMode = 1;
  entry.minFrameIntervalMs = intervalMs;
  return entry;
}

// With a zone index the body suits kUpdateZoneLeds; without one it suits kUpdateLeds.
std::vector<std::uint8_t> LedsBody(const std::vector<Colour>& colours, std::optional<std::uint32_t> zone = {}) {
  return RawClient::LedsBody(colours, zone);
}

class OpenRgbServerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, which tests read back with Port(). Controllers are
  // set before Start so the first client already sees them.
  void StartServer(std::vector<ControllerEntry> controllers, COpenRgbServer::Options options = {}) {
    options.port = 0;
    server_.SetControllers(std::move(controllers));
    ASSERT_TRUE(server_.Start(options)) << server_.Error();
  }
  // The callback fills events_ from the server's side, so readers take a copy under the same lock
  // instead of reading the vector while it grows.
  std::vector<ServerEvent> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t CountOf(ServerEvent::Kind kind) {
    std::size_t n = 0;
    for (const auto& e : Events()) n += e.kind == kind;
    return n;
  }
  // Packets are handled in order: once this is answered, everything sent before it was read.
  static void Sync(RawClient& client) { EXPECT_EQ(client.Ask(kRequestControllerCount), 1u); }

  std::mutex mutex_;
  std::vector<ServerEvent> events_;
  // server_ is declared after mutex_ and events_. The callback's state therefore exists before the
  // server can call it, and because members are destroyed in reverse order, the server goes first.
  COpenRgbServer server_{[this](ServerEvent e) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
  }};
};

TEST_F(OpenRgbServerTest, NegotiatesVersionsAndAnswersInTheClientsLayout) {
  StartServer({KeyboardEntry()});
  // Each asked version uses a fresh connection. The server always answers with its own version,
  // and controller data comes back in the older of the two layouts, so 5 and 99 both get the
  // newest one.
  for (std::uint32_t asked : {0u, 1u, 3u, 4u, 5u, 99u}) {
    RawClient client(server_.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask(kRequestProtocolVersion, BuildU32(asked)), kServerProtocolVersion) << asked;
    client.Send(0, kRequestControllerData, BuildU32(asked));
    auto answer = client.Receive();
    ASSERT_TRUE(answer) << asked;
    EXPECT_EQ(answer->second, BuildControllerData(KeyboardEntry().controller, std::min(asked, kServerProtocolVersion)))
        << asked;
  }
}

TEST_F(OpenRgbServerTest, HostileStreamsAreClosedAndBadRequestsChangeNothing) {
  StartServer({KeyboardEntry()});
  struct Closing {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto oversized = BuildPacket(0, kUpdateLeds, {});
  // Bytes 12 to 15 are the header's size field, set here to 0x7fffffff.
  oversized[12] = 0xff, oversized[13] = 0xff, oversized[14] = 0xff, oversized[15] = 0x7f;
  const Closing closing[] = {
      {"wrong magic", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'}},
      {"oversized body", oversized},
  };
  for (const Closing& c : closing) {
    RawClient client(server_.Port());
    client.SendRaw(c.bytes);
    EXPECT_TRUE(client.ClosedByServer()) << c.what;
  }

  RawClient client(server_.Port());
  // Switching to custom mode raises exactly one Mode event. Each ignored request below must leave
  // that count at 1, raise no Frame and keep the connection answering.
  client.Send(0, kSetCustomMode);
  Sync(client);
  ASSERT_EQ(CountOf(ServerEvent::Kind::Mode), 1u);
  struct Ignored {
    const char* what;
    std::uint32_t device;
    std::uint32_t id;
    std::vector<std::uint8_t> body;
  };
  // LED index 4 lies one past the four LEDs 0 to 3, and count 0xffff announces far more colours
  // than the 4 bytes present.
  const Ignored ignored[] = {
      {"unknown packet with a body", 0, 4242, std::vector<std::uint8_t>(300, 1)},
      {"controller that does not exist", 7, kUpdateLeds, LedsBody({{1, 2, 3}})},
      {"zone that does not exist", 0, kUpdateZoneLeds, LedsBody({{1, 2, 3}}, 2)},
      {"LED that does not exist", 0, kUpdateSingleLed, {4, 0, 0, 0, 1, 2, 3, 0}},
      {"count beyond the body", 0, kUpdateLeds, {10, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 0}},
      {"mode that does not exist", 0, kUpdateMode, BuildModeBody(9, KeyboardEntry().controller.modes[0], 0)},
      {"resize of a fixed zone", 0, kResizeZone, {0, 0, 0, 0, 50, 0, 0, 0}},
      {"data of a controller that does not exist", 3, kRequestControllerData, BuildU32(4)},
  };
  for (const Ignored& c : ignored) {
    client.Send(c.device, c.id, c.body);
    Sync(client);  // still connected, still answering
    EXPECT_EQ(CountOf(ServerEvent::Kind::Frame), 0u) << c.what;
    EXPECT_EQ(CountOf(ServerEvent::Kind::Mode), 1u) << c.what;
  }
  // More colours than LEDs: the first ones land, nothing is written past the end.
  client.Send(0, kUpdateLeds, LedsBody(std::vector<Colour>(500, {9, 9, 9})));
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ServerEvent::Kind::Frame) == 1; }));
  EXPECT_EQ(Events().back().colours, std::vector<Colour>(4, {9, 9, 9}));
}

TEST_F(OpenRgbServerTest, LedsReachTheDeviceOnlyInDirectModeAndReleaseWithTheLastClient) {
  StartServer({KeyboardEntry()});
  RawClient first(server_.Port());
  RawClient second(server_.Port());
  // Before custom mode, updates raise no frames.
  first.Send(0, kUpdateLeds, LedsBody({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
  Sync(first);
  EXPECT_TRUE(Events().empty()) << "an effect runs: no host frames";

  first.Send(0, kSetCustomMode);
  Sync(first);  // the two connections are read in no particular order
  // Zone 1 is the logo zone, LED 3. The single-LED body then sets LED 0 to red 0, green 0, blue 9.
  // Together they give the awaited frame {0,0,9}, {}, {}, {7,0,0}.
  second.Send(0, kUpdateZoneLeds, LedsBody({{7, 0, 0}}, 1));
  Sync(second);
  first.Send(0, kUpdateSingleLed, {0, 0, 0, 0, 0, 0, 9, 0});
  Sync(first);
  ASSERT_TRUE(WaitUntil([&] {
    const auto events = Events();
    return !events.empty() && events.back().kind == ServerEvent::Kind::Frame &&
           events.back().colours == std::vector<Colour>{{0, 0, 9}, {}, {}, {7, 0, 0}};
  }));
  // The shown colours are what the next reader gets.
  first.Send(0, kRequestControllerData, BuildU32(4));
  auto data = first.Receive();
  ASSERT_TRUE(data);
  // The last colour sits 4 bytes from the end, and its first byte is LED 3's red, 7.
  EXPECT_EQ(data->second[data->second.size() - 4], 7);

  first.Close();
  second.Send(0, kUpdateSingleLed, {1, 0, 0, 0, 5, 5, 5, 0});
  Sync(second);
  EXPECT_EQ(CountOf(ServerEvent::Kind::Released), 0u) << "the second client still drives it";
  second.Close();
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ServerEvent::Kind::Released) == 1; }));
  EXPECT_EQ(Events().back().controller, 0u);
}

TEST_F(OpenRgbServerTest, ModeRequestsAreBoundedAndSaveOnlyWhenAsked) {
  StartServer({KeyboardEntry()});
  RawClient client(server_.Port());
  // Asking for version 3 makes the mode bodies below use the layout with brightness fields.
  EXPECT_EQ(client.Ask(kRequestProtocolVersion, BuildU32(3)), kServerProtocolVersion);
  Mode wave = KeyboardEntry().controller.modes[0];
  wave.speed = 1000;
  wave.name = "renamed";
  client.Send(0, kUpdateMode, BuildModeBody(0, wave, 3));
  wave.speed = 3;
  client.Send(0, kSaveMode, BuildModeBody(0, wave, 3));
  Sync(client);
  // Both requests come over one connection, so their events arrive in order. The update's speed of
  // 1000 is clamped to the mode's maximum of 4, and the client's name is not taken.
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ServerEvent::Kind::Mode) == 2; }));
  const auto events = Events();
  EXPECT_FALSE(events[0].save);
  EXPECT_EQ(events[0].mode.speed, 4u) << "brought into the mode's range";
  EXPECT_EQ(events[0].mode.name, "Wave") << "our own name stays";
  EXPECT_TRUE(events[1].save);
  EXPECT_EQ(events[1].mode.speed, 3u);
}

TEST_F(OpenRgbServerTest, FloodIsCoalescedToTheDevicesRateKeepingTheLatestColours) {
  std::atomic<std::uint64_t> now{1000};
  COpenRgbServer::Options options;
  // The server reads time only from this clock, which stays fixed until the test moves it.
  options.clock = [&now] { return now.load(); };
  StartServer({KeyboardEntry(50)}, options);
  RawClient client(server_.Port());
  client.Send(0, kSetCustomMode);
  // All 200 updates set LED 0 with red going from 1 to 200. The first frame goes out at once, and
  // later changes wait for the 50 ms interval.
  for (int i = 1; i <= 200; ++i) client.Send(0, kUpdateSingleLed, {0, 0, 0, 0, std::uint8_t(i), 0, 0, 0});
  Sync(client);
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ServerEvent::Kind::Frame) >= 1; }));
  Sync(client);
  EXPECT_EQ(CountOf(ServerEvent::Kind::Frame), 1u) << "no second frame before the interval";

  // Once the clock passes the interval, one frame carries the newest colour, red 200. After that,
  // nothing changed, so no further frame follows.
  now += 50;
  Sync(client);
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ServerEvent::Kind::Frame) == 2; }));
  EXPECT_EQ(Events().back().colours[0].red, 200) << "the latest colours";
  Sync(client);
  EXPECT_EQ(CountOf(ServerEvent::Kind::Frame), 2u) << "nothing new to send";
}

TEST_F(OpenRgbServerTest, ClientsHearOfANewDeviceList) {
  StartServer({KeyboardEntry()});
  RawClient a(server_.Port());
  RawClient b(server_.Port());
  // Both clients are answered before the list changes, so both are registered and both receive the
  // notice.
  Sync(a);
  Sync(b);
  server_.SetControllers({KeyboardEntry(), KeyboardEntry()});
  for (RawClient* client : {&a, &b}) {
    // The notice arrives unprompted, ahead of the count answer, which now reports two controllers.
    auto note = client->Receive();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->first.id, std::uint32_t(kDeviceListUpdated));
    EXPECT_EQ(client->Ask(kRequestControllerCount), 2u);
  }
}

TEST_F(OpenRgbServerTest, AClientThatNeverReadsIsDropped) {
  // Large answers to small requests: what waits for the client outgrows the
  // socket buffers quickly.
  ControllerEntry big = KeyboardEntry();
  // Two thousand LEDs with long names make each controller data answer large. A thousand pipelined
  // requests that greedy never reads soon exceed maxPendingOutput of 64 KiB.
  big.controller.zones = {MakeZone("Keys", kZoneLinear, 2000)};
  big.controller.leds.assign(2000, "Some long LED name");
  big.controller.colours.assign(2000, {});
  COpenRgbServer::Options options;
  options.maxPendingOutput = 64 * 1024;
  StartServer({big}, options);
  RawClient greedy(server_.Port());
  RawClient polite(server_.Port());
  const auto request = BuildPacket(0, kRequestControllerData, BuildU32(4));
  std::vector<std::uint8_t> many;
  for (int i = 0; i < 1000; ++i) many.insert(many.end(), request.begin(), request.end());
  greedy.SendRaw(many);
  // Greedy is dropped and polite stays: the server keeps one client and still answers it.
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 1; }));
  Sync(polite);
}

}  // namespace
}  // namespace koru::openrgb
