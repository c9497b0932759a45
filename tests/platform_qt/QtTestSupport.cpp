/*
 * Creates one offscreen QApplication for the whole run through a gtest global environment. Also
 * provides an event-loop wait, a session-bus check and unique bus names built from the process id
 * and a counter.
 */
#include "tests/platform_qt/QtTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnectionInterface>

namespace koru::test {
namespace {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because QApplication keeps using argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never a real display, whoever runs the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Registering during static initialisation makes gtest call SetUp before the first test and
// TearDown after the last.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  return WaitUntil(condition, limit, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
}

bool SessionBusAvailable() { return QDBusConnection::sessionBus().isConnected(); }

std::string UniqueBusName(const std::string& role) {
  static std::atomic<int> counter{0};
  // The pid separates concurrent test processes and the atomic counter separates calls within one
  // process, giving names such as org.koru7315.Test.p4242.program0.
  return "org.koru7315.Test.p" + std::to_string(::getpid()) + "." + role + std::to_string(counter++);
}

}  // namespace koru::test
