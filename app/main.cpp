// The program's entry point: the command line, the Qt window host, then the application.
#include <QApplication>

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "toolkit/qt/QtWindowBackend.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
  // --help and --version need no display.
  const koru::CommandLine early = koru::ParseCommandLine(Arguments(argc, argv));
  if (early.action == koru::CommandLine::Action::Help || early.action == koru::CommandLine::Action::Version)
    return *koru::AnswerCommandLine(early);
  // Qt takes its own options (-platform, -display, ...) out of argv.
  koru::UseQtWindowBackend(argc, argv);
  // Wayland compositors and docks match the window to the installed desktop file by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(KORU_APP_ID));
  // The main window hides to the tray; only the tray menu's "exit" ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  koru::ApplicationOptions options;
  options.arguments = Arguments(argc, argv);
  return koru::RunApplication(options);
}
