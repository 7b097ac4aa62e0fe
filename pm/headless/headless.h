// The headless driver: draws nothing. Modal pieces go to handlers that a test or
// batch mode installs; without one a dialog is ended by its default button and a
// message box answers its first button. Every message box is recorded.
#pragma once

#include "pm/driver.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pm::headless {

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string title;
  ULONG id;
  ULONG style;
};

class HeadlessDriver : public Driver {
 public:
  void wait() override;
  void wake() override;
  ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) override;
  void dialogStarted(HWND dlg) override;

  // Called inside the dialog's modal loop, before any message of it is taken;
  // the handler may send messages to the dialog or post them.
  std::function<void(HWND dlg)> onDialog;
  // Answers a message box; without it the first button is the answer.
  std::function<ULONG(const MessageBoxRecord&)> onMessageBox;

  // Called on the user-interface thread whenever its message loop (the main
  // one or a modal one) has nothing to do, as a person acting on an idle
  // program. Answers true when it did something, so the loop looks again.
  std::function<bool()> onIdle;

  std::vector<MessageBoxRecord> messageBoxes;

  // Forgets handlers and records.
  void reset();

  // As wait(), but gives up after the timeout; false when it timed out.
  bool waitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

// The process's headless driver (also the default driver).
HeadlessDriver& driver();

// Dispatches posted messages (never WM_QUIT) until done() holds; false if it
// did not within the timeout. For tests and batch mode on the headless driver.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace pm::headless
