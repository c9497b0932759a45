/*
 * Turns each AudioResult into a short English phrase for debug lines and messages; a value outside
 * the listed enumerators falls past the switch to a generic text.
 */
#include "audio/IAudioBackend.h"

namespace koru::audio {

const char* DescribeAudioResult(AudioResult result) {
  switch (result) {
    case AudioResult::Ok:
      return "ok";
    case AudioResult::NoDevice:
      return "the headset's sound card is not present";
    case AudioResult::Unsupported:
      return "the headset's sound card lacks this feature";
    case AudioResult::OutOfRange:
      return "the value is out of range";
    case AudioResult::Failed:
      return "the sound system refused the change";
  }
  return "unknown audio result";
}

}  // namespace koru::audio
