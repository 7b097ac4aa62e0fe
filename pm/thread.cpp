// Threads: real POSIX threads behind DosCreateThread, with the two priority
// classes mapped onto scheduling policies of that one thread.
#include "pm/pm.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <map>
#include <mutex>

namespace {

// Room for sanitizers and the C library beyond what the program asks for.
constexpr size_t kMinimumStack = 1024 * 1024;

struct Threads {
  std::mutex mutex;
  std::map<TID, pthread_t> running;
  TID next = 2;  // 1 is the user-interface thread
};

Threads& threads() {
  static Threads t;
  return t;
}

struct Start {
  PFNTHREAD pfn;
  ULONG param;
};

void* threadMain(void* arg) {
  Start start = *static_cast<Start*>(arg);
  delete static_cast<Start*>(arg);
  start.pfn(start.param);
  return nullptr;
}

bool findThread(TID tid, pthread_t* out) {
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  auto it = t.running.find(tid);
  if (it == t.running.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG, ULONG cbStack) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::max<size_t>({cbStack, static_cast<size_t>(PTHREAD_STACK_MIN), kMinimumStack}));
  auto* start = new (std::nothrow) Start{pfn, param};
  if (!start) {
    pthread_attr_destroy(&attr);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  pthread_t handle;
  int rc = pthread_create(&handle, &attr, threadMain, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return ERROR_MAX_THRDS_REACHED;
  }
  TID tid = t.next++;
  t.running.emplace(tid, handle);
  *ptid = tid;
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG, ULONG PorTid) {
  if (scope != PRTYS_THREAD) return ERROR_INVALID_PARAMETER;
  pthread_t handle = pthread_self();
  if (PorTid != 0 && !findThread(PorTid, &handle)) return ERROR_INVALID_THREADID;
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
  timespec ts{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid) return ERROR_INVALID_PARAMETER;
  pthread_t handle;
  if (!findThread(*ptid, &handle)) return ERROR_INVALID_THREADID;
  int rc = option == DCWW_NOWAIT ? pthread_tryjoin_np(handle, nullptr) : pthread_join(handle, nullptr);
  if (rc != 0) return ERROR_INVALID_THREADID;
  auto& t = threads();
  std::lock_guard lock(t.mutex);
  t.running.erase(*ptid);
  return NO_ERROR;
}
