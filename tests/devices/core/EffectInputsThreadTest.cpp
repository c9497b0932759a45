// Key events, audio blocks and resets from other threads while the light
// thread steps the keyboard's effects: they only meet in the engine's queue.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devices/core/KeyboardEffects.h"
#include "devices/core/LightThread.h"
#include "devices/core/LightingEngine.h"
#include "tests/support/WaitUntil.h"

namespace {

using koru::CLightingEngine;

TEST(EffectInputsThreadTest, InputsFromOtherThreadsReachTheEffectsOnlyOnTheLightThread) {
  CLightingEngine engine;
  engine.SetLightCount(170);
  koru::CKeyboardEffects effects(engine);
  engine.SetAudioLightInfo({.audioMode = 2});
  std::atomic<int> passes{0};
  koru::CLightThread thread;
  // Each light-thread pass increments passes before running the engine. The main thread counts
  // these passes to know that inputs have had a chance to be drained.
  thread.Start(
      [&] {
        ++passes;
        return engine.RunPass({.open = true});
      },
      "test light thread ended");

  // Six effects are switched in while the producer threads are still queueing.
  const uint8_t shown[] = {7, 9, 25, 29, 30, 13};
  std::thread keys([&] {
    // There are 400 key events over all 170 keys; every third one (i % 3 == 0) is a release.
    for (int i = 0; i < 400; ++i) engine.QueueKeyEvent(i % 170, i % 3 != 0);
  });
  std::thread audio([&] {
    // Each of the 200 rounds queues a block of 25 levels and a block of 6 peaks.
    std::vector<int32_t> levels(25, 1800);
    const int32_t peaks[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 200; ++i) {
      engine.QueueAudioLevels(levels.data(), 25);
      engine.QueueAudioPeaks(peaks, 6);
    }
  });
  for (uint8_t effect : shown) {
    // Each switch sets the record and resets the effect state from this thread. The test then
    // waits for at least three more passes, so the light thread runs the new effect while inputs
    // keep arriving.
    engine.SetLightInfo({.selectItem = effect, .light = 4, .speed = 4, .multiColor = 1});
    engine.ResetEffectState();
    const int seen = passes.load();
    ASSERT_TRUE(koru::test::WaitUntil([&] { return passes.load() > seen + 2; }));
  }
  keys.join();
  audio.join();
  // After both producers finish, further passes are awaited so the light thread can drain what is
  // still queued before it stops.
  const int seen = passes.load();
  ASSERT_TRUE(koru::test::WaitUntil([&] { return passes.load() > seen + 2; }));
  thread.Stop();
  EXPECT_TRUE(engine.TakeInputs().empty()) << "every pass drains the queue";
}

}  // namespace
