/*
 * Turns a driver's text answer into a number. Each public function bounds the whole answer once,
 * then strips blanks and requires a finite decimal that fills the rest exactly. Integers and
 * feature words add whole-number and range checks on top.
 */
#include "audio/PropertyText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/IAudioBackend.h"

namespace koru::audio {

namespace {

// Cut at kMaxAnswerLength first, then at the first NUL within that.
std::string_view Bounded(std::string_view answer) {
  answer = answer.substr(0, kMaxAnswerLength);
  return answer.substr(0, answer.find('\0'));
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// from_chars accepts no leading plus, so one is dropped here. The whole trimmed text must be
// consumed and the value must be finite: "12 " gives 12, while "12a", "" and "inf" give none.
std::optional<double> Number(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Rejects fractions and anything outside int32: "7.0" gives 7, while "7.5" and "3000000000" give
// none.
std::optional<int32_t> Whole(std::string_view text) {
  const std::optional<double> value = Number(text);
  if (!value || *value != std::trunc(*value) || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*value);
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view answer) { return Number(Bounded(answer)); }

std::optional<int32_t> ParseInteger(std::string_view answer) { return Whole(Bounded(answer)); }

// Each comma-separated item must be a whole number from 0 to the uint32 maximum, with blanks
// around it allowed; an empty item fails the whole answer. More than seven items are fine:
// "1,2,3,4,5,6,7" gives {1, 5, 7}.
std::optional<std::array<uint32_t, 3>> ParseFeatures(std::string_view answer) {
  constexpr size_t kItems = 7;
  std::string_view rest = Bounded(answer);
  std::vector<uint32_t> items;
  while (true) {
    const size_t comma = rest.find(',');
    const std::optional<double> item = Number(rest.substr(0, comma));
    // Feature words are unsigned 32-bit masks.
    if (!item || *item < 0 || *item > std::numeric_limits<uint32_t>::max() || *item != std::trunc(*item))
      return std::nullopt;
    items.push_back(static_cast<uint32_t>(*item));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (items.size() < kItems) return std::nullopt;
  return std::array<uint32_t, 3>{items[0], items[4], items[6]};
}

}  // namespace koru::audio
