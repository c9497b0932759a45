// A server with one keyboard controller for the npm client test: prints
// "port N" once listening, then one line per event the server delivers, and
// stops when its standard input closes.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "openrgb/OpenRgbServer.h"

using namespace koru::openrgb;

namespace {

// Builds the only controller the server offers: one 2×2 matrix zone of four LEDs, with a "Wave"
// mode at index 0 and the per-LED "Direct" mode at index 1, which directMode names.
ControllerEntry Keyboard() {
  ControllerEntry entry;
  Controller& c = entry.controller;
  c.type = kTypeKeyboard;
  c.name = "Test keyboard";
  c.vendor = "Test";
  Mode wave;
  wave.name = "Wave";
  wave.value = 4;
  wave.flags = kHasSpeed | kHasBrightness | kManualSave;
  wave.speedMax = 4;
  wave.brightnessMax = 4;
  Mode direct;
  direct.name = "Direct";
  direct.flags = kHasPerLedColour;
  direct.colourMode = kColourPerLed;
  c.modes = {wave, direct};
  Zone keys;
  keys.name = "Keys";
  keys.type = kZoneMatrix;
  keys.ledCount = 4;
  keys.matrixHeight = 2;
  keys.matrixWidth = 2;
  keys.matrix = {0, 1, 2, 3};
  c.zones = {keys};
  c.leds = {"Esc", "F1", "Tab", "Q"};
  c.colours.assign(4, {});
  entry.directMode = 1;
  return entry;
}

}  // namespace

int main() {
  std::mutex out;
  // The callback takes the same lock as the port line below, so lines from server events and from
  // main never interleave; the fflush after each event lets the reading client see every line at
  // once.
  COpenRgbServer server([&out](ServerEvent e) {
    std::lock_guard lock(out);
    switch (e.kind) {
      case ServerEvent::Kind::Frame:
        std::printf("frame %u", e.controller);
        for (const Colour& c : e.colours) std::printf(" %u,%u,%u", c.red, c.green, c.blue);
        std::printf("\n");
        break;
      case ServerEvent::Kind::Mode:
        std::printf("mode %u %u %s save=%d speed=%u\n", e.controller, e.modeIndex, e.mode.name.c_str(), int(e.save),
                    e.mode.speed);
        break;
      case ServerEvent::Kind::Released:
        std::printf("released %u\n", e.controller);
        break;
    }
    std::fflush(stdout);
  });
  server.SetControllers({Keyboard()});
  COpenRgbServer::Options options;
  // Port 0 asks for any free port, which is why the chosen one is read back from Port() and
  // printed once Start succeeds.
  options.port = 0;
  if (!server.Start(options)) {
    std::fprintf(stderr, "%s\n", server.Error().c_str());
    return 1;
  }
  {
    std::lock_guard lock(out);
    std::printf("port %u\n", server.Port());
    std::fflush(stdout);
  }
  std::string line;
  // Input is read and discarded until end of file, so closing standard input is what makes the
  // host call Stop and exit.
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  return 0;
}
