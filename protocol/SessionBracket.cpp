/*
 * Brackets a caller's body of device commands between BeginSession and EndSession, keeping each
 * step's result.
 */
#include "protocol/SessionBracket.h"

#include "protocol/DeviceCommands.h"
#include "transport/CDeviceChannel.h"

namespace koru {

bool SessionResult::Succeeded(int bodyOk) const {
  return begin == result::kSuccess && body == bodyOk && end == result::kSuccess;
}

SessionResult RunInSession(CDeviceChannel& channel, const std::function<int()>& body) {
  SessionResult result;
  result.begin = BeginSession(channel);
  // A failed BeginSession leaves body and end at 0, so Succeeded is false whatever bodyOk is.
  if (result.begin != result::kSuccess) return result;
  result.body = body();
  result.end = EndSession(channel);
  return result;
}

}  // namespace koru
