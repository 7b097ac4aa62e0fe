// Mirrors of the frame, dialogs, program windows and simple controls.
#pragma once

#include "pm/qt/mirror.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

class QMenuBar;

namespace pm::qt {

// Re-places the widgets of a window's children, after the window changed size.
void placeChildren(HWND parent);
// The top-level window (frame or dialog) that a window lies in.
HWND topLevelOf(HWND hwnd);
// The Qt focus left a mirrored widget: when it went to no other mirrored
// widget, the layer's focus goes to the window's top-level window, so an entry
// field that loses the focus tells its owner.
void focusLeft(HWND hwnd);
// Qt gave a mirrored widget the focus: the layer's focus follows.
void focusEntered(HWND hwnd);
// A push button was pressed: its owner gets the command.
void postButtonCommand(HWND button);

// A program window (the client, or any window of a registered class): paints
// through WM_PAINT and places its children.
class PaneWidget : public QWidget {
 public:
  PaneWidget(HWND hwnd, bool isClient, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HWND hwnd_;
  bool isClient_;
};

class PaneMirror : public Mirror {
 public:
  PaneMirror(HWND hwnd, bool isClient, QWidget* parent);

 protected:
  void syncGeometry() override;
  void syncVisibility() override;

 private:
  bool isClient_;
};

// The standard frame: a main window whose central widget is the client and
// whose menu bar shows the frame's menu.
class FrameWidget : public QMainWindow {
 public:
  explicit FrameWidget(HWND hwnd);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  HWND hwnd_;
};

class FrameMirror : public Mirror {
 public:
  explicit FrameMirror(HWND hwnd);
  FrameWidget* frame() const { return static_cast<FrameWidget*>(widget()); }
  void adoptClient(QWidget* client);
  void adoptMenuBar(QMenuBar* menuBar);

 protected:
  void syncText() override;
  void syncGeometry() override;
  void syncVisibility() override;
  void syncEnabled() override {}
  void syncFocus() override;
};

// A modal dialog from a template: Enter presses the default button, Escape
// sends the cancel command, the close button sends WM_CLOSE.
class DialogWidget : public QWidget {
 public:
  DialogWidget(HWND hwnd, QWidget* ownerWindow);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND hwnd_;
};

class DialogMirror : public Mirror {
 public:
  DialogMirror(HWND hwnd, QWidget* ownerWindow);

 protected:
  void syncText() override;
  void syncGeometry() override;
  void syncVisibility() override;
  void syncEnabled() override {}
  void syncFocus() override {}
};

class StaticMirror : public Mirror {
 public:
  StaticMirror(HWND hwnd, ULONG style, QWidget* parent);

 protected:
  void syncText() override;

 private:
  bool isGroupBox_;
};

class PushButton : public QPushButton {
 public:
  PushButton(HWND hwnd, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  HWND hwnd_;
};

class ButtonMirror : public Mirror {
 public:
  ButtonMirror(HWND hwnd, ULONG style, QWidget* parent);

 protected:
  void syncText() override;
};

class LineEdit : public QLineEdit {
 public:
  LineEdit(HWND hwnd, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  HWND hwnd_;
};

class EntryFieldMirror : public Mirror {
 public:
  EntryFieldMirror(HWND hwnd, ULONG style, QWidget* parent);

 protected:
  void syncText() override;
  void syncAttributes() override;

 private:
  void typed(const QString& text);
};

}  // namespace pm::qt
