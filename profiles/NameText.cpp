/*
 * Case-blind comparison and blankness tests for user-given names, shared by the profile and macro
 * lists.
 */
#include "profiles/NameText.h"

#include <algorithm>
#include <cctype>

namespace koru {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // Bytes go through unsigned char because tolower and isspace are undefined for negative values
  // other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsBlank(const std::string& text) {
  // An empty string counts as blank, since all_of over nothing is true.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace koru
