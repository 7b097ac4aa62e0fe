// The desktop driver: shows the window model with Qt 6 Widgets and turns a
// person's actions into the messages the program expects. The message loop
// stays the layer's own; this driver only blocks in Qt's event loop and is
// woken from any thread.
#pragma once

#include "pm/driver.h"

#include <QElapsedTimer>
#include <QWindow>

#include <atomic>
#include <memory>
#include <unordered_map>

class QAbstractEventDispatcher;
class QObject;
class QWidget;

namespace pm::qt {

class DestroyedWindows;
class HelpWindow;
class Mirror;

class QtDriver : public Driver {
 public:
  QtDriver();
  ~QtDriver() override;

  void wait() override;
  void wake() override;
  void poll() override;
  void desktopSize(LONG& cx, LONG& cy) override;

  void windowCreated(HWND hwnd) override;
  void windowDestroyed(HWND hwnd) override;
  void windowChanged(HWND hwnd, Change what) override;
  void dialogStarted(HWND dlg) override;

  ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) override;
  void startFileDialog(HWND owner, const std::string& title, const std::string& fullFile, bool saveAs,
                       std::function<void(bool, const std::string&)> done) override;
  void startFontDialog(HWND owner, const FontChoice& initial,
                       std::function<void(bool, const FontChoice&)> done) override;
  void showHelpPanel(HWND instance, PCSZ windowTitle, USHORT panel, PCSZ panelTitle, PCSZ text) override;
  void showHelpIndex(HWND instance, PCSZ windowTitle, const std::vector<HelpIndexEntry>& entries) override;
  void setClipboardText(const std::string& text) override;
  std::string clipboardText() override;
  void alarm(ULONG type) override;

  // The help window, once help has been shown.
  HelpWindow* helpWindow() const { return help_.get(); }

  // The widget showing a window, or null when it has none (object windows,
  // frame parts drawn by Qt itself).
  QWidget* widgetOf(HWND hwnd) const;
  Mirror* mirrorOf(HWND hwnd) const;

  // Runs the layer's own loop (posted messages, then a wait) until done() holds.
  template <typename Done>
  void pumpUntil(Done done) {
    while (!done()) {
      pumpPending();
      if (done()) break;
      wait();
    }
  }

 private:
  // A frame that another program destroyed on the display ends its program:
  // WM_QUIT, as when the system closes a program from its window list.
  void nativeWindowGone(WId id);

  QAbstractEventDispatcher* dispatcher_;
  std::atomic<bool> pending_{false};
  QElapsedTimer sinceEvents_;
  std::unordered_map<HWND, std::unique_ptr<Mirror>> mirrors_;
  std::unique_ptr<QObject> helpKey_;
  std::unique_ptr<HelpWindow> help_;
  std::unique_ptr<DestroyedWindows> destroyed_;
};

// The installed Qt driver, or null when another driver is in use.
QtDriver* current();

// Installs a Qt driver for the lifetime of the guard (a QApplication must exist).
class Installed {
 public:
  Installed();
  ~Installed();
  QtDriver& driver() { return *driver_; }

 private:
  std::unique_ptr<QtDriver> driver_;
};

}  // namespace pm::qt
