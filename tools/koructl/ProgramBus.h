#pragma once
// The session bus as koructl's commands for the running program use it: a Qt
// application object for QtDBus's connection thread, and the check that the
// program is there before anything is sent.
#include <iosfwd>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>

namespace koru::tool {

class ProgramBus {
 public:
  ProgramBus();
  ProgramBus(const ProgramBus&) = delete;
  ProgramBus& operator=(const ProgramBus&) = delete;

  // kExitOk when the session bus is there and the program owns its name, else
  // kExitNotRunning after saying why on `err`.
  int Connect(std::ostream& err);
  QDBusConnection Bus() const { return bus_; }
  // The program's unique bus name, known after Connect: only it may answer us.
  const std::string& ProgramOwner() const { return owner_; }
  // Whether the program still owns its name.
  bool ProgramRunning() const;

 private:
  int argc_ = 1;
  char name_[8] = "koructl";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_;
  QDBusConnection bus_;
  std::string owner_;
};

// Errors of a call that mean nobody owns the program's name.
bool IsProgramGoneError(const QString& errorName);

}  // namespace koru::tool
