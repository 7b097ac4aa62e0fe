// The common part of every mirror: geometry in the parent's coordinates,
// visibility, enabling, focus and fonts; and the unit conversions.
#include "pm/qt/mirror.h"

#include "pm/accessible.h"
#include "pm/controls.h"
#include "pm/qt/qtdriver.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QVariant>

#include <cmath>
#include <cstring>

namespace pm::qt {
namespace {

// The constructor writes the handle to the widget under this name and hwndOfWidget reads it back,
// so both must go on using the same key.
constexpr const char* kHwndProperty = "pm_hwnd";
const QString kSystemMonospaced = QStringLiteral("System Monospaced");

}  // namespace

Mirror::Mirror(HWND hwnd, QWidget* widget) : hwnd_(hwnd), widget_(widget) {
  widget->setProperty(kHwndProperty, QVariant::fromValue(static_cast<uint>(hwnd)));
}

// The QPointer is null if Qt has already deleted the widget, for example together with its parent
// widget, and deleting null does nothing.
Mirror::~Mirror() { delete widget_.data(); }

void Mirror::sync(Change what) {
  // The base sync functions use widget_ and model() without checking them again, so they rely on
  // this test.
  if (!widget_ || !model()) return;
  switch (what) {
    case Change::Text:
      syncText();
      syncAccessibleName();
      break;
    case Change::Geometry:
      syncGeometry();
      syncAccessibleName();  // a label names what it stands beside or around
      break;
    case Change::Visibility: syncVisibility(); break;
    case Change::Enabled: syncEnabled(); break;
    case Change::Focus: syncFocus(); break;
    case Change::PresParam: syncPresParams(); break;
    case Change::Content: syncContent(); break;
    case Change::Attributes: syncAttributes(); break;
    case Change::Selection: syncSelection(); break;
    case Change::Scroll: syncScroll(); break;
  }
}

void Mirror::syncAll() {
  // Visibility comes last, so the widget has its font, content and place before it is shown.
  // Focus, selection and scroll are not part of this pass.
  for (Change c : {Change::PresParam, Change::Text, Change::Attributes, Change::Content, Change::Enabled,
                   Change::Geometry, Change::Visibility})
    sync(c);
}

void Mirror::syncGeometry() {
  // The y axis is flipped against the parent's height at this moment. A widget without a parent
  // keeps the geometry it has.
  QWidget* parent = widget_->parentWidget();
  if (!parent) return;
  widget_->setGeometry(childRect(*model(), parent->height()));
}

bool largeEnoughToUse(const QWidget* widget) { return widget->width() > 4 && widget->height() > 4; }

void Mirror::syncAccessibleName() {
  const std::string name = accessibleNameOf(hwnd_);
  // An empty name leaves whatever name the widget already carries.
  if (!name.empty()) widget_->setAccessibleName(QString::fromStdString(name));
}

void Mirror::syncVisibility() { widget_->setVisible(model()->visible); }

void Mirror::syncEnabled() { widget_->setEnabled(model()->enabled); }

void Mirror::syncFocus() {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd_ || widget_->hasFocus()) return;
  widget_->setFocus(Qt::OtherFocusReason);
}

void Mirror::syncPresParams() {
  auto it = model()->presparams.find(PP_FONTNAMESIZE);
  QFont font;
  if (it != model()->presparams.end() && fontFromPresParam(it->second, font)) widget_->setFont(font);
}

QString mnemonicText(const std::string& text) {
  QString in = QString::fromStdString(text);
  QString out;
  out.reserve(in.size());
  for (QChar c : in) {
    // For example, "~Save & exit" becomes "&Save && exit": a literal ampersand is doubled so that
    // Qt does not take it for a mnemonic.
    if (c == u'~')
      out += u'&';
    else if (c == u'&')
      out += QStringLiteral("&&");
    else
      out += c;
  }
  return out;
}

bool fontFromPresParam(const std::vector<BYTE>& value, QFont& font) {
  // The size bounds the first copy, so a value without a terminator is not read past its end.
  // "12.System Monospaced" then splits at its first dot into 12 points and the family name; later
  // dots stay in the name.
  std::string text(reinterpret_cast<const char*>(value.data()), value.size());
  text = text.c_str();  // up to the terminator
  auto dot = text.find('.');
  if (dot == std::string::npos || dot == 0) return false;
  int points = std::atoi(text.substr(0, dot).c_str());
  QString family = QString::fromStdString(text.substr(dot + 1));
  if (points <= 0 || family.isEmpty()) return false;
  if (family == kSystemMonospaced)
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  else
    font = QFont(family);
  font.setPointSize(points);
  return true;
}

bool inDialogUnits(const Window& w) {
  for (const Window* p = &w; p; p = window(p->parent))
    if (p->cls == WC_DIALOG) return true;
  return false;
}

int dialogUnitsToPixelsX(int units) {
  QFontMetrics metrics(QApplication::font());
  // With an average width of 7, 10 units give 17.5, which rounds to 18 pixels.
  return static_cast<int>(std::lround(units * metrics.averageCharWidth() / 4.0));
}

int dialogUnitsToPixelsY(int units) {
  QFontMetrics metrics(QApplication::font());
  return static_cast<int>(std::lround(units * metrics.height() / 8.0));
}

QRect childRect(const Window& w, int parentHeight) {
  int x = w.x, y = w.y, cx = w.cx, cy = w.cy;
  if (inDialogUnits(w)) {
    x = dialogUnitsToPixelsX(x);
    y = dialogUnitsToPixelsY(y);
    cx = dialogUnitsToPixelsX(cx);
    cy = dialogUnitsToPixelsY(cy);
  }
  // The conversion comes first because parentHeight is in pixels. In a parent 200 high, a window
  // with y 10 and cy 30 gets its top at 200 - (10 + 30) = 160.
  return QRect(x, parentHeight - (y + cy), cx, cy);
}

HWND hwndOfWidget(const QWidget* widget) {
  if (!widget) return 0;
  QVariant v = widget->property(kHwndProperty);
  return v.isValid() ? static_cast<HWND>(v.toUInt()) : 0;
}

}  // namespace pm::qt
