// What a driver supplies to the window model: the wait and wake of the message
// loop, notice of windows appearing, changing and going, and the modal pieces
// a person answers (dialogs, message boxes).
#pragma once

#include "pm/model.h"

#include <functional>
#include <string>
#include <vector>

namespace pm {

// One line of a help index: a term and the panel it leads to.
struct HelpIndexEntry {
  std::string term;
  USHORT panel;
};

// A font as the font dialog offers and returns it.
struct FontChoice {
  std::string family;
  SHORT nominalPointSize;  // tenths of a point
};

class Driver {
 public:
  virtual ~Driver() = default;

  // Blocks the user-interface thread until wake() has been called since the
  // last return from wait(). The wake may come from any thread.
  virtual void wait() = 0;
  virtual void wake() = 0;
  // Called by the message loop before it takes each message, so a driver can
  // keep its own events flowing while the queue never runs empty.
  virtual void poll() {}

  // The desktop's size in window units; a maximised frame takes all of it.
  virtual void desktopSize(LONG& cx, LONG& cy) {
    cx = 1024;
    cy = 768;
  }

  virtual void windowCreated(HWND) {}
  virtual void windowDestroyed(HWND) {}
  virtual void windowChanged(HWND, Change) {}

  // A modal dialog has been created and initialised; its nested loop runs next.
  virtual void dialogStarted(HWND) {}
  virtual void dialogEnded(HWND) {}

  // Shows a message box modally and returns the button chosen (MBID_*).
  virtual ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) = 0;

  // Starts the standard file dialog and returns at once; calls done once, on
  // the user-interface thread, when the person accepts a name or cancels. The
  // layer's nested loop runs meanwhile. Without a dialog of its own a driver
  // reports a cancel. saveAs: the person names a file to write, which need
  // not exist (the caller asks before replacing one); else an existing file.
  virtual void startFileDialog(HWND /*owner*/, const std::string& /*title*/, const std::string& /*fullFile*/,
                               bool /*saveAs*/, std::function<void(bool accepted, const std::string& fullFile)> done) {
    done(false, {});
  }
  // The same for the standard font dialog.
  virtual void startFontDialog(HWND /*owner*/, const FontChoice& initial,
                               std::function<void(bool accepted, const FontChoice& font)> done) {
    done(false, initial);
  }

  // Shows a help panel in the help window titled windowTitle, without waiting.
  // A person's choice of another panel or of the index is sent to the help
  // instance as HM_DISPLAY_HELP or HM_HELP_INDEX.
  virtual void showHelpPanel(HWND /*helpInstance*/, PCSZ /*windowTitle*/, USHORT /*panel*/, PCSZ /*panelTitle*/,
                             PCSZ /*text*/) {}
  // The desktop's clipboard: the text put on it when the program closes it,
  // and the text it holds now.
  virtual void setClipboardText(const std::string& text) { clipboard_ = text; }
  virtual std::string clipboardText() { return clipboard_; }
  // Sounds a warning (WinAlarm, WA_*).
  virtual void alarm(ULONG /*type*/) {}

  // Shows the help library's index in the help window, without waiting.
  virtual void showHelpIndex(HWND /*helpInstance*/, PCSZ /*windowTitle*/,
                             const std::vector<HelpIndexEntry>& /*entries*/) {}

 private:
  std::string clipboard_;
};

// The driver in use; the headless driver until another is installed.
Driver& driver();
void setDriver(Driver* d);  // null restores the headless driver

// The answer of a message box nobody is asked about: its first button.
ULONG defaultMessageBoxAnswer(ULONG style);

}  // namespace pm
