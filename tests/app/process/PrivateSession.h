#pragma once
// A session bus of the test's own, with a home folder that is thrown away: the
// fixture of the tests that start the program and koructl as processes.
// KORU_APP_BINARY and KORU_CTL_BINARY name the two programs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <string>

#include "tests/app/process/ProgramEnvironment.h"
#include "tests/support/WaitUntil.h"

namespace koru::test {

// Generous: only a hung program ever comes near it.
inline constexpr int kProcessWaitMs = 60000;

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class PrivateSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus_.waitForStarted(kProcessWaitMs)) GTEST_SKIP() << "needs dbus-daemon";
    ASSERT_TRUE(bus_.waitForReadyRead(kProcessWaitMs));
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();
    environment_ = ProgramEnvironment(busAddress_, home_.path());
    environment_.remove("KORU_SIMULATE");
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.terminate();
      EXPECT_TRUE(program_.waitForFinished(kProcessWaitMs));
      EXPECT_EQ(program_.exitCode(), 0) << Trace();
    }
    if (bus_.state() != QProcess::NotRunning) {
      bus_.terminate();
      bus_.waitForFinished(kProcessWaitMs);
    }
  }

  // Starts the program and waits until its window is up, which is after its
  // message service has a handler.
  void StartProgram(const QStringList& arguments) {
    program_.setProcessEnvironment(environment_);
    program_.start(KORU_APP_BINARY, arguments);
    ASSERT_TRUE(WaitForTrace("软件标示")) << Trace();
  }

  // Waits until the program's diagnostics since `from` hold `text`; false when it ended first.
  bool WaitForTrace(const QString& text, qsizetype from = 0) {
    const auto seen = [&] { return trace_.indexOf(text, from) >= 0; };
    WaitUntil([&] { return seen() || program_.state() == QProcess::NotRunning; },
              std::chrono::milliseconds(kProcessWaitMs),
              [&] {
                program_.waitForReadyRead(100);
                trace_ += QString::fromUtf8(program_.readAllStandardError());
              });
    return seen();
  }
  qsizetype TraceLength() {
    trace_ += QString::fromUtf8(program_.readAllStandardError());
    return trace_.size();
  }
  std::string Trace() const { return trace_.toStdString(); }

  // Runs koructl to its end. This process's event loop runs meanwhile, so that
  // a service the test puts on the bus can answer it.
  ToolResult Koructl(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.start(KORU_CTL_BINARY, arguments);
    ToolResult result;
    const bool ended =
        WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, std::chrono::milliseconds(kProcessWaitMs),
                  [&] {
                    tool.waitForFinished(20);
                    QCoreApplication::processEvents();
                  });
    if (!ended) return result;
    result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    result.out = tool.readAllStandardOutput().toStdString();
    result.err = tool.readAllStandardError().toStdString();
    return result;
  }

  const QString& BusAddress() const { return busAddress_; }

 private:
  int argc_ = 0;
  QCoreApplication qt_{argc_, nullptr};
  QTemporaryDir home_;
  QProcess bus_;
  QString busAddress_;
  QProcessEnvironment environment_;
  QProcess program_;
  QString trace_;
};

}  // namespace koru::test
