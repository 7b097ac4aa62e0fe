// The spin button as a spin box: spinning goes through the layer (so the
// owner hears of it), a typed entry becomes the window's text.
#pragma once

#include "pm/qt/mirror.h"

#include <QSpinBox>

namespace pm::qt {

class SpinBox : public QSpinBox {
 public:
  SpinBox(HWND hwnd, QWidget* parent);
  void stepBy(int steps) override;
  // Shows the model's text: the value, or an entry being typed.
  void showText(const QString& text, LONG value, LONG lower, LONG upper);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  HWND hwnd_;
};

class SpinButtonMirror : public Mirror {
 public:
  SpinButtonMirror(HWND hwnd, ULONG style, QWidget* parent);

 protected:
  void syncText() override;
};

}  // namespace pm::qt
