#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "sim/SimulatedAudioBackend.h"

using koru::audio::AudioDevice;
using koru::audio::AudioResult;
using koru::audio::Flow;
using koru::sim::SimulatedAudioBackend;

namespace {

// The page's user-interface thread writes while a refresh reads on another
// thread, and the headset comes and goes meanwhile: every read answers a value
// that was written (never a torn or foreign one) or NoDevice.
TEST(SimulatedAudioBackendThreadTest, ConcurrentWritesReadsAndPlugsStayConsistent) {
  constexpr uint16_t kVendor = 0x0C76, kProduct = 0x1630;
  constexpr int kRounds = 2000;
  SimulatedAudioBackend backend(kVendor, kProduct);
  ASSERT_EQ(backend.Open({kVendor, kProduct, {}}), AudioResult::Ok);
  AudioDevice capture;
  ASSERT_EQ(backend.DeviceAt(Flow::Capture, 0, capture), AudioResult::Ok);

  std::atomic<bool> writerDone{false};
  std::thread writer([&] {
    for (int i = 1; i <= kRounds; ++i) {
      backend.Write(capture, "VolumeScalarControl", -1, i % 2 == 0 ? 0.25f : 0.75f);
      if (i % 100 == 0) {
        backend.SetPresent(false);
        backend.SetPresent(true);
        backend.Open({kVendor, kProduct, {}});
      }
    }
    writerDone = true;
  });

  int reads = 0;
  while (!writerDone || reads < kRounds) {
    std::string answer;
    const AudioResult result = backend.Read(capture, "VolumeScalarControl", -1, answer);
    if (result == AudioResult::Ok) {
      ASSERT_TRUE(answer == "0.5" || answer == "0.25" || answer == "0.75") << answer;
    } else {
      ASSERT_EQ(result, AudioResult::NoDevice);
    }
    ++reads;
  }
  writer.join();
  backend.Open({kVendor, kProduct, {}});
  EXPECT_EQ(backend.Value(Flow::Capture, "VolumeScalarControl"), "0.25");
}

}  // namespace
