// F1 anywhere in the program's windows: a help request (WM_HELP) for the
// highlighted menu item (enabled or not), or else for the control that has
// the focus, or whose inner part has it.
#pragma once

#include <QObject>

namespace pm::qt {

class HelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// F1 anywhere in window (a standard dialog) asks owner for help on item id.
void markHelpWindow(QWidget* window, unsigned int owner, unsigned short id);

// Marks a menu widget (bar or pull-down) as showing the menu window hwnd;
// its actions carry their item ids as data.
void markMenuWidget(QWidget* menuWidget, unsigned int hwnd);

}  // namespace pm::qt
