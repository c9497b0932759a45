// Cost of learning an interface's layout (done on every open) and of decoding
// one report's buttons (done for every report the sync threads receive).
#include <benchmark/benchmark.h>

#include "platform/hid/HidParser.h"
#include "tests/platform/HidDescriptorSamples.h"

using namespace koru::hid;

// Each iteration parses the whole sample descriptor into the same collections vector, reusing it
// from run to run.
static void BM_ParseMultiCollectionDescriptor(benchmark::State& state) {
  const samples::Bytes descriptor = samples::MultiCollectionInterface();
  std::vector<TopLevelCollection> collections;
  for (auto _ : state) {
    bool ok = ParseReportDescriptor(descriptor, collections);
    benchmark::DoNotOptimize(ok);
  }
  // Recording iterations times descriptor size lets the library report parsing throughput in bytes
  // per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * descriptor.size()));
}
BENCHMARK(BM_ParseMultiCollectionDescriptor);

// The boot keyboard descriptor is parsed once, before timing; the timed loop only decodes the
// usages of one fixed report.
static void BM_GetUsagesBootKeyboard(benchmark::State& state) {
  std::vector<TopLevelCollection> collections;
  if (!ParseReportDescriptor(samples::kBootKeyboard, collections)) {
    state.SkipWithError("descriptor refused");
    return;
  }
  const PreparsedData& keyboard = *collections[0].preparsed;
  const std::vector<uint8_t> report = {0x00, 0x22, 0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  uint16_t usages[14];
  for (auto _ : state) {
    // length is set back to 14, the capacity of usages, before every call, because it is passed by
    // pointer and the call may change it.
    uint32_t length = 14;
    Status status = keyboard.GetUsages(ReportType::Input, 0x07, 0, usages, &length, report);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(usages);
  }
}
BENCHMARK(BM_GetUsagesBootKeyboard);
