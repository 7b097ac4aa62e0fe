// Driving the real program on the desktop as a person would: steps run from a
// timer of Qt's while the program's own message loop runs, each step waiting
// until what it needs is on screen.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

struct Step {
  std::string what;
  std::function<bool()> ready;  // null: ready at once
  std::function<void()> act;
};

// Runs the steps in order from a 20 ms timer while body() runs (the program's
// message loop); a step that is not ready within the time limit fails the test
// and ends the scenario.
class Scenario {
 public:
  void then(std::string what, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
  }
  void then(std::string what, std::function<void()> act) { then(std::move(what), nullptr, std::move(act)); }

  // Runs body (which returns when the program ends); true when every step ran.
  bool run(const std::function<void()>& body, std::chrono::seconds limit = std::chrono::seconds(20)) {
    QTimer timer;
    timer.setInterval(20);
    auto deadline = std::chrono::steady_clock::now() + limit;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next_ >= steps_.size()) return;
      Step& step = steps_[next_];
      if (step.ready && !step.ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
          std::string shown;
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown += " [" + w->windowTitle().toStdString() + "]";
          ADD_FAILURE() << "timed out waiting for: " << step.what << "; windows shown:" << shown;
          failed_ = true;
          next_ = steps_.size();
          timer.stop();
          if (onTimeout) onTimeout();
        }
        return;
      }
      ++next_;
      SCOPED_TRACE(step.what);
      if (step.act) step.act();
    });
    timer.start();
    body();
    timer.stop();
    if (next_ < steps_.size()) ADD_FAILURE() << "the program ended before: " << steps_[next_].what;
    return !failed_ && next_ >= steps_.size();
  }

  // What to do when a step times out (e.g. end the program).
  std::function<void()> onTimeout;

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool failed_ = false;
};

// The visible top-level window of type T whose title is title (any title when empty).
template <typename T = QWidget>
T* topLevel(const QString& title = {}) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (title.isEmpty() || t->windowTitle() == title))
      return t;
  return nullptr;
}

// The text a menu shows for an action, less its mnemonic marks and its key.
inline QString shownText(const QAction* a) { return a->text().section(u'\t', 0, 0).remove(u'&'); }

// The key a menu shows beside an action, as Qt's menus draw it: what follows
// a tab in its text, else its own shortcut.
inline QString shownKey(const QAction* a) {
  if (a->text().contains(u'\t')) return a->text().section(u'\t', 1);
  return a->shortcut().toString(QKeySequence::NativeText);
}

// The action of a menu whose shown text is text.
inline QAction* findAction(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions)
    if (shownText(a) == text) return a;
  return nullptr;
}

// Opens a pull-down of the menu bar as a click on it would.
inline QMenu* openMenu(QMenuBar* bar, const QString& title) {
  QAction* a = findAction(bar->actions(), title);
  if (!a || !a->menu()) return nullptr;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(a).center());
  return a->menu();
}

// Clicks an item of an open pull-down.
inline bool clickItem(QMenu* menu, const QString& text) {
  QAction* a = menu ? findAction(menu->actions(), text) : nullptr;
  if (!a || !menu->isVisible()) return false;
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
  return true;
}

// Whether a font draws narrow and wide characters alike in one width, so
// that columns of text line up as a person sees them. The font's fixed-pitch
// flag does not say so: a font of one width may leave it unset.
inline bool drawsInOneWidth(const QFont& font) {
  QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(u'0');
  for (QChar c : QStringLiteral("iW .mA|"))
    if (metrics.horizontalAdvance(c) != width) return false;
  return width > 0;
}

// Saves a picture of a window into the build folder's screenshot folder.
inline void screenshot(QWidget* w, const QString& name) {
  if (!w) return;
  QDir().mkpath(QStringLiteral(VELDRIFT_SCREENSHOTS));
  w->grab().save(QStringLiteral(VELDRIFT_SCREENSHOTS "/") + name + QStringLiteral(".png"));
}

// Saves a picture of the whole screen, every window on it, likewise.
inline void screenshotOfScreen(const QString& name) {
  QDir().mkpath(QStringLiteral(VELDRIFT_SCREENSHOTS));
  QApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(VELDRIFT_SCREENSHOTS "/") + name +
                                                    QStringLiteral(".png"));
}

}  // namespace desktop
