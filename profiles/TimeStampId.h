#pragma once
// Time-stamp identifiers ("2024_03_05_14_07_09_042") name profile files and
// macros. Within one process they never repeat: a second call in the same
// millisecond gets the next millisecond.
#include <chrono>
#include <string>
#include <string_view>

std::string MakeTimeStampId();

namespace koru {

// The identifier for a given moment, in local time.
std::string FormatTimeStampId(std::chrono::system_clock::time_point when);

// A new identifier such that folder + id + extension does not exist yet; an
// identifier that names an existing file is bumped by a millisecond until free.
std::string MakeUnusedTimeStampId(const std::string& folder, const std::string& extension);

// Whether text has the identifier's form: a year of one to six digits, then
// month, day, hour, minute and second of two digits and milliseconds of three,
// joined by '_'. Identifiers read from files become file names; only this form
// is ever joined to a folder, so nothing read can point elsewhere.
bool IsTimeStampId(std::string_view text);

}  // namespace koru
