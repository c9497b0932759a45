#pragma once
// The colour picker's file, "color_option_info.config" in the user's data
// folder (its factory copy in "DefaultData"): twenty preset colours, twenty
// collected ones with the marks of the slots that hold one, and the slot
// selected in each row. Colours are ARGB words written as eight upper-case
// hexadecimal digits ("FF00FF00" is opaque green).
#include <json/json.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

struct ColourOptions {
  static constexpr int kSlots = 20;
  static constexpr int kDefaultPreset = 4;
  static constexpr int kDefaultCollected = 0;
  // A slot without a colour in the file keeps the one the layout gives it.
  std::array<std::optional<uint32_t>, kSlots> presets;
  std::array<std::optional<uint32_t>, kSlots> collected;
  std::array<bool, kSlots> collectedFilled{};  // "UserData" "1"
  // Nothing when the file has no usable number (missing, or no slot).
  std::optional<int> presetSelected;
  std::optional<int> collectedSelected;
  bool operator==(const ColourOptions&) const = default;
};

class ColourOptionFile {
 public:
  static constexpr const char* kFileName = "color_option_info.config";

  // Hexadecimal text of at most eight digits; anything else is 0.
  static uint32_t ParseColour(const Json::Value& text);
  static std::string ColourText(uint32_t argb);

  // False for a document without the "coloroptioninfo" object.
  static bool Parse(const Json::Value& document, ColourOptions& out);
  static Json::Value ToJson(const ColourOptions& options);

  // The user's file; when it is missing, damaged or empty, the factory copy
  // replaces it first (checked, through a temporary file). Nothing usable in
  // either: every slot keeps the layout's colour.
  static ColourOptions Load(const std::string& userPath, const std::string& factoryPath);
  // The whole file, through a temporary file and a rename.
  static bool Save(const std::string& userPath, const ColourOptions& options);
};

}  // namespace koru
