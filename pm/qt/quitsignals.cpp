#include "pm/qt/quitsignals.h"

#include "pm/pm.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pm::qt {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler writes to. A signal handler can reach
// nothing but process-wide state, so this one descriptor is kept here; -1
// while no QuitOnSignals is installed. A lock-free atomic may be read in a
// handler.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Only what is safe in a handler: one write to a non-blocking pipe. A full
// pipe already holds a request to quit, so a byte lost there loses nothing.
extern "C" void quitSignalHandler(int) {
  const int savedErrno = errno;
  const int fd = signalPipe.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  signalPipe.store(pipe_[1]);
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { signalled(); });
  struct sigaction action = {};
  action.sa_handler = quitSignalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) ::sigaction(kQuitSignals[i], &action, &previous_[i]);
}

QuitOnSignals::~QuitOnSignals() {
  if (!active()) return;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) ::sigaction(kQuitSignals[i], &previous_[i], nullptr);
  signalPipe.store(-1);
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

// On the user-interface thread, from Qt's event loop, which the layer's wait
// runs: the pipe is emptied and the program asked to quit, once for all the
// signals that came together.
void QuitOnSignals::signalled() {
  char bytes[64];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  WinPostMsg(0, WM_QUIT, 0, 0);
}

}  // namespace pm::qt
