// Notice of top-level windows that another program destroyed on the X
// server (as `xdotool windowclose` does): no close is asked for, the window
// is simply gone. Qt keeps its widget as if nothing happened, so the driver
// watches the server's own notice.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWindow>

#include <functional>

namespace pm::qt {

class DestroyedWindows : public QAbstractNativeEventFilter {
 public:
  // gone is called with the native id of each window the server reports destroyed.
  explicit DestroyedWindows(std::function<void(WId)> gone);
  ~DestroyedWindows() override;
  DestroyedWindows(const DestroyedWindows&) = delete;
  DestroyedWindows& operator=(const DestroyedWindows&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void(WId)> gone_;
};

}  // namespace pm::qt
