/*
 * Stands in for a screen: modal requests are recorded and then answered at once by an installed
 * handler or a fixed default, while idle waiting blocks on a condition variable. A wake-up sets a
 * flag under the mutex and a wait consumes it, so one that arrives before the wait is not lost.
 * The mutex guards just that flag and the waiter count, not the handlers or records. runUntil
 * drives the message loop from outside by alternating dispatching with short waits.
 */
#include "pm/headless/headless.h"

namespace pm::headless {

void HeadlessDriver::wait() {
  for (;;) {
    // Runs before the mutex is taken: a handler that ends up in wake() would otherwise deadlock on
    // it.
    if (onIdle && onIdle()) return;
    std::unique_lock lock(mutex_);
    if (!onIdle) {
      ++waiters_;
      woken_.wait(lock, [this] { return pending_; });
      --waiters_;
      // Several wake-ups collapse into this one flag, so a return stands for at least one post,
      // not exactly one.
      pending_ = false;
      return;
    }
    // With a script waiting, look again now and then even without a post.
    ++waiters_;
    bool woken = woken_.wait_for(lock, std::chrono::milliseconds(20), [this] { return pending_; });
    --waiters_;
    if (woken) {
      pending_ = false;
      return;
    }
  }
}

bool HeadlessDriver::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ++waiters_;
  bool woken = woken_.wait_for(lock, timeout, [this] { return pending_; });
  --waiters_;
  // Still under the lock, so no wake-up can slip in between the last check and this reset.
  pending_ = false;
  return woken;
}

// Posts come once per report from a busy worker: only a thread that is
// actually waiting is notified, so a loop that is busy anyway costs no wake-up.
void HeadlessDriver::wake() {
  bool anyoneWaiting;
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
    anyoneWaiting = waiters_ > 0;
  }
  if (anyoneWaiting) woken_.notify_one();
}

ULONG HeadlessDriver::messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) {
  MessageBoxRecord record{owner, text ? text : "", title ? title : "", id, style};
  // Recorded before the handler runs, which gets the local copy: a nested box may grow the vector
  // without invalidating its reference.
  messageBoxes.push_back(record);
  if (onMessageBox) return onMessageBox(record);
  return defaultMessageBoxAnswer(style);
}

void HeadlessDriver::dialogStarted(HWND dlg) {
  if (onDialog) {
    onDialog(dlg);
    return;
  }
  Window* w = window(dlg);
  ULONG command = (w && w->defaultButton) ? w->defaultButton : DID_OK;
  WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(command)),
             MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

void HeadlessDriver::startFileDialog(HWND owner, const std::string& title, const std::string& fullFile, bool saveAs,
                                     std::function<void(bool, const std::string&)> done) {
  FileDialogRecord record{owner, title, fullFile, saveAs};
  fileDialogs.push_back(record);
  std::optional<std::string> chosen = onFileDialog ? onFileDialog(record) : std::nullopt;
  // Runs before this function returns, so the caller must be ready for completion during the start
  // call.
  done(chosen.has_value(), chosen.value_or(""));
}

void HeadlessDriver::startFontDialog(HWND owner, const FontChoice& initial,
                                     std::function<void(bool, const FontChoice&)> done) {
  FontDialogRecord record{owner, initial};
  fontDialogs.push_back(record);
  std::optional<FontChoice> chosen = onFontDialog ? onFontDialog(record) : std::nullopt;
  done(chosen.has_value(), chosen.value_or(initial));
}

void HeadlessDriver::showHelpPanel(HWND instance, PCSZ windowTitle, USHORT panel, PCSZ panelTitle, PCSZ text) {
  helpShown.push_back({instance, windowTitle ? windowTitle : "", false, panel, panelTitle ? panelTitle : "",
                       text ? text : "", {}});
}

void HeadlessDriver::showHelpIndex(HWND instance, PCSZ windowTitle, const std::vector<HelpIndexEntry>& entries) {
  helpShown.push_back({instance, windowTitle ? windowTitle : "", true, 0, "", "", entries});
}

void HeadlessDriver::reset() {
  onDialog = nullptr;
  onMessageBox = nullptr;
  onFileDialog = nullptr;
  onFontDialog = nullptr;
  onIdle = nullptr;
  messageBoxes.clear();
  fileDialogs.clear();
  fontDialogs.clear();
  helpShown.clear();
  alarms.clear();
  setClipboardText("");
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pumpPending();
    if (done()) return true;
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return false;
    // Slices of at most 50 ms let done() be checked again even when its condition changes without
    // a wake-up; with 120 ms left the waits are about 50, 50 and 20.
    driver().waitFor(std::min<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(left), std::chrono::milliseconds(50)));
  }
}

HeadlessDriver& driver() {
  static HeadlessDriver instance;
  return instance;
}

}  // namespace pm::headless
