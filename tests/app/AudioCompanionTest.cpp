// Starting and ending the audio companion, with stand-in companions that end
// when told, only when terminated, or not at all.
#include <gtest/gtest.h>

#include "app/AudioCompanion.h"
#include "tests/app/FakeCompanion.h"

namespace {

using koru::test::Behaviour;
using koru::test::FakeCompanion;

// Repeated true calls must start the companion only once; it stops only when the audio effect is
// no longer in use.
TEST(AudioCompanion, RunsWhileAnAudioEffectIsShownAndEndsWhenTold) {
  FakeCompanion fake(Behaviour::EndsWhenTold);
  CAudioCompanion companion(fake.Options());
  companion.SetAudioEffectInUse(false);
  EXPECT_FALSE(companion.IsRunning());
  EXPECT_TRUE(fake.told.empty()) << "nothing to stop";

  companion.SetAudioEffectInUse(true);
  companion.SetAudioEffectInUse(true);
  ASSERT_TRUE(companion.IsRunning());
  ASSERT_TRUE(fake.WaitForStart(1));
  // The fake writes its arguments to "started". Without simulation, no --simulate argument
  // appears.
  EXPECT_EQ(fake.Read("started"), "started \n") << "once, without the generated signal";

  companion.SetAudioEffectInUse(false);
  EXPECT_FALSE(companion.IsRunning());
  EXPECT_EQ(fake.told, (std::vector<std::uint64_t>{2, 4, 5}));
  EXPECT_EQ(fake.Read("log"), "ended\n") << "ended by itself, not terminated";

  // Chosen again: a new companion.
  fake.Rearm();
  companion.SetAudioEffectInUse(true);
  ASSERT_TRUE(companion.IsRunning());
  ASSERT_TRUE(fake.WaitForStart(2));
}

// Runs both stubborn behaviours. Stop must return with nothing running either way. One that ends
// only when terminated logs that, and one that ignores everything logs nothing.
TEST(AudioCompanion, OneThatIgnoresTheStopIsTerminatedThenKilled) {
  struct Case {
    Behaviour behaviour;
    const char* log;
  };
  for (const Case& c :
       {Case{Behaviour::EndsOnlyWhenTerminated, "terminated\n"}, Case{Behaviour::IgnoresEverything, ""}}) {
    FakeCompanion fake(c.behaviour);
    CAudioCompanion companion(fake.Options());
    companion.SetAudioEffectInUse(true);
    ASSERT_TRUE(fake.WaitForStart(1));
    companion.Stop();
    EXPECT_FALSE(companion.IsRunning());
    EXPECT_EQ(fake.Read("log"), c.log);
  }
}

TEST(AudioCompanion, SimulatedDevicesGetTheGeneratedSignalAndAMissingProgramIsNoError) {
  FakeCompanion fake(Behaviour::EndsWhenTold);
  {
    // Options(true) makes the companion start with --simulate.
    CAudioCompanion companion(fake.Options(true));
    companion.SetAudioEffectInUse(true);
    ASSERT_TRUE(fake.WaitForStart(1));
    EXPECT_EQ(fake.Read("started"), "started --simulate\n");
  }
  // The owner's end ends it too.
  EXPECT_EQ(fake.Read("log"), "ended\n");

  // A program that does not exist only leaves the companion not running. Switching the effect off
  // afterwards must cope with that as well.
  AudioCompanionOptions missing;
  missing.program = "/nonexistent/koru7315-audiorecord";
  CAudioCompanion nothing(missing);
  nothing.SetAudioEffectInUse(true);
  EXPECT_FALSE(nothing.IsRunning());
  nothing.SetAudioEffectInUse(false);
}

}  // namespace
