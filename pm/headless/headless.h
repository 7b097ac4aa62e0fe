// The headless driver: draws nothing. Modal pieces go to handlers that a test or
// batch mode installs; without one a dialog is ended by its default button and a
// message box answers its first button. Every message box is recorded.
#pragma once

#include "pm/driver.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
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

// A file dialog or a font dialog as it was started.
struct FileDialogRecord {
  HWND owner;
  std::string title;
  std::string fullFile;
  bool saveAs = false;
};
struct FontDialogRecord {
  HWND owner;
  FontChoice initial;
};

class HeadlessDriver : public Driver {
 public:
  void wait() override;
  void wake() override;
  ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) override;
  void dialogStarted(HWND dlg) override;
  void startFileDialog(HWND owner, const std::string& title, const std::string& fullFile, bool saveAs,
                       std::function<void(bool, const std::string&)> done) override;
  void startFontDialog(HWND owner, const FontChoice& initial,
                       std::function<void(bool, const FontChoice&)> done) override;
  void showHelpPanel(HWND instance, PCSZ windowTitle, USHORT panel, PCSZ panelTitle, PCSZ text) override;
  void showHelpIndex(HWND instance, PCSZ windowTitle, const std::vector<HelpIndexEntry>& entries) override;
  void alarm(ULONG type) override { alarms.push_back(type); }

  // Called inside the dialog's modal loop, before any message of it is taken;
  // the handler may send messages to the dialog or post them.
  std::function<void(HWND dlg)> onDialog;
  // Answers a message box; without it the first button is the answer.
  std::function<ULONG(const MessageBoxRecord&)> onMessageBox;

  // Answer a file or font dialog, inside its modal loop: a name or a font
  // accepts, nothing cancels. Without a handler the dialog is cancelled.
  std::function<std::optional<std::string>(const FileDialogRecord&)> onFileDialog;
  std::function<std::optional<FontChoice>(const FontDialogRecord&)> onFontDialog;

  // Called on the user-interface thread whenever its message loop (the main
  // one or a modal one) has nothing to do, as a person acting on an idle
  // program. Answers true when it did something, so the loop looks again.
  std::function<bool()> onIdle;

  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<FileDialogRecord> fileDialogs;
  std::vector<FontDialogRecord> fontDialogs;
  std::vector<HelpShownRecord> helpShown;
  std::vector<ULONG> alarms;  // WA_* of each WinAlarm

  // Forgets handlers and records.
  void reset();

  // As wait(), but gives up after the timeout; false when it timed out.
  bool waitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
  int waiters_ = 0;  // threads blocked in wait() or waitFor()
};

// The process's headless driver (also the default driver).
HeadlessDriver& driver();

// Dispatches posted messages (never WM_QUIT) until done() holds; false if it
// did not within the timeout. For tests and batch mode on the headless driver.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace pm::headless
