// The help window: panels and the help index of a help instance, in a text
// browser of our own. Choosing an index entry or a button goes back to the
// help instance as a help message. It stays usable while a modal dialog, a
// message box or a standard dialog is up: help is asked for from them.
#pragma once

#include "pm/driver.h"

#include <QWidget>

class QTextBrowser;

namespace pm::qt {

class HelpWindow : public QWidget {
 public:
  HelpWindow();
  void showPanel(HWND instance, const QString& windowTitle, USHORT panel, const QString& title, const QString& text);
  void showIndex(HWND instance, const QString& windowTitle, const std::vector<HelpIndexEntry>& entries);
  QTextBrowser* browser() const { return browser_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bringUp(HWND instance, const QString& windowTitle);
  void followModalWindow();
  HWND instance_ = 0;
  QTextBrowser* browser_;
};

// Panel text as HTML: blank lines part paragraphs, "- " lines are list items.
QString panelHtml(const QString& title, const QString& text);

}  // namespace pm::qt
