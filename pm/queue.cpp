// The user-interface thread's message queue: posting from any thread, sending,
// getting and dispatching, and default window processing.
#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/help.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace pm {
namespace {

// A queued LM_INSERTITEM owns a copy of its text (reserved == kOwnsText): the
// sender's buffer may be reused the moment WinPostMsg returns.
constexpr ULONG kOwnsText = 1;

struct Queue {
  std::mutex mutex;
  std::deque<QMSG> messages;
  // False once the queue has been destroyed: late posts (a worker ending after
  // the loop) are refused instead of piling up unread.
  bool open = true;
};

Queue& queue() {
  static Queue q;
  return q;
}

void releaseOwned(QMSG& m) {
  if (m.reserved == kOwnsText) {
    delete[] static_cast<char*>(PVOIDFROMMP(m.mp2));
    m.reserved = 0;
    m.mp2 = 0;
  }
}

bool takeMessage(QMSG* out) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  if (q.messages.empty()) return false;
  *out = q.messages.front();
  q.messages.pop_front();
  return true;
}

void putBackFirst(const QMSG& m) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  q.messages.push_front(m);
}

}  // namespace

void dropQueuedMessages() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  for (QMSG& m : q.messages) releaseOwned(m);
  q.messages.clear();
}

void openQueue(bool open) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  q.open = open;
}

void pumpPending() {
  QMSG m;
  while (takeMessage(&m)) {
    if (m.msg == WM_QUIT) {
      putBackFirst(m);
      return;
    }
    WinDispatchMsg(0, &m);
  }
}

}  // namespace pm

using namespace pm;

HMQ WinCreateMsgQueue(HAB, LONG) {
  openQueue(true);
  return 1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (!hmq) return FALSE;
  openQueue(false);
  stopAllTimers();
  dropQueuedMessages();
  return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    if (!q.open) return FALSE;
  }
  QMSG m{hwnd, msg, mp1, mp2, 0, {0, 0}, 0};
  if (msg == LM_INSERTITEM) {
    const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
    size_t n = text ? std::strlen(text) : 0;
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy) return FALSE;
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    m.mp2 = MPFROMP(copy);
    m.reserved = kOwnsText;
  }
  {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    if (!q.open) {
      releaseOwned(m);
      return FALSE;
    }
    q.messages.push_back(m);
  }
  driver().wake();
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinPeekMsg(HAB, QMSG* pqmsg, HWND, ULONG, ULONG, ULONG fl) {
  if (!pqmsg) return FALSE;
  if (!takeMessage(pqmsg)) return FALSE;
  if (fl != PM_REMOVE) putBackFirst(*pqmsg);
  return TRUE;
}

BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND, ULONG, ULONG) {
  if (!pqmsg) return FALSE;
  driver().poll();
  while (!takeMessage(pqmsg)) driver().wait();
  return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
}

MRESULT WinDispatchMsg(HAB, QMSG* pqmsg) {
  if (!pqmsg) return 0;
  if (pqmsg->msg == WM_TIMER) timerDelivered(pqmsg->hwnd, LONGFROMMP(pqmsg->mp1));
  MRESULT result = WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  releaseOwned(*pqmsg);
  return result;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, 0, 0);
      return 0;
    case WM_HELP:
      return defaultHelpProcessing(hwnd, mp1, mp2);
    case WM_MENUSELECT:
      return TRUE;  // the menu goes on to post the chosen command
    default:
      return 0;
  }
}
