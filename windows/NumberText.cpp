/*
 * Replaces each "{0}" in a translation with the number's digits, scanning left to right.
 */
#include "windows/NumberText.h"

namespace koru {

std::string FormatTextWithNumber(std::string_view text, long long number) {
  const std::string digits = std::to_string(number);
  std::string out;
  out.reserve(text.size() + digits.size());
  bool placed = false;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(kNumberPlaceholder, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, found - at)).append(digits);
    placed = true;
    // The search resumes after the placeholder, so inserted digits are never scanned.
    at = found + kNumberPlaceholder.size();
  }
  // "steps" with 5 gives "steps 5", and an empty text gives just "5".
  if (!placed) out.append(out.empty() ? "" : " ").append(digits);
  return out;
}

}  // namespace koru
