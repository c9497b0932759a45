#pragma once
// The audio companion's colour styles: four named styles, each a red, green
// and blue level 0..9, and the one in use. They are kept in "AudioFile.json"
// ({"Device": {"AudioLightInfo": {...}}}) in the user's data folder; the
// factory copy lies in "DefaultData".
//
// Reading takes every key that is there with the right type, numbers brought
// into their range, and keeps the previous value for the others, so a damaged
// or older file never gives levels the companion cannot show. Writing keeps
// the file's other keys.
#include <json/json.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace koru {

struct AudioStyleSet {
  static constexpr int kStyles = 4;
  static constexpr int kMaxLevel = 9;

  int active = 0;
  std::array<std::string, kStyles> names;
  // Red, green, blue of each style.
  std::array<std::array<uint8_t, 3>, kStyles> levels{};

  bool operator==(const AudioStyleSet&) const = default;
};

class AudioStyleFile {
 public:
  static constexpr const char* kFileName = "AudioFile.json";
  // The name a style gets back when its name is emptied: "第一组" … "第四组".
  static const std::string& DefaultName(int style);

  // The keys of `document`'s "Device"/"AudioLightInfo" over `into`.
  static void Read(const Json::Value& document, AudioStyleSet& into);
  // `set` into the document's "Device"/"AudioLightInfo"; other keys stay.
  static void Put(const AudioStyleSet& set, Json::Value& document);

  // The user's copy (the factory copy when there is none yet), over `into`;
  // false when neither could be read.
  static bool Load(AudioStyleSet& into);
  // Written into the user's copy (temporary file and rename).
  static bool Save(const AudioStyleSet& set);
  // The factory copy over the user's copy, then read again.
  static bool ResetToFactory(AudioStyleSet& into);
  static std::string UserPath();
  static std::string FactoryPath();

  // What the companion takes (copy data kind 10): 40 bytes, the active
  // style's red, green and blue as little-endian 32-bit integers, the rest
  // zero. A green of 0 goes as 1.
  static std::vector<uint8_t> CompanionBlock(const AudioStyleSet& set);
};

}  // namespace koru
