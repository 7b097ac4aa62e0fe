#include "pm/qt/desktop.h"

#include "pm/qt/qtdriver.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace pm::qt {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool xServerAnswers() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool ok = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return ok;
}

}  // namespace

bool displayAvailable() {
  // A platform chosen by hand (offscreen, vnc, ...) is the user's to vouch for.
  if (isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY")) return true;
  return isSet("DISPLAY") && xServerAnswers();
}

int runOnDesktop(int argc, char** argv, int (*program)(int, char**)) {
  if (!displayAvailable()) {
    std::fprintf(stderr,
                 "veldrift: no display to open the window on (DISPLAY is not set or does not answer); "
                 "use veldrift --batch OLD NEW [TYPE] to compare without one\n");
    return 2;
  }
  // Qt takes its own options (-reverse, -style, -display, ...) off the
  // arguments it is given. It is given only the program's name, so the
  // program gets its arguments exactly as typed; the platform comes from the
  // environment (QT_QPA_PLATFORM, DISPLAY).
  char fallbackName[] = "veldrift";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Veldrift"));
  QApplication::setDesktopFileName(QStringLiteral("veldrift"));
  Installed driver;
  return program(argc, argv);
}

}  // namespace pm::qt
