// Window timers: one thread of the layer's keeps the due times and posts
// WM_TIMER through the queue, so every message loop (the main one, a modal
// dialog's, a message box's) sees it, whichever driver waits.
#include "pm/controls.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pm {
namespace {

using Clock = std::chrono::steady_clock;

// Shorter periods would keep the loop busy for nothing a person can see.
constexpr std::chrono::milliseconds kShortestPeriod{10};

struct Timer {
  HWND hwnd;
  ULONG id;
  std::chrono::milliseconds period;
  Clock::time_point due;
  bool queued;  // its WM_TIMER waits in the queue
};

class Timers {
 public:
  ~Timers() {
    {
      std::lock_guard lock(mutex_);
      timers_.clear();
      quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void start(HWND hwnd, ULONG id, std::chrono::milliseconds period) {
    {
      std::lock_guard lock(mutex_);
      period = std::max(period, kShortestPeriod);
      Timer* t = find(hwnd, id);
      if (t) {
        t->period = period;
        t->due = Clock::now() + period;
      } else {
        timers_.push_back({hwnd, id, period, Clock::now() + period, false});
      }
      if (!running_) {
        if (thread_.joinable()) thread_.join();
        running_ = true;
        thread_ = std::thread([this] { run(); });
      }
    }
    changed_.notify_all();
  }

  bool stop(HWND hwnd, ULONG id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    changed_.notify_all();
    return true;
  }

  void stopAll() {
    std::lock_guard lock(mutex_);
    timers_.clear();
    changed_.notify_all();
  }

  void delivered(HWND hwnd, ULONG id) {
    std::lock_guard lock(mutex_);
    if (Timer* t = find(hwnd, id)) t->queued = false;
  }

 private:
  Timer* find(HWND hwnd, ULONG id) {
    for (Timer& t : timers_)
      if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
  }

  // Posts each due timer that has nothing waiting, then sleeps until the next
  // due time or a change; ends when no timer is left.
  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_ && !timers_.empty()) {
      const Clock::time_point now = Clock::now();
      std::vector<Timer> due;
      Clock::time_point next = Clock::time_point::max();
      for (Timer& t : timers_) {
        if (t.due <= now) {
          t.due = now + t.period;
          if (!t.queued) {
            t.queued = true;
            due.push_back(t);
          }
        }
        next = std::min(next, t.due);
      }
      if (!due.empty()) {
        lock.unlock();
        for (const Timer& t : due)
          if (!WinPostMsg(t.hwnd, WM_TIMER, MPFROMLONG(t.id), 0)) delivered(t.hwnd, t.id);
        lock.lock();
        continue;
      }
      changed_.wait_until(lock, next);
    }
    running_ = false;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Timer> timers_;
  std::thread thread_;
  bool running_ = false;
  bool quit_ = false;
};

Timers& timers() {
  static Timers t;
  return t;
}

}  // namespace

void stopAllTimers() { timers().stopAll(); }

void timerDelivered(HWND hwnd, ULONG idTimer) {
  if (window(hwnd))
    timers().delivered(hwnd, idTimer);
  else
    timers().stop(hwnd, idTimer);
}

}  // namespace pm

using namespace pm;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  if (!window(hwnd) || idTimer == 0) return 0;
  timers().start(hwnd, idTimer, std::chrono::milliseconds(dtTimeout));
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) { return timers().stop(hwnd, idTimer) ? TRUE : FALSE; }
