/*
 * Loads, saves and resets a set of audio light styles kept in a JSON file under
 * Device/AudioLightInfo, preferring a user copy over a factory copy. Read and Put convert between
 * the JSON members and AudioStyleSet, keeping values in range. CompanionBlock packs the active
 * style's levels into a fixed 40-byte block.
 */
#include "profiles/AudioStyleFile.h"

#include <algorithm>

#include "profiles/CheckedValue.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileFolders.h"

namespace koru {
namespace {

constexpr const char* kDevice = "Device";
constexpr const char* kInfo = "AudioLightInfo";
constexpr const char* kActive = "nAudioStyle";
constexpr const char* kNameKeys[] = {"nStyleName1", "nStyleName2", "nStyleName3", "nStyleName4"};
// Red, green, blue keys of each style.
constexpr const char* kLevelKeys[AudioStyleSet::kStyles][3] = {{"nStyleR0", "nStyleG0", "nStyleB0"},
                                                               {"nStyleR1", "nStyleG1", "nStyleB1"},
                                                               {"nStyleR2", "nStyleG2", "nStyleB2"},
                                                               {"nStyleR3", "nStyleG3", "nStyleB3"}};
constexpr size_t kBlockSize = 40;

// Stores the value little-endian in the four bytes of 32-bit word `word`: 0x0102 at word 1 fills
// bytes 4 to 7 with 02 01 00 00.
void PutWord(std::vector<uint8_t>& block, size_t word, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) block[word * 4 + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Any style outside 0 to kStyles - 1 gets an empty name.
const std::string& AudioStyleFile::DefaultName(int style) {
  static const std::string names[] = {"第一组", "第二组", "第三组", "第四组"};
  static const std::string none;
  return style >= 0 && style < AudioStyleSet::kStyles ? names[style] : none;
}

// A member that is missing or of another type leaves the matching field of into as it was, so into
// should already hold defaults.
void AudioStyleFile::Read(const Json::Value& document, AudioStyleSet& into) {
  const Json::Value& info = Member(Member(document, kDevice), kInfo);
  if (!info.isObject()) return;
  // Numbers out of range are brought into it; values of another type are left out.
  int64_t value = 0;
  // Bounds of plus or minus 2^53 let any integer a double holds exactly pass, so out-of-range
  // values reach the clamp: nAudioStyle 7 becomes kStyles - 1 and -2 becomes 0.
  constexpr int64_t kAny = int64_t{1} << 53;
  if (ReadInteger(Member(info, kActive), -kAny, kAny, value))
    into.active = static_cast<int>(std::clamp<int64_t>(value, 0, AudioStyleSet::kStyles - 1));
  for (int style = 0; style < AudioStyleSet::kStyles; ++style) {
    const Json::Value& name = Member(info, kNameKeys[style]);
    if (name.isString()) into.names[static_cast<size_t>(style)] = name.asString();
    for (int c = 0; c < 3; ++c) {
      if (ReadInteger(Member(info, kLevelKeys[style][c]), -kAny, kAny, value))
        into.levels[static_cast<size_t>(style)][static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::clamp<int64_t>(value, 0, AudioStyleSet::kMaxLevel));
    }
  }
}

void AudioStyleFile::Put(const AudioStyleSet& set, Json::Value& document) {
  // Put keeps every other member of the document and overwrites all style keys, so a user file
  // that lacks some of them has all of them after a save.
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  Json::Value& info = ObjectMember(ObjectMember(document, kDevice), kInfo);
  info[kActive] = set.active;
  for (int style = 0; style < AudioStyleSet::kStyles; ++style) {
    info[kNameKeys[style]] = set.names[static_cast<size_t>(style)];
    for (int c = 0; c < 3; ++c)
      info[kLevelKeys[style][c]] = set.levels[static_cast<size_t>(style)][static_cast<size_t>(c)];
  }
}

std::string AudioStyleFile::UserPath() {
  const std::string folder = UserDataFolder();
  return folder.empty() ? std::string() : folder + kFileName;
}

std::string AudioStyleFile::FactoryPath() {
  const std::string folder = FactoryDataFolder();
  return folder.empty() ? std::string() : folder + kFileName;
}

bool AudioStyleFile::Load(AudioStyleSet& into) {
  Json::Value document;
  const std::string user = UserPath();
  // A user file that does not read as Ok falls back to the factory file. The result is false only
  // when neither file reads, and into is then left untouched.
  if (!user.empty() && JsonFile::ReadJson(user, document) == JsonFileState::Ok) {
    Read(document, into);
    return true;
  }
  const std::string factory = FactoryPath();
  if (factory.empty() || JsonFile::ReadJson(factory, document) != JsonFileState::Ok) return false;
  Read(document, into);
  return true;
}

bool AudioStyleFile::Save(const AudioStyleSet& set) {
  const std::string user = UserPath();
  if (user.empty()) return false;
  Json::Value document;
  // A user copy that is no JSON is replaced, but kept aside first.
  const JsonFileState state = JsonFile::ReadJson(user, document);
  if (state == JsonFileState::Unreadable) return false;
  // A malformed copy is set aside first; if that fails, nothing is written.
  if (state == JsonFileState::Malformed && JsonFile::KeepAside(user).empty()) return false;
  Put(set, document);
  return JsonFile::WriteJson(user, document);
}

bool AudioStyleFile::ResetToFactory(AudioStyleSet& into) {
  Json::Value factory;
  const std::string factoryPath = FactoryPath();
  const std::string user = UserPath();
  if (factoryPath.empty() || user.empty() || JsonFile::ReadJson(factoryPath, factory) != JsonFileState::Ok)
    return false;
  // The whole factory document replaces the user file, dropping any extra members the user copy
  // had; into is updated only after the write has succeeded.
  if (!JsonFile::WriteJson(user, factory)) return false;
  Read(factory, into);
  return true;
}

std::vector<uint8_t> AudioStyleFile::CompanionBlock(const AudioStyleSet& set) {
  std::vector<uint8_t> block(kBlockSize, 0);
  // An active index outside the style range packs style 0 instead.
  const int active = set.active >= 0 && set.active < AudioStyleSet::kStyles ? set.active : 0;
  const auto& rgb = set.levels[static_cast<size_t>(active)];
  PutWord(block, 0, rgb[0]);
  // Green is never sent as 0: levels {0, 0, 5} give the words 0, 1 and 5, and bytes 12 to 39 stay
  // zero.
  PutWord(block, 1, rgb[1] == 0 ? 1 : rgb[1]);
  PutWord(block, 2, rgb[2]);
  return block;
}

}  // namespace koru
