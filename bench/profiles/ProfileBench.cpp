// File work of the profiles: loading and saving a full keyboard profile (170
// keys, custom light groups) and the file work of one profile switch (record
// the selection in the list, load the new profile, read its records).
#include "bench/support/ScratchFolder.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileFolders.h"
#include "profiles/ProfileListStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using koru::bench::ScratchFolder;

// The keyboard page's reads after a load.
void ReadAllRecords(CKeyboardProfiledata& profile, int groups) {
  // DoNotOptimize keeps each getter's result alive, so the compiler cannot drop the reads the
  // benchmark is meant to time.
  benchmark::DoNotOptimize(profile.GetLightInfo());
  benchmark::DoNotOptimize(profile.GetAudioLightInfo());
  benchmark::DoNotOptimize(profile.GetLightList());
  benchmark::DoNotOptimize(profile.GetKeyList());
  benchmark::DoNotOptimize(profile.GetKeyboardSystemStages());
  benchmark::DoNotOptimize(profile.GetFnKeysetFlag());
  // 170 colours per group, the same count MakeFullKeyboardProfile paints.
  for (int group = 0; group < groups; ++group) benchmark::DoNotOptimize(profile.GetCustomLightColors(group, 170));
}

// A keyboard profile made from the factory template with `groups` custom light groups painted.
std::string MakeFullKeyboardProfile(const std::string& folder, const std::string& name, int groups) {
  CKeyboardProfiledata profile;
  profile.SetTemplatePath(koru::DefaultTemplatePath("keyboard"));
  profile.SetProfilePath(folder + name);
  // The scratch folder is new, so this load runs on a path nothing has been saved to yet; the Save
  // below writes the file there.
  profile.LoadSection(profile.GetProfilePath());
  std::vector<LightColor> colours(170);
  for (int group = 0; group < groups; ++group) {
    for (size_t k = 0; k < colours.size(); ++k)
      colours[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(group * 40), static_cast<uint8_t>(255 - k), 255};
    profile.SetCustomLightColors(group, colours);
  }
  profile.Save();
  return profile.GetProfilePath();
}

void BM_LoadKeyboardProfile(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  ScratchFolder folder("koru-profiles-bench");
  // The file is written before the timed loop, so only the load and the reads are measured.
  const std::string path = MakeFullKeyboardProfile(folder.path(), "load.Json", groups);
  CKeyboardProfiledata profile;
  profile.SetTemplatePath(koru::DefaultTemplatePath("keyboard"));
  profile.SetProfilePath(path);
  for (auto _ : state) {
    // The same object reloads the same file each iteration, so every pass parses the whole file
    // again.
    profile.LoadSection(path);
    ReadAllRecords(profile, groups);
  }
  // Integer division rounds down: 5000 bytes is labelled "4 KiB".
  state.SetLabel(std::to_string(std::filesystem::file_size(path) / 1024) + " KiB");
}
BENCHMARK(BM_LoadKeyboardProfile)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_SaveKeyboardProfile(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  ScratchFolder folder("koru-profiles-bench");
  const std::string path = MakeFullKeyboardProfile(folder.path(), "save.Json", groups);
  CKeyboardProfiledata profile;
  profile.SetTemplatePath(koru::DefaultTemplatePath("keyboard"));
  profile.SetProfilePath(path);
  profile.LoadSection(path);
  LightInfoData light = profile.GetLightInfo();
  for (auto _ : state) {
    // Changing a value before each save means every save writes a profile that differs from the
    // last one.
    ++light.red;
    profile.SetLightInfo(light);
    // After SkipWithError the benchmark loop ends at its next check, so a failed save stops the
    // run.
    if (!profile.Save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveKeyboardProfile)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// Switching between two full keyboard profiles of a list of ten.
void BM_ProfileSwitch(benchmark::State& state) {
  ScratchFolder folder("koru-profiles-bench");
  koru::MemoryListView view;
  koru::ProfileListStore store(view);
  store.SetDeviceKind(1);
  store.SetFolders(folder.path(), koru::DefaultTemplatePath("keyboard"));
  store.InitProfileList();
  // Nine profiles are added after the initial list.
  for (int i = 1; i < 10; ++i) store.AddProfile();
  for (int i = 0; i < 2; ++i) {
    const std::string path = store.GetProfilePathAt(i);
    // The store's path starts with the folder path; cutting that prefix off leaves the name that
    // MakeFullKeyboardProfile appends back. Only the first two profiles, the two the loop
    // alternates between, get full content.
    MakeFullKeyboardProfile(folder.path(), path.substr(folder.path().size()), 1);
  }
  CKeyboardProfiledata profile;
  profile.SetTemplatePath(koru::DefaultTemplatePath("keyboard"));
  int index = 0;
  for (auto _ : state) {
    // This alternates 1, 0, 1, … so the first iteration already switches away from profile 0.
    index = 1 - index;
    if (!store.SelectProfile(index, false)) state.SkipWithError("select failed");
    // The path comes from the store's recorded selection, so the load follows what SelectProfile
    // stored.
    profile.SetProfilePath(store.ProfilePath(store.GetSelectedUuid()));
    profile.LoadSection(profile.GetProfilePath());
    ReadAllRecords(profile, 1);
  }
}
BENCHMARK(BM_ProfileSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
