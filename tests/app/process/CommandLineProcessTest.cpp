// The program's command line as a shell sees it: exit status and where the text goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/app/process/ProgramEnvironment.h"

namespace {

// Generous bound on each run: a program that went on to start up instead of answering its command
// line fails the assertion below only after this long.
constexpr int kWaitMs = 60000;

// One run of the program: its arguments, the KORU_SIMULATE value to set, the expected exit code,
// and a text each of stdout and stderr must contain; a null text skips that check.
struct RunCase {
  QStringList arguments;
  QString variable;  // KORU_SIMULATE; empty: unset
  int status;
  const char* stdoutHas;
  const char* stderrHas;
};

class CommandLineProcess : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineProcess, AnswersAndEnds) {
  int argc = 0;
  QCoreApplication qt(argc, nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const RunCase& c = GetParam();
  // No session bus: none of these may get as far as needing one.
  QProcessEnvironment environment = koru::test::ProgramEnvironment("unix:path=/nonexistent", home.path());
  // Removed first so a KORU_SIMULATE from the test runner's own environment cannot reach the
  // program; only a non-empty case value puts one back.
  environment.remove("KORU_SIMULATE");
  if (!c.variable.isEmpty()) environment.insert("KORU_SIMULATE", c.variable);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(KORU_APP_BINARY, c.arguments);
  ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the program started instead of answering";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), c.status);
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  const QString err = QString::fromUtf8(program.readAllStandardError());
  if (c.stdoutHas) {
    EXPECT_TRUE(out.contains(c.stdoutHas)) << out.toStdString();
  }
  if (c.stderrHas) {
    EXPECT_TRUE(err.contains(c.stderrHas)) << err.toStdString();
  }
}

// Both "toaster" cases end with 2, once given as an argument and once through the variable; the
// argument case expects stderr to name mouse-receiver, the variable case to name the variable.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineProcess,
                         ::testing::Values(RunCase{{"--help"}, "", 0, "Usage: koru7315", nullptr},
                                           RunCase{{"--version"}, "", 0, "koru7315 ", nullptr},
                                           RunCase{{"--frobnicate"}, "", 2, nullptr, "unknown option '--frobnicate'"},
                                           RunCase{{"--simulate", "toaster"}, "", 2, nullptr, "mouse-receiver"},
                                           RunCase{{}, "toaster", 2, nullptr, "KORU_SIMULATE"}));

}  // namespace
