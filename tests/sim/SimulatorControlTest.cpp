/*
 * Tests the text control of a running simulation. ParseSimulatorCommand turns one line into a
 * SimulatorCommand, accepting only exact lower-case words and leaving its output untouched when it
 * refuses; FormatSimulatorCommand gives the canonical text back. SimulatorControl::Execute applies
 * a command to a Simulation and answers either with an int64 that SimulatorState::Decode turns
 * into per-model state, or with a kSimulator refusal code. The fixture simulates only the mouse by
 * receiver on a bus of its own and counts firmware factory calls to show when a device is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "sim/SimulatorControl.h"

using koru::sim::Appearance;
using koru::sim::SimModel;
using koru::sim::SimulatorAction;
using koru::sim::SimulatorCommand;
using koru::sim::SimulatorControl;
using koru::sim::SimulatorState;

namespace {

// Spaces and tabs between and around words are ignored; newlines, NUL and non-ASCII bytes are
// refused. Model commands have exactly three words and list has one, and for list the model field
// is left as Keyboard. Profile 3 is accepted but 12 is not, and effect takes 0 to 255 written
// without leading zeros, so 0029 is refused.
TEST(SimulatorCommandTest, ParsesTheCommandsAndRefusesEverythingElse) {
  struct Case {
    std::string_view text;
    bool ok;
    SimulatorCommand command;    // when ok
    std::string_view canonical;  // when ok
  };
  const Case cases[] = {
      {"list", true, {SimulatorAction::List, SimModel::Keyboard}, "list"},
      {"  list\t", true, {SimulatorAction::List, SimModel::Keyboard}, "list"},
      {"mouse cable plug", true, {SimulatorAction::PlugCable, SimModel::Mouse}, "mouse cable plug"},
      {"mouse  cable\tunplug ", true, {SimulatorAction::UnplugCable, SimModel::Mouse}, "mouse cable unplug"},
      {"keyboard receiver plug", true, {SimulatorAction::PlugReceiver, SimModel::Keyboard}, "keyboard receiver plug"},
      {"keyboard receiver unplug",
       true,
       {SimulatorAction::UnplugReceiver, SimModel::Keyboard},
       "keyboard receiver unplug"},
      {"mouse link down", true, {SimulatorAction::LinkDown, SimModel::Mouse}, "mouse link down"},
      {"mouse link up", true, {SimulatorAction::LinkUp, SimModel::Mouse}, "mouse link up"},
      {"headset cable unplug", true, {SimulatorAction::UnplugCable, SimModel::Headset}, "headset cable unplug"},
      // Parsing knows no models' hardware: a mouse pad's receiver is refused when applied.
      {"mousepad receiver plug", true, {SimulatorAction::PlugReceiver, SimModel::MousePad}, "mousepad receiver plug"},
      {"keyboard profile 3", true, {SimulatorAction::SwitchProfile, SimModel::Keyboard, 3}, "keyboard profile 3"},
      {"keyboard profile 12", false, {}, ""},
      {"keyboard profile x", false, {}, ""},
      {"keyboard effect 29", true, {SimulatorAction::ChangeEffect, SimModel::Keyboard, 0, 29}, "keyboard effect 29"},
      {"keyboard effect 255", true, {SimulatorAction::ChangeEffect, SimModel::Keyboard, 0, 255}, "keyboard effect 255"},
      {"keyboard effect 256", false, {}, ""},
      {"keyboard effect -1", false, {}, ""},
      {"keyboard effect 0029", false, {}, ""},
      {"", false, {}, ""},
      {"   ", false, {}, ""},
      {"list mouse", false, {}, ""},
      {"mouse", false, {}, ""},
      {"mouse cable", false, {}, ""},
      {"mouse cable plug now", false, {}, ""},
      {"Mouse cable plug", false, {}, ""},
      {"mouse-receiver cable plug", false, {}, ""},
      {"trackball cable plug", false, {}, ""},
      {"mouse cable up", false, {}, ""},
      {"mouse link plug", false, {}, ""},
      {"mouse wire plug", false, {}, ""},
      {std::string_view("mouse cable plug\0", 17), false, {}, ""},
      {"mouse cable\nplug", false, {}, ""},
      {"mouse cable pl\xC3\xBCg", false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    SimulatorCommand command{SimulatorAction::LinkDown, SimModel::Headset};  // must survive a refusal
    std::string error;
    ASSERT_EQ(koru::sim::ParseSimulatorCommand(c.text, &command, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(command, c.command);
      EXPECT_EQ(koru::sim::FormatSimulatorCommand(command), c.canonical);
    } else {
      EXPECT_EQ(command, (SimulatorCommand{SimulatorAction::LinkDown, SimModel::Headset}));
      EXPECT_FALSE(error.empty());
    }
  }
}

// Valid answers are positive and round-trip. The rejected values show that bit 16 must be set and
// bit 17 must be clear: clearing bit 16 of a real answer, or setting bit 17, makes Decode refuse
// it. Low bits outside the state also count, as the empty state with 2 added is refused.
TEST(SimulatorStateTest, AnswersRoundTripAndOtherNumbersAreNotAnswers) {
  SimulatorState state;
  // The fields are, in order, simulated, cable plugged, receiver plugged and link up.
  state.Of(SimModel::Mouse) = {true, true, false, true};
  state.Of(SimModel::Headset) = {true, false, false, false};
  const int64_t answer = state.Encode();
  EXPECT_GT(answer, 0);
  EXPECT_EQ(SimulatorState::Decode(answer), state);
  EXPECT_EQ(SimulatorState::Decode(SimulatorState{}.Encode()), SimulatorState{});

  // 0 is what the service answers without a handler.
  for (int64_t other : {int64_t{0}, int64_t{-1}, int64_t{-2}, answer | (int64_t{1} << 17), answer & ~(int64_t{1} << 16),
                        SimulatorState{}.Encode() | 2}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(SimulatorState::Decode(other));
  }
  const std::string text = state.Describe();
  // Describe pads model names to a fixed width. For a model without a receiver it states only the
  // cable.
  EXPECT_NE(text.find("mouse     cable plugged, receiver unplugged, link up\n"), std::string::npos) << text;
  EXPECT_NE(text.find("keyboard  not simulated\n"), std::string::npos) << text;
  EXPECT_NE(text.find("headset   cable unplugged\n"), std::string::npos) << text;
}

// A program started with --simulate mouse-receiver on a bus of its own.
class SimulatorControlTest : public ::testing::Test {
 protected:
  // firmwareMade_ is declared before simulation_, so it is already zero when the Simulation
  // constructor calls the factory for the mouse. control_ comes last because it is bound to
  // simulation_.
  SimulatorControlTest()
      : bus_(std::make_shared<koru::hid::VirtualHidBus>()),
        simulation_(bus_, Request("mouse-receiver"),
                    [this](const auto&) {
                      ++firmwareMade_;
                      return std::shared_ptr<koru::hid::VirtualFirmware>();
                    }),
        control_(simulation_) {}

  // Uses EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
  // value.
  static koru::sim::SimulationRequest Request(std::string_view list) {
    koru::sim::SimulationRequest request;
    EXPECT_TRUE(koru::sim::ParseSimulateList(list, &request, nullptr));
    return request;
  }
  // Reports whether any interface on the bus carries productId, which shows whether an appearance
  // is plugged.
  bool Listed(uint16_t productId) const {
    std::vector<koru::hid::InterfaceInfo> listed;
    EXPECT_TRUE(bus_->Enumerate(listed));
    return std::any_of(listed.begin(), listed.end(), [&](const auto& info) { return info.productId == productId; });
  }
  // Executes text and decodes the answer. A non-state answer is flagged and an empty state is
  // returned so the test's later checks still run.
  SimulatorState Answer(std::string_view text) {
    const int64_t answer = control_.Execute(text);
    const auto state = SimulatorState::Decode(answer);
    EXPECT_TRUE(state) << text << " answered " << answer;
    return state.value_or(SimulatorState{});
  }

  std::shared_ptr<koru::hid::VirtualHidBus> bus_;
  int firmwareMade_ = 0;
  koru::sim::Simulation simulation_;
  SimulatorControl control_;
};

// Starts with the receiver only, so the cable's product id is not listed. Plugging the cable adds
// it and makes the cable current; unplugging it falls back to the receiver. Link down leaves no
// appearance, and unplugging the receiver removes it from the bus, yet the mouse stays in
// Devices() and no second firmware is made.
TEST_F(SimulatorControlTest, PluggingTheMouseCableSwitchesItsAppearanceAndBack) {
  const auto mouse = simulation_.Device(SimModel::Mouse);
  ASSERT_TRUE(mouse);
  const uint16_t cable = mouse->CableIdentity().productId;
  const uint16_t receiver = mouse->ReceiverIdentity().productId;
  ASSERT_EQ(mouse->CurrentAppearance(), Appearance::Receiver);
  EXPECT_FALSE(Listed(cable));

  SimulatorState state = Answer("mouse cable plug");
  EXPECT_EQ(state.Of(SimModel::Mouse), (koru::sim::SimulatedDeviceState{true, true, true, true}));
  EXPECT_EQ(mouse->CurrentAppearance(), Appearance::Cable);
  EXPECT_TRUE(Listed(cable));
  EXPECT_TRUE(Listed(receiver));

  state = Answer("mouse cable unplug");
  EXPECT_FALSE(state.Of(SimModel::Mouse).cablePlugged);
  EXPECT_EQ(mouse->CurrentAppearance(), Appearance::Receiver);
  EXPECT_FALSE(Listed(cable));

  Answer("mouse link down");
  EXPECT_EQ(mouse->CurrentAppearance(), Appearance::None);
  EXPECT_TRUE(Listed(receiver));  // the receiver stays on the bus without its device
  Answer("mouse receiver unplug");
  EXPECT_FALSE(Listed(receiver));
  EXPECT_EQ(simulation_.Devices().size(), 1u);
  EXPECT_EQ(firmwareMade_, 1);
}

// The keyboard is outside the start list. Unplugging an absent cable creates nothing, but plugging
// the receiver creates the device and calls the factory a second time. A later cable plug reuses
// that same device without another factory call.
TEST_F(SimulatorControlTest, AModelOutsideTheStartListIsCreatedWithItsFirmwareWhenPlugged) {
  EXPECT_FALSE(Answer("list").Of(SimModel::Keyboard).simulated);
  // Unplugging what is not there creates nothing.
  EXPECT_FALSE(Answer("keyboard cable unplug").Of(SimModel::Keyboard).simulated);
  EXPECT_EQ(firmwareMade_, 1);

  const SimulatorState state = Answer("keyboard receiver plug");
  EXPECT_EQ(state.Of(SimModel::Keyboard), (koru::sim::SimulatedDeviceState{true, false, true, true}));
  const auto keyboard = simulation_.Device(SimModel::Keyboard);
  ASSERT_TRUE(keyboard);
  EXPECT_TRUE(Listed(keyboard->ReceiverIdentity().productId));
  EXPECT_EQ(firmwareMade_, 2);

  Answer("keyboard cable plug");
  EXPECT_EQ(simulation_.Device(SimModel::Keyboard), keyboard);
  EXPECT_EQ(firmwareMade_, 2);
}

// NoReceiver covers models that have no receiver, including a link change on the headset.
// BadCommand covers unparsable text, including a 200-character line. Refused covers profile and
// effect commands without a plugged device that has firmware. The final list shows none of these
// changed the state.
TEST_F(SimulatorControlTest, RefusedCommandsChangeNothing) {
  const SimulatorState before = Answer("list");
  EXPECT_EQ(control_.Execute("mousepad receiver plug"), koru::sim::kSimulatorNoReceiver);
  EXPECT_EQ(control_.Execute("headset link down"), koru::sim::kSimulatorNoReceiver);
  EXPECT_EQ(control_.Execute("mouse cable yank"), koru::sim::kSimulatorBadCommand);
  // A profile switch needs a plugged device with its firmware (this fixture's mouse has none).
  EXPECT_EQ(control_.Execute("keyboard profile 2"), koru::sim::kSimulatorRefused);
  EXPECT_EQ(control_.Execute("mouse profile 2"), koru::sim::kSimulatorRefused);
  EXPECT_EQ(control_.Execute("mouse effect 2"), koru::sim::kSimulatorRefused);
  EXPECT_EQ(control_.Execute(std::string(200, 'x')), koru::sim::kSimulatorBadCommand);
  EXPECT_EQ(Answer("list"), before);
  EXPECT_EQ(simulation_.Devices().size(), 1u);
  EXPECT_EQ(firmwareMade_, 1);
}

// The control runs on the program's event loop thread while the scanner lists
// the bus and pages look up their devices.
TEST_F(SimulatorControlTest, CommandsAndLookupsFromOtherThreadsDoNotRace) {
  std::atomic<bool> done{false};
  // Keeps enumerating the bus, reading each device's appearance and looking up the headset while
  // the main thread plugs and unplugs. The headset is outside the start list, so it is created by
  // the first plug during this loop.
  std::thread scanner([&] {
    while (!done) {
      std::vector<koru::hid::InterfaceInfo> listed;
      bus_->Enumerate(listed);
      for (const auto& device : simulation_.Devices()) device->CurrentAppearance();
      simulation_.Device(SimModel::Headset);
    }
  });
  for (int i = 0; i < 50; ++i) {
    control_.Execute("mouse cable plug");
    control_.Execute("headset cable plug");
    control_.Execute("mouse cable unplug");
    control_.Execute("headset cable unplug");
  }
  done = true;
  scanner.join();
  // The last command unplugged the headset's cable, so it is still simulated but shows nothing
  // plugged.
  EXPECT_EQ(Answer("list").Of(SimModel::Headset), (koru::sim::SimulatedDeviceState{true, false, false, false}));
}

}  // namespace
