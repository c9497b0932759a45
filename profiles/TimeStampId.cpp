/*
 * Issues local-time identifiers of the form year_month_day_hour_minute_second_millis and checks
 * text against that form. A process-wide last-issued moment, guarded by a mutex, makes each
 * NextMoment result at least one millisecond after the previous one. MakeUnusedTimeStampId steps
 * further past existing files, then reserves the moment it settled on so later calls start after
 * it.
 */
#include "profiles/TimeStampId.h"

#include <sys/stat.h>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Millis>;

std::mutex lastIssuedLock;
TimePoint lastIssued{};

// Strictly later than every identifier this process handed out before.
TimePoint NextMoment() {
  auto now = std::chrono::time_point_cast<Millis>(std::chrono::system_clock::now());
  const std::lock_guard<std::mutex> lock(lastIssuedLock);
  // Two calls in the same millisecond 1000 get 1000 and then 1001. A clock that steps backwards is
  // handled the same way.
  if (now <= lastIssued) now = lastIssued + Millis(1);
  lastIssued = now;
  return now;
}

void ReserveUpTo(TimePoint moment) {
  const std::lock_guard<std::mutex> lock(lastIssuedLock);
  // The mark only ever moves forward.
  if (moment > lastIssued) lastIssued = moment;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat counts a dangling symbolic link as an existing name.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string MakeTimeStampId() { return koru::FormatTimeStampId(NextMoment()); }

namespace koru {

std::string FormatTimeStampId(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto millis = std::chrono::duration_cast<Millis>(when.time_since_epoch()).count() % 1000;
  // Before 1970 the remainder is negative: -250 becomes 750.
  if (millis < 0) millis += 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
  return text;
}

std::string MakeUnusedTimeStampId(const std::string& folder, const std::string& extension) {
  TimePoint moment = NextMoment();
  std::string id = FormatTimeStampId(moment);
  while (PathExists(folder + id + extension)) {
    moment += Millis(1);
    id = FormatTimeStampId(moment);
  }
  ReserveUpTo(moment);
  return id;
}

bool IsTimeStampId(std::string_view text) {
  // Each call consumes its digits and the following '_' from text. The last field must end the
  // text.
  const auto digitsThen = [&text](size_t minCount, size_t maxCount, bool last) {
    size_t count = 0;
    while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
    if (count < minCount || count > maxCount) return false;
    text.remove_prefix(count);
    if (last) return text.empty();
    if (text.empty() || text.front() != '_') return false;
    text.remove_prefix(1);
    return true;
  };
  // "2024_03_05_14_07_09_042" passes; "2024_3_05_14_07_09_042" fails at the month.
  if (!digitsThen(1, 6, false)) return false;
  for (int field = 0; field < 5; ++field)
    if (!digitsThen(2, 2, false)) return false;
  return digitsThen(3, 3, true);
}

}  // namespace koru
