// Threads: real POSIX threads behind DosCreateThread, with the two priority
// classes mapped onto scheduling policies of that one thread.
#include "pm/pm.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Room for sanitizers and the C library beyond what the program asks for.
constexpr size_t kMinimumStack = 1024 * 1024;

// What a new thread runs, and the gate it passes first: the creator opens it
// once the id is published (and, for a suspended thread, on DosResumeThread).
struct Start {
  PFNTHREAD pfn;
  ULONG_PTR param;
  std::mutex mutex;
  std::condition_variable opened;
  // The flag carries the state, not the notification: a gate opened before the thread starts to
  // wait is still found open.
  bool open = false;
};

// An entry outlives the thread's function; it goes when DosWaitThread has joined the thread.
struct Thread {
  pthread_t handle;
  std::shared_ptr<Start> start;  // until the gate has been opened
};

// The mutex guards all the other members.
struct Threads {
  std::mutex mutex;
  std::map<TID, Thread> running;
  TID next = 2;  // 1 is the user-interface thread
  bool refuse = false;
};

Threads& threads() {
  static Threads t;
  return t;
}

// The caller must hold its own reference to the Start, since the thread may run to its end and
// drop its share before notify_one is called.
void openGate(Start& start) {
  {
    std::lock_guard lock(start.mutex);
    start.open = true;
  }
  start.opened.notify_one();
}

void* threadMain(void* arg) {
  // The thread takes over the heap-allocated pointer: it copies the reference, then frees the
  // holder.
  std::shared_ptr<Start> start = *static_cast<std::shared_ptr<Start>*>(arg);
  delete static_cast<std::shared_ptr<Start>*>(arg);
  {
    std::unique_lock lock(start->mutex);
    start->opened.wait(lock, [&] { return start->open; });
  }
  // The gate's lock is released by now, so the function runs without holding it.
  start->pfn(start->param);
  return nullptr;
}

bool findThread(TID tid, pthread_t* out) {
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  auto it = t.running.find(tid);
  if (it == t.running.end()) return false;
  *out = it->second.handle;
  return true;
}

}  // namespace

namespace pm {

// While this is set, DosCreateThread fails with the same code as when the system has no thread to
// give.
void refuseThreadsForTests(bool refuse) {
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  t.refuse = refuse;
}

}  // namespace pm

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  auto start = std::make_shared<Start>();
  start->pfn = pfn;
  start->param = param;
  // pthread_create passes a single plain pointer, so the reference travels in a heap object. The
  // new thread deletes it, or the failure paths below do when no thread starts.
  auto* arg = new std::shared_ptr<Start>(start);
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  if (t.refuse) {
    delete arg;
    return ERROR_MAX_THRDS_REACHED;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The largest of the three wins: a request for 64 KB still gets at least 1 MB.
  pthread_attr_setstacksize(&attr, std::max<size_t>({cbStack, static_cast<size_t>(PTHREAD_STACK_MIN), kMinimumStack}));
  pthread_t handle;
  int rc = pthread_create(&handle, &attr, threadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return ERROR_MAX_THRDS_REACHED;
  }
  // The id reaches the caller's variable before the gate opens, so the new thread's function can
  // already read it there.
  TID tid = t.next++;
  *ptid = tid;
  if (flag & CREATE_SUSPENDED) {
    t.running.emplace(tid, Thread{handle, start});
  } else {
    t.running.emplace(tid, Thread{handle, nullptr});
    openGate(*start);
  }
  return NO_ERROR;
}

APIRET DosResumeThread(TID tid) {
  std::shared_ptr<Start> start;
  {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto it = t.running.find(tid);
    if (it == t.running.end()) return ERROR_INVALID_THREADID;
    // Taking the pointer out leaves null behind, so resuming a thread twice, or one that was never
    // suspended, does nothing and still succeeds.
    start = std::move(it->second.start);
  }
  if (start) openGate(*start);
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG, ULONG PorTid) {
  if (scope != PRTYS_THREAD) return ERROR_INVALID_PARAMETER;
  // Thread id 0 means the calling thread, which needs no entry in the table.
  pthread_t handle = pthread_self();
  if (PorTid != 0 && !findThread(PorTid, &handle)) return ERROR_INVALID_THREADID;
  // Both policies used below require a static priority of 0.
  sched_param param{};
  switch (ulClass) {
    case PRTYC_NOCHANGE:
      return NO_ERROR;
    case PRTYC_IDLETIME:
      return pthread_setschedparam(handle, SCHED_IDLE, &param) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
    case PRTYC_REGULAR:
      return pthread_setschedparam(handle, SCHED_OTHER, &param) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

APIRET DosSleep(ULONG msec) {
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec ts{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
  // A signal can cut the sleep short; nanosleep then leaves the remaining time in ts, and the next
  // round sleeps just that.
  while (nanosleep(&ts, &ts) != 0) {
  }
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid) return ERROR_INVALID_PARAMETER;
  pthread_t handle;
  if (!findThread(*ptid, &handle)) return ERROR_INVALID_THREADID;
  DosResumeThread(*ptid);  // a suspended thread would never end
  // The table's lock is not held here: the awaited thread may itself create or resume threads,
  // which takes that lock.
  int rc = option == DCWW_NOWAIT ? pthread_tryjoin_np(handle, nullptr) : pthread_join(handle, nullptr);
  if (rc != 0) return ERROR_INVALID_THREADID;
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  // The entry goes only after a successful join, so a second wait for the same id finds nothing
  // and is refused instead of joining twice.
  t.running.erase(*ptid);
  return NO_ERROR;
}
