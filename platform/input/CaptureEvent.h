#pragma once
// Input capture: how the macro recorder and the key capture of the key
// assignment panel hear the user's keys and mouse buttons. A capture source
// delivers CaptureEvents on the user-interface thread while it runs; nothing
// is ever grabbed, and the program's own window consumes only what it
// receives itself.
#include <cstdint>
#include <functional>
#include <string>

namespace koru::input {

enum class InputKind : uint8_t { Key, MouseButton };

// Mouse buttons by their evdev codes (linux/input-event-codes.h).
inline constexpr uint16_t kButtonLeft = 0x110;     // BTN_LEFT
inline constexpr uint16_t kButtonRight = 0x111;    // BTN_RIGHT
inline constexpr uint16_t kButtonMiddle = 0x112;   // BTN_MIDDLE
inline constexpr uint16_t kButtonBack = 0x113;     // BTN_SIDE
inline constexpr uint16_t kButtonForward = 0x114;  // BTN_EXTRA

struct CaptureEvent {
  InputKind kind = InputKind::Key;
  uint16_t code = 0;  // evdev KEY_* for keys, BTN_* for mouse buttons
  bool down = false;
  bool repeat = false;        // a key's auto-repeat (a second "down" without an "up")
  uint64_t timeMs = 0;        // CLOCK_MONOTONIC milliseconds of the event itself
  bool onStopButton = false;  // a mouse button over the recorder's own stop button
  // Where a mouse button was pressed, in screen coordinates, when the source knows it.
  bool hasPosition = false;
  int x = 0;
  int y = 0;

  bool operator==(const CaptureEvent&) const = default;
};

// CLOCK_MONOTONIC now, in milliseconds: the clock of CaptureEvent::timeMs, for
// sources that stamp events when they receive them (the window source, X11).
uint64_t MonotonicMs();

// Where a source hears input: only what reaches our own window, or the whole desktop.
enum class CaptureScope : uint8_t { Window, Everywhere };

class ICaptureSink {
 public:
  virtual void OnCaptureEvent(const CaptureEvent& event) = 0;

 protected:
  ~ICaptureSink() = default;
};

// Runs a task on the user-interface thread; sources with a worker thread post through it.
using UiPoster = std::function<void(std::function<void()>)>;

class ICaptureSource {
 public:
  virtual ~ICaptureSource() = default;
  virtual CaptureScope Scope() const = 0;
  // Delivers to sink on the user-interface thread until Stop. False, with a
  // reason for the user in `error`, when the source cannot run (no display,
  // no permission); nothing is left running then.
  virtual bool Start(ICaptureSink& sink, std::string& error) = 0;
  // Cooperative: a worker is woken and joined; nothing reaches the sink after it returns.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // Whether the source also hears what is typed into our own window. X11
  // hears the whole desktop, our window included; the evdev reader hears only
  // the maker's devices, wherever the focus is, and says false.
  virtual bool HearsOwnWindow() const { return true; }
};

}  // namespace koru::input
