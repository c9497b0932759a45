#pragma once
// The rules the profile and macro lists share for the names users give.
#include <string>

namespace koru {

// As the toolkit compares names: without regard to case (ASCII letters).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);
// Empty, or white space only: no name at all.
bool IsBlank(const std::string& text);

}  // namespace koru
