// The signals by which the system asks a program to end (SIGTERM, SIGINT,
// SIGHUP) as the window system's request to quit: WM_QUIT in the message
// queue, posted on the user-interface thread, so the program ends as it does
// after Exit and keeps what it would keep.
#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <memory>

namespace pm::qt {

class QuitOnSignals {
 public:
  // Takes the signals over until the object goes; needs a QApplication.
  QuitOnSignals();
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // False when the signals could not be taken over (no pipe to be had).
  bool active() const { return notifier_ != nullptr; }

 private:
  void signalled();

  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[3] = {};
};

}  // namespace pm::qt
