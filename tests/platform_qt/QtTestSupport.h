#pragma once
// A QApplication for the whole test run (offscreen), and helpers for tests that
// wait on the event loop or need names of their own on the shared test bus.
// Temporary folders and environment guards come from tests/support.
#include <chrono>
#include <functional>
#include <string>

#include <QDBusConnection>
#include <QString>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace koru::test {

// Runs the event loop until the condition holds or the generous limit passes.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));

bool SessionBusAvailable();
// A bus name no other test process uses at the same time.
std::string UniqueBusName(const std::string& role);

}  // namespace koru::test
