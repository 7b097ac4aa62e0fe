/*
 * Keeps a Qt spin box and a window's spin button data in step. Steps and typed text go out to the
 * window by message or as its text, and neither sets the value here. What is displayed comes back
 * from the model through syncText and showText.
 */
#include "pm/qt/spinbox.h"

#include "pm/controls.h"
#include "pm/qt/widgets.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdlib>

namespace pm::qt {

SpinBox::SpinBox(HWND hwnd, QWidget* parent) : QSpinBox(parent), hwnd_(hwnd) {
  // With wrapping on, Qt keeps both arrows enabled at the ends of the range, so a step there still
  // reaches stepBy.
  setWrapping(true);
  setFocusPolicy(Qt::StrongFocus);
  connect(lineEdit(), &QLineEdit::textEdited, this,
          [hwnd](const QString& text) { WinSetWindowText(hwnd, text.left(32).toUtf8().constData()); });
}

void SpinBox::stepBy(int steps) {
  if (steps == 0) return;
  WinSendMsg(hwnd_, steps > 0 ? SPBM_SPINUP : SPBM_SPINDOWN, MPFROMLONG(static_cast<ULONG>(std::abs(steps))), 0);
}

void SpinBox::focusInEvent(QFocusEvent* event) {
  QSpinBox::focusInEvent(event);
  focusEntered(hwnd_);
}

void SpinBox::focusOutEvent(QFocusEvent* event) {
  QSpinBox::focusOutEvent(event);
  focusLeft(hwnd_);
}

SpinButtonMirror::SpinButtonMirror(HWND hwnd, ULONG style, QWidget* parent) : Mirror(hwnd, new SpinBox(hwnd, parent)) {
  static_cast<SpinBox*>(widget())->setReadOnly((style & SPBS_READONLY) != 0);
}

void SpinBox::showText(const QString& text, LONG value, LONG lower, LONG upper) {
  QSignalBlocker quiet(this);
  // The bounds may come in either order; given 10 and 1 unsorted, Qt would allow only 10.
  setRange(std::min(lower, upper), std::max(lower, upper));
  bool isNumber = false;
  int shown = text.trimmed().toInt(&isNumber);
  // With value 12, the text "12" sets the number, while a half-typed "1" stays as text; rewriting
  // equal text would move the cursor.
  if (isNumber && shown == value)
    setValue(value);
  else if (lineEdit()->text() != text)
    lineEdit()->setText(text);
}

void SpinButtonMirror::syncText() {
  SpinButtonData* s = model()->as<SpinButtonData>();
  if (!s) return;
  static_cast<SpinBox*>(widget())->showText(QString::fromStdString(model()->text), s->value, s->lower, s->upper);
}

}  // namespace pm::qt
