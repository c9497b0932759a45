#pragma once
// Reading the driver's text answers. An answer is looked at up to its first
// NUL and at most kMaxAnswerLength characters; anything but a number there
// (blanks around it allowed) is no value, so the read counts as failed.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace koru::audio {

// A finite decimal number ("-3.50", "12", "1e-2").
std::optional<double> ParseDecimal(std::string_view answer);
// A whole number within 32 bits ("7", "7.0"; not "7.5").
std::optional<int32_t> ParseInteger(std::string_view answer);
// "GetSupportFeature": at least seven comma-separated whole numbers; items 0, 4 and 6.
std::optional<std::array<uint32_t, 3>> ParseFeatures(std::string_view answer);

}  // namespace koru::audio
