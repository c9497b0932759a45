#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim/SimulatedAudioBackend.h"

using koru::audio::AudioCard;
using koru::audio::AudioResult;
using koru::sim::SimulatedAudioBackend;

namespace {

// The page's user-interface thread writes while a refresh reads on another
// thread, and the headset comes and goes meanwhile: every read answers a value
// that was written (never a torn or foreign one) or NoDevice, and the last
// writes stand at the end.
TEST(SimulatedAudioBackendThreadTest, ConcurrentWritesReadsAndPlugsStayConsistent) {
  constexpr uint16_t kVendor = 0x0C76, kProduct = 0x1630;
  constexpr int kRounds = 2000;
  SimulatedAudioBackend backend(kVendor, kProduct);
  AudioCard card;
  ASSERT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::Ok);
  ASSERT_EQ(backend.SetMicrophoneLevel(0), AudioResult::Ok);

  std::atomic<bool> writerDone{false};
  std::thread writer([&] {
    for (int i = 1; i <= kRounds; ++i) {
      backend.SetMicrophoneLevel(i % 2 == 0 ? 20 : 80);
      backend.SetBandGain(i % 10, i % 2 == 0 ? -5 : 5);
      if (i % 100 == 0) {
        backend.SetPresent(false);
        backend.SetPresent(true);
        AudioCard found;
        backend.FindCard(kVendor, kProduct, found);
      }
    }
    writerDone = true;
  });

  int reads = 0;
  while (!writerDone || reads < kRounds) {
    int level = -1;
    const AudioResult result = backend.GetMicrophoneLevel(level);
    if (result == AudioResult::Ok) {
      ASSERT_TRUE(level == 0 || level == 20 || level == 80) << level;
    } else {
      ASSERT_EQ(result, AudioResult::NoDevice);
    }
    int gain = -1;
    const AudioResult bandResult = backend.GetBandGain(reads % 10, gain);
    if (bandResult == AudioResult::Ok) {
      ASSERT_TRUE(gain == 0 || gain == 5 || gain == -5) << gain;
    }
    ++reads;
  }
  writer.join();

  int level = -1;
  ASSERT_EQ(backend.GetMicrophoneLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 20);  // kRounds is even
  for (int band = 0; band < 10; ++band) {
    int gain = 0;
    ASSERT_EQ(backend.GetBandGain(band, gain), AudioResult::Ok);
    EXPECT_EQ(gain, band % 2 == 0 ? -5 : 5) << band;
  }
}

}  // namespace
