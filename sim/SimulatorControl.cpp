/*
 * Parses one-line text commands for the simulated devices and applies them to a Simulation. Its
 * answer is an int64 that packs the plug and link state of every model. A command is "list",
 * "DEVICE PART VERB" looked up in kActions, or a profile or effect change that goes to the
 * device's firmware. Apply answers State().Encode() on success and a kSimulator error code
 * otherwise. Decode checks that integer and unpacks it, and Describe turns a state into one text
 * line per model in kModels order.
 */
#include "sim/SimulatorControl.h"

#include <vector>

#include "platform/DebugOutput.h"
#include "sim/firmware/DeviceFirmware.h"

namespace koru::sim {

namespace {

struct ModelEntry {
  std::string_view name;
  SimModel model;
  // Only models with this flag accept receiver and link actions; Describe prints receiver and link
  // state only for them.
  bool hasReceiver;
};

constexpr ModelEntry kModels[] = {
    {"keyboard", SimModel::Keyboard, true},
    {"mouse", SimModel::Mouse, true},
    {"mousepad", SimModel::MousePad, false},
    {"headset", SimModel::Headset, false},
};

struct ActionEntry {
  std::string_view part;
  std::string_view verb;
  SimulatorAction action;
};

constexpr ActionEntry kActions[] = {
    {"cable", "plug", SimulatorAction::PlugCable},
    {"cable", "unplug", SimulatorAction::UnplugCable},
    {"receiver", "plug", SimulatorAction::PlugReceiver},
    {"receiver", "unplug", SimulatorAction::UnplugReceiver},
    {"link", "up", SimulatorAction::LinkUp},
    {"link", "down", SimulatorAction::LinkDown},
};

const ModelEntry& EntryOf(SimModel model) {
  for (const ModelEntry& entry : kModels)
    if (entry.model == model) return entry;
  // A model missing from the table falls back to the keyboard entry.
  return kModels[0];
}

bool NeedsReceiver(SimulatorAction action) {
  // Of the actions Apply handles, true for receiver plug and unplug and for link up and down.
  return action != SimulatorAction::List && action != SimulatorAction::PlugCable &&
         action != SimulatorAction::UnplugCable && action != SimulatorAction::SwitchProfile &&
         action != SimulatorAction::ChangeEffect;
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

constexpr int kBitsPerModel = 4;
constexpr int64_t kSimulatedBit = 1;
constexpr int64_t kCableBit = 2;
constexpr int64_t kReceiverBit = 4;
constexpr int64_t kLinkBit = 8;
// Four bits per model times four models puts the marker at bit 16, above every model's bits.
// Encode always sets it, so even a state with nothing simulated encodes as 65536.
constexpr int64_t kAnswerMarker = int64_t{1} << (kBitsPerModel * 4);

}  // namespace

bool ParseSimulatorCommand(std::string_view text, SimulatorCommand* out, std::string* error) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    // The end of the text acts as a space so that the last word is still pushed. The i > start
    // check keeps runs of spaces or tabs from making empty words.
    const char ch = end ? ' ' : text[i];
    // Any byte that is not printable ASCII, space or tab rejects the whole command.
    if (ch != ' ' && ch != '\t' && (ch < 0x21 || ch > 0x7E))
      return Fail(error, "the command holds a character other than printable ASCII");
    if (ch != ' ' && ch != '\t') continue;
    if (i > start) words.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  constexpr std::string_view kExpected =
      "expected \"list\", \"DEVICE cable|receiver plug|unplug\", \"DEVICE link up|down\", \"DEVICE profile N\" or "
      "\"keyboard effect N\"";
  // "list" is accepted only on its own; "list all" fails the three-word check below.
  if (words.size() == 1 && words[0] == "list") {
    *out = SimulatorCommand{};
    return true;
  }
  if (words.size() != 3) return Fail(error, std::string(kExpected));
  const ModelEntry* model = nullptr;
  for (const ModelEntry& entry : kModels)
    if (entry.name == words[0]) model = &entry;
  if (!model) {
    return Fail(error,
                "unknown device \"" + std::string(words[0]) + "\"; expected keyboard, mouse, mousepad or headset");
  }
  if (words[1] == "profile") {
    if (words[2].size() != 1 || words[2][0] < '0' || words[2][0] > '9')
      return Fail(error, "the onboard profile is one digit, 0 to 9");
    *out = SimulatorCommand{SimulatorAction::SwitchProfile, model->model, static_cast<uint8_t>(words[2][0] - '0')};
    return true;
  }
  if (words[1] == "effect") {
    const std::string_view digits = words[2];
    // At most three digits keeps std::stoi from overflowing or throwing. "256" is refused, while
    // "007" is accepted as 7.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
        std::stoi(std::string(digits)) > 255)
      return Fail(error, "the effect is a number, 0 to 255");
    SimulatorCommand command{SimulatorAction::ChangeEffect, model->model};
    command.effect = static_cast<uint8_t>(std::stoi(std::string(digits)));
    *out = command;
    return true;
  }
  // Both words must match one entry: "mouse link down" gives LinkDown, while "mouse cable down"
  // falls through to the error.
  for (const ActionEntry& entry : kActions) {
    if (entry.part != words[1] || entry.verb != words[2]) continue;
    *out = SimulatorCommand{entry.action, model->model};
    return true;
  }
  return Fail(error, "unknown action \"" + std::string(words[1]) + " " + std::string(words[2]) + "\"; " +
                         std::string(kExpected));
}

std::string FormatSimulatorCommand(const SimulatorCommand& command) {
  if (command.action == SimulatorAction::SwitchProfile)
    return std::string(EntryOf(command.model).name) + " profile " + std::to_string(command.profile);
  if (command.action == SimulatorAction::ChangeEffect)
    return std::string(EntryOf(command.model).name) + " effect " + std::to_string(command.effect);
  for (const ActionEntry& entry : kActions) {
    if (entry.action != command.action) continue;
    return std::string(EntryOf(command.model).name) + " " + std::string(entry.part) + " " + std::string(entry.verb);
  }
  // Only List, or an action absent from kActions, reaches this line.
  return "list";
}

std::string SimulatorErrorText(int64_t result) {
  switch (result) {
    case kSimulatorBadCommand:
      return "the program did not accept the command";
    case kSimulatorNoReceiver:
      return "only the keyboard and the mouse have a receiver and a wireless link";
    case kSimulatorRefused:
      return "the device is not plugged, or has no such onboard profile";
    default:
      return "the program answered " + std::to_string(result);
  }
}

int64_t SimulatorState::Encode() const {
  int64_t answer = kAnswerMarker;
  for (size_t i = 0; i < devices.size(); ++i) {
    const SimulatedDeviceState& d = devices[i];
    if (!d.simulated) continue;
    const int64_t bits = kSimulatedBit | (d.cablePlugged ? kCableBit : 0) | (d.receiverPlugged ? kReceiverBit : 0) |
                         (d.linkUp ? kLinkBit : 0);
    // Each simulated model fills its own four bits. Example: the model at index 1 with only its
    // cable plugged contributes (1|2) << 4 = 0x30, giving 0x10030.
    answer |= bits << (kBitsPerModel * static_cast<int>(i));
  }
  return answer;
}

std::optional<SimulatorState> SimulatorState::Decode(int64_t answer) {
  // Refuses a negative value, any bit above the marker, or a missing marker. The mask
  // marker|(marker - 1) covers bits 0 to 16.
  if (answer < 0 || (answer & ~(kAnswerMarker | (kAnswerMarker - 1))) != 0 || !(answer & kAnswerMarker))
    return std::nullopt;
  SimulatorState state;
  for (size_t i = 0; i < state.devices.size(); ++i) {
    const int64_t bits = (answer >> (kBitsPerModel * static_cast<int>(i))) & 0xF;
    // Encode sets nothing for a model that is not simulated.
    if (bits != 0 && !(bits & kSimulatedBit)) return std::nullopt;
    SimulatedDeviceState& d = state.devices[i];
    d.simulated = bits & kSimulatedBit;
    d.cablePlugged = bits & kCableBit;
    d.receiverPlugged = bits & kReceiverBit;
    d.linkUp = bits & kLinkBit;
  }
  return state;
}

std::string SimulatorState::Describe() const {
  std::string text;
  for (const ModelEntry& entry : kModels) {
    const SimulatedDeviceState& d = Of(entry.model);
    std::string line(entry.name);
    // Pads the name to 10 characters so the states line up: "headset" becomes "headset   ".
    line.resize(10, ' ');
    if (!d.simulated) {
      line += "not simulated";
    } else {
      line += d.cablePlugged ? "cable plugged" : "cable unplugged";
      if (entry.hasReceiver) {
        line += d.receiverPlugged ? ", receiver plugged" : ", receiver unplugged";
        line += d.linkUp ? ", link up" : ", link down";
      }
    }
    text += line + "\n";
  }
  return text;
}

int64_t SimulatorControl::Execute(std::string_view text) {
  SimulatorCommand command;
  std::string error;
  if (!ParseSimulatorCommand(text, &command, &error)) {
    // The error text only goes to debug output; the caller gets just kSimulatorBadCommand.
    if (DebugOutputEnabled()) DebugOutput("simulator: command refused: " + error);
    return kSimulatorBadCommand;
  }
  return Apply(command);
}

int64_t SimulatorControl::Apply(const SimulatorCommand& command) {
  // List returns before any check or logging and changes nothing.
  if (command.action == SimulatorAction::List) return State().Encode();
  // Checked before a device is looked up, so "headset link down" creates no headset.
  if (NeedsReceiver(command.action) && !EntryOf(command.model).hasReceiver) return kSimulatorNoReceiver;
  if (DebugOutputEnabled()) DebugOutput("simulator: " + FormatSimulatorCommand(command));
  if (command.action == SimulatorAction::SwitchProfile) {
    // Device rather than DeviceOrNew: a profile switch never creates a device, and an empty
    // firmware pointer answers kSimulatorRefused.
    const auto firmware = FirmwareOf(simulation_.Device(command.model));
    return firmware && firmware->SwitchProfile(command.profile) ? State().Encode() : kSimulatorRefused;
  }
  if (command.action == SimulatorAction::ChangeEffect) {
    const auto firmware = FirmwareOf(simulation_.Device(command.model));
    return firmware && firmware->ChangeEffect(command.effect) ? State().Encode() : kSimulatorRefused;
  }
  // Unplugging a device that is not simulated leaves it that way.
  const bool unplug =
      command.action == SimulatorAction::UnplugCable || command.action == SimulatorAction::UnplugReceiver;
  const std::shared_ptr<SimulatedDevice> device =
      unplug ? simulation_.Device(command.model) : simulation_.DeviceOrNew(command.model);
  if (device) {
    switch (command.action) {
      case SimulatorAction::PlugCable:
        device->PlugCable();
        break;
      case SimulatorAction::UnplugCable:
        device->UnplugCable();
        break;
      case SimulatorAction::PlugReceiver:
        // The false result is ignored because NeedsReceiver has already refused models without a
        // receiver.
        device->PlugReceiver();
        break;
      case SimulatorAction::UnplugReceiver:
        device->UnplugReceiver();
        break;
      case SimulatorAction::LinkUp:
        device->SetLinkUp(true);
        break;
      case SimulatorAction::LinkDown:
        device->SetLinkUp(false);
        break;
      case SimulatorAction::List:
      case SimulatorAction::SwitchProfile:
      case SimulatorAction::ChangeEffect:
        break;
    }
  }
  // Answers the state even when an unplug found no device to act on.
  return State().Encode();
}

SimulatorState SimulatorControl::State() const {
  SimulatorState state;
  for (const auto& device : simulation_.Devices()) {
    SimulatedDeviceState& d = state.Of(device->Model());
    d.simulated = true;
    d.cablePlugged = device->IsCablePlugged();
    d.receiverPlugged = device->IsReceiverPlugged();
    // Models without a receiver report the link as down, although their linkUp_ starts true, so
    // their link bit stays clear.
    d.linkUp = device->HasReceiver() && device->IsLinkUp();
  }
  return state;
}

}  // namespace koru::sim
