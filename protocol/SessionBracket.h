#pragma once
// The session bracket around a device's reads and writes: BeginSession, the
// body's commands, EndSession. Once BeginSession has succeeded EndSession is
// always sent, also when the body failed, so a device is never left inside a
// session. Shared by the pages and koructl.
#include <functional>

class CDeviceChannel;

namespace koru {

struct SessionResult {
  int begin = 0;  // BeginSession's result; the body ran only when it succeeded
  int body = 0;   // what the body returned
  int end = 0;    // EndSession's result; 0 when it was not sent
  // Every step succeeded, taking `bodyOk` as the body's success value.
  bool Succeeded(int bodyOk) const;
};

SessionResult RunInSession(CDeviceChannel& channel, const std::function<int()>& body);

}  // namespace koru
