// The simulator control's text as another process sends it, run against a
// simulation of its own bus, and the answer as koructl reads it back. Every
// command parses to what it formats to, and every answer decodes to the state
// the simulation reports; refused commands change nothing.
//
// Input: an answer to decode (8 bytes), then commands, one a line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatorControl.h"

namespace {

using namespace koru::sim;

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckAnswerDecoding(int64_t answer) {
  const std::optional<SimulatorState> state = SimulatorState::Decode(answer);
  if (!state) return;
  Require(state->Encode() == answer);
  state->Describe();
}

void RunCommand(SimulatorControl& control, std::string_view text) {
  SimulatorCommand command;
  std::string error;
  const bool parsed = ParseSimulatorCommand(text, &command, &error);
  const SimulatorState before = control.State();
  const int64_t answer = control.Execute(text);
  if (!parsed) {
    Require(!error.empty() && answer == kSimulatorBadCommand && control.State() == before);
    return;
  }
  SimulatorCommand again;
  Require(ParseSimulatorCommand(FormatSimulatorCommand(command), &again, nullptr) && again == command);
  if (answer == kSimulatorNoReceiver) {
    Require(command.model == SimModel::MousePad || command.model == SimModel::Headset);
    Require(control.State() == before);
    return;
  }
  const std::optional<SimulatorState> state = SimulatorState::Decode(answer);
  Require(state && *state == control.State());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(int64_t)) return 0;
  int64_t answer = 0;
  std::memcpy(&answer, data, sizeof answer);
  CheckAnswerDecoding(answer);

  std::string_view commands(reinterpret_cast<const char*>(data) + sizeof answer, size - sizeof answer);
  Simulation simulation(std::make_shared<koru::hid::VirtualHidBus>(), SimulationRequest{});
  SimulatorControl control(simulation);
  for (int count = 0; count < 16 && !commands.empty(); ++count) {
    const size_t end = commands.find('\n');
    RunCommand(control, commands.substr(0, end));
    commands.remove_prefix(end == std::string_view::npos ? commands.size() : end + 1);
  }
  return 0;
}
