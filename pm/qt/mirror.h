// A mirror keeps one widget in step with one window of the model.
#pragma once

#include "pm/model.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QFont;

namespace pm::qt {

class Mirror {
 public:
  Mirror(HWND hwnd, QWidget* widget);
  virtual ~Mirror();
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  HWND hwnd() const { return hwnd_; }
  QWidget* widget() const { return widget_; }
  // The widget that holds the mirrors of this window's children.
  virtual QWidget* childHost() const { return widget_; }

  // Brings the widget in step with the model after a change.
  virtual void sync(Change what);
  // Brings everything in step once the widget exists.
  void syncAll();

 protected:
  virtual void syncText() {}
  virtual void syncGeometry();
  virtual void syncVisibility();
  virtual void syncEnabled();
  virtual void syncFocus();
  virtual void syncPresParams();
  virtual void syncContent() {}
  virtual void syncAttributes() {}
  virtual void syncSelection() {}
  virtual void syncScroll() {}
  // The name screen readers give the widget, when the layer has one for it.
  virtual void syncAccessibleName();

  Window* model() const { return window(hwnd_); }

 private:
  HWND hwnd_;
  QPointer<QWidget> widget_;
};

// Makes the mirror for a window that has just been created, or null when the
// window has no widget of its own.
std::unique_ptr<Mirror> makeMirror(Window& w, Mirror* parent);

// Model text with "~" mnemonics as a Qt text with "&" mnemonics.
QString mnemonicText(const std::string& text);
// The font a PP_FONTNAMESIZE value ("12.System Monospaced") names.
bool fontFromPresParam(const std::vector<BYTE>& value, QFont& font);

// Whether a window's position is in dialog units (it is a dialog or lies in one).
bool inDialogUnits(const Window& w);
// Pixels for dialog units, from the dialog font's average character width and height.
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);
// Where a child window lies inside a parent widget of the given height, in
// Qt's coordinates (origin top-left, y down).
QRect childRect(const Window& w, int parentHeight);

// Whether a widget is large enough for a person to use. A view the program
// keeps aside as a tiny square is passed by when Tab moves the focus.
bool largeEnoughToUse(const QWidget* widget);

// The hwnd a widget mirrors (set on every mirrored widget), 0 for others.
HWND hwndOfWidget(const QWidget* widget);

}  // namespace pm::qt
