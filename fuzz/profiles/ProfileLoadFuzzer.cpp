// Feeds arbitrary bytes to everything that loads profile data: profile files
// (every getter of every kind, then a save), the factory template behind them,
// and the profile list with its operations. Nothing may crash, throw or write
// outside the scratch folder.
#include "profiles/CHs6533Profiledata.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileListStore.h"

#include "fuzz/support/ScratchFolder.h"

#include <cstdint>
#include <string>

namespace {

// The template is rewritten before every input. Its single device entry carries each section the
// getters read: light info, key list, DPI stages, system stages, EQ values and custom light
// colors. In modes 0 and 2 the fuzzed file is therefore the only malformed one. Mode 1 overwrites
// the template with the input.
constexpr const char* kTemplate = R"({"Device": [{"LightInfo": {"Red": 1}, "KeyList": [{"Assignment": 3}],
  "DPIStages": {"StageActive": 1, "StageDPIs": [{"StageDPIX": 2}]}, "SystemSetStages": {"EqType": 2},
  "EQHzValueInfo": [[], [{"value": 7}]], "CustomLightMode": {"LightColorInfo": [[{"Red": 5}]]}}]})";
// This is well-formed JSON, but its values have the wrong type or shape: a string for Red, a bare
// number inside KeyList, an empty array as a DPI stage, and a number where the template has an
// array for EQHzValueInfo.
constexpr const char* kSparseProfile = R"({"Device": [{"LightInfo": {"Red": "x"}, "KeyList": [{}, 5],
  "DPIStages": {"StageDPIs": [[]]}, "SystemSetStages": {"CustomEqSeletIndex": 9}, "EQHzValueInfo": 1}]})";

// The three paths are set before either load, and the shared getters run only after both loads.
// The key list is fed back through SetKeyList, so the setter receives whatever the getter built
// from damaged input.
template <class Profile>
Profile& Loaded(Profile& profile, const std::string& templatePath, const std::string& path) {
  profile.SetTemplatePath(templatePath);
  profile.SetProfilePath(path);
  profile.SetLightLibraryPath(path);
  profile.LoadSection(path);
  profile.LoadLightLibrary(path);
  profile.GetLightInfo();
  profile.GetAudioLightInfo();
  profile.GetLightList();
  profile.GetCustomLightEffect();
  profile.SetKeyList(profile.GetKeyList());
  return profile;
}

// The same file pair is loaded into a keyboard, a mouse and a headset profile. Each round-trips
// getters of its own kind into the matching setters. Only the headset part ends in Save, which
// writes to the profile path inside the scratch folder.
void LoadEveryKind(const std::string& templatePath, const std::string& path) {
  CKeyboardProfiledata keyboard;
  Loaded(keyboard, templatePath, path);
  keyboard.SetKeyboardSystemStages(keyboard.GetKeyboardSystemStages());
  keyboard.GetFnKeysetFlag();
  keyboard.SetCustomLightColors(1, keyboard.GetCustomLightColors(0, 170));
  keyboard.GetCustomLightGroupIndex();

  CMouseProfiledata mouse;
  Loaded(mouse, templatePath, path);
  mouse.SetDpiStages(mouse.GetDpiStages());
  mouse.SetMouseSystemStages(mouse.GetMouseSystemStages());
  mouse.GetCorrectInfo();

  CHs6533Profiledata headset;
  Loaded(headset, templatePath, path);
  // eqType and customEqSelectIndex come straight from the parsed file, so fuzzed index values
  // reach GetEqValues and GetCustomEqValues.
  const HeadsetSystemSetStages stages = headset.GetSystemSetStages();
  headset.GetEqValues(stages.eqType);
  headset.GetCustomEqValues(stages.customEqSelectIndex);
  headset.SetCustomEqNames(headset.GetCustomEqNames());
  headset.Save();
}

// The list operations run in one fixed order, starting with InitProfileList. The loop then passes
// every index below ReadProfileCount to GetProfilePathAt, and the count is read again on each
// pass.
void RunListOperations(const koru::fuzz::ScratchFolder& fixture) {
  koru::MemoryListView combo;
  koru::ProfileListStore store(combo);
  store.SetDeviceKind(7);
  store.SetFolders(fixture.Path(""), fixture.Path("template.Json"));
  store.InitProfileList();
  store.CopyProfile();
  store.RenameProfile("renamed");
  store.ImportProfile(fixture.Path("input.json"));
  store.ResetProfile();
  store.DeleteProfile();
  for (int i = 0; i < store.ReadProfileCount(); ++i) store.GetProfilePathAt(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const koru::fuzz::ScratchFolder fixture("koru-profiles-fuzz");
  if (size == 0) return 0;
  fixture.Reset();
  // The first byte picks the mode modulo 3 (0x05 gives mode 2) and is then dropped from the
  // payload.
  const uint8_t mode = data[0] % 3;
  ++data;
  --size;
  const std::string templatePath = fixture.Path("template.Json");
  const std::string profilePath = fixture.Path("p.Json");
  using koru::fuzz::WriteBytes;
  // The template is written for every mode first; mode 1 then replaces it with the input.
  WriteBytes(templatePath, kTemplate);
  switch (mode) {
    case 0:  // a profile file
      WriteBytes(profilePath, data, size);
      LoadEveryKind(templatePath, profilePath);
      break;
    case 1: {  // the template behind a profile of bad values
      WriteBytes(templatePath, data, size);
      WriteBytes(profilePath, kSparseProfile);
      LoadEveryKind(templatePath, profilePath);
      break;
    }
    default:  // the profile list, and a file offered for import
      WriteBytes(fixture.Path(koru::ProfileListStore::kListFileName), data, size);
      WriteBytes(fixture.Path("input.json"), data, size);
      WriteBytes(fixture.Path("2024_01_01_00_00_00_000.Json"), data, size);
      RunListOperations(fixture);
      break;
  }
  return 0;
}
