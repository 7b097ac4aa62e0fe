#include "pm/qt/destroyedwindows.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace pm::qt {

DestroyedWindows::DestroyedWindows(std::function<void(WId)> gone) : gone_(std::move(gone)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindows::~DestroyedWindows() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

// The event is left to Qt in every case; only the window's id is taken.
bool DestroyedWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY)
    gone_(static_cast<xcb_destroy_notify_event_t*>(message)->window);
  return false;
}

}  // namespace pm::qt
