// One pass of the light thread over the keyboard's 170 lights, for each of
// its effects (the audio effect once per style, fed a block every pass).
#include <benchmark/benchmark.h>

#include <vector>

#include "devices/core/KeyboardEffects.h"
#include "devices/core/LightingEngine.h"

namespace {

constexpr int kLights = 170;

// The arguments are the effect number and the style; the engine is built and configured once,
// outside timing, and each iteration times a single AnimateOneTick over all 170 lights.
void BM_KeyboardEffectPass(benchmark::State& state) {
  const auto effect = static_cast<uint8_t>(state.range(0));
  const auto style = static_cast<uint8_t>(state.range(1));
  koru::CLightingEngine engine;
  engine.SetLightCount(kLights);
  koru::CKeyboardEffects effects(engine);
  engine.SetLightInfo({.selectItem = effect, .light = 4, .speed = 4, .fx = 1, .multiColor = 1});
  engine.SetAudioLightInfo({.audioMode = style, .fgColorR = 255, .sevenColorFlags = 1});
  engine.ResetEffectState();
  std::vector<int32_t> levels(25);
  // The 25 levels rise in steps of 80, from 0 to 1920, and the same block is queued before every
  // pass, but only when the effect under test is the audio one.
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = int32_t(i * 80);
  int pass = 0;
  for (auto _ : state) {
    if (effect == koru::CKeyboardEffects::kAudioEffect) engine.QueueAudioLevels(levels.data(), 25);
    // Every eighth pass queues a key event, and pass has already been incremented when it is read:
    // pass 0 queues key 1 down, pass 8 queues key 9 up, pass 16 queues key 17 down, so presses and
    // releases alternate.
    if (pass++ % 8 == 0) engine.QueueKeyEvent(pass % 126, (pass / 8) % 2 == 0);
    engine.AnimateOneTick();
    // Reading the last light's packed colour keeps the pass's result in use, so the work is not
    // optimised away.
    benchmark::DoNotOptimize(engine.Frame().GetPacked(kLights - 1));
  }
}

void EveryEffect(benchmark::internal::Benchmark* bench) {
  for (int effect :
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 25, 26, 27, 30, 32, 33, 34})
    bench->Args({effect, 0});
  // Effect 29 is registered once for each style from 0 to 6, while every effect in the list above
  // runs with style 0 only.
  for (int style = 0; style < 7; ++style) bench->Args({29, style});
}
BENCHMARK(BM_KeyboardEffectPass)->ArgNames({"effect", "style"})->Apply(EveryEffect);

}  // namespace
