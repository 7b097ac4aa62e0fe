#include "pm/qt/desktop.h"

#include "pm/qt/qtdriver.h"
#include "pm/qt/quitsignals.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pm::qt {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A connection to the X server, closed when it goes.
struct XConnection {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  ~XConnection() {
    if (connection) xcb_disconnect(connection);
  }
  bool answers() const { return connection && xcb_connection_has_error(connection) == 0; }
};

// A platform chosen by hand (offscreen, vnc, ...) is the user's to vouch for.
bool platformChosen() { return isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY"); }

}  // namespace

bool displayAvailable() { return platformChosen() || (isSet("DISPLAY") && XConnection().answers()); }

int runOnDesktop(int argc, char** argv, int (*program)(int, char**)) {
  // The probe stays connected until Qt has connected too: an X server whose
  // last client leaves starts afresh, and refuses connections meanwhile (a
  // display of its own, as under xvfb-run, has no other client).
  std::optional<XConnection> probe;
  if (!platformChosen() && isSet("DISPLAY")) probe.emplace();
  if (!platformChosen() && !(probe && probe->answers())) {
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
  probe.reset();
  Installed driver;
  QuitOnSignals quitOnSignals;
  return program(argc, argv);
}

}  // namespace pm::qt
