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

// A help panel or the help index, as shown.
struct HelpShownRecord {
  HWND instance;
  std::string windowTitle;
  bool isIndex;
  USHORT panel;  // 0 for the index
  std::string panelTitle;
  std::string text;
  std::vector<HelpIndexEntry> index;
};

class HeadlessDriver : public Driver {
 public:
  void wait() override;
  void wake() override;
  ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) override;
  void dialogStarted(HWND dlg) override;
  void showHelpPanel(HWND instance, PCSZ windowTitle, USHORT panel, PCSZ panelTitle, PCSZ text) override;
  void showHelpIndex(HWND instance, PCSZ windowTitle, const std::vector<HelpIndexEntry>& entries) override;

  // Called inside the dialog's modal loop, before any message of it is taken;
  // the handler may send messages to the dialog or post them.
  std::function<void(HWND dlg)> onDialog;
  // Answers a message box; without it the first button is the answer.
  std::function<ULONG(const MessageBoxRecord&)> onMessageBox;

  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<HelpShownRecord> helpShown;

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
