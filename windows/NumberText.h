#pragma once
// Texts of the language files that carry a number, such as "remove at least
// {0} steps". A translation is data, never a format string: the number is put
// in place of each "{0}" and nothing else in the text is interpreted, so a
// translation with "%s" or "%n" in it is shown as written.
#include <string>
#include <string_view>

namespace koru {

inline constexpr std::string_view kNumberPlaceholder = "{0}";

// `text` with every "{0}" replaced by `number`; a text without the
// placeholder gets the number appended after a space, so it is never lost.
std::string FormatTextWithNumber(std::string_view text, long long number);

}  // namespace koru
