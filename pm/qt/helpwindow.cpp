/*
 * Shows help panels and the help index as HTML in one window, created at the first request and
 * reused after that. The driver turns the layer's strings into Qt's and calls showPanel or
 * showIndex; these fill the browser, then bringUp records the help instance and shows the window.
 * Links and the two help buttons don't change the page themselves: they post a message to the
 * recorded instance, which may come back with another request. An application-wide event filter
 * keeps the window attached to the modal window on top.
 */
#include "pm/qt/helpwindow.h"

#include "pm/help.h"
#include "pm/qt/qtdriver.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace pm::qt {

// Builds the page line by line, with at most one paragraph or one list open at a time. "Intro",
// "more", "- one", "two", an empty line and "End" give the paragraph "Intro more", a list with the
// item "one two", and the paragraph "End". Title and text are escaped, so markup in them shows as
// typed.
QString panelHtml(const QString& title, const QString& text) {
  QString html = QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped());
  bool inList = false;
  QString paragraph;
  // Does nothing for an empty paragraph, so several blank lines in a row leave no empty ones in
  // the page.
  auto flushParagraph = [&] {
    if (!paragraph.isEmpty()) html += QStringLiteral("<p>%1</p>").arg(paragraph);
    paragraph.clear();
  };
  for (const QString& line : text.split(u'\n')) {
    QString trimmed = line.trimmed();
    // Trimming comes first, so an indented item counts too, while a dash with nothing after it
    // loses its space and is taken as ordinary text.
    if (trimmed.startsWith(QStringLiteral("- "))) {
      flushParagraph();
      if (!inList) html += QStringLiteral("<ul>");
      inList = true;
      html += QStringLiteral("<li>%1").arg(trimmed.mid(2).toHtmlEscaped());
    } else if (trimmed.isEmpty()) {
      flushParagraph();
      if (inList) html += QStringLiteral("</ul>");
      inList = false;
    } else if (inList) {
      // A line after an item, without a dash, continues that item until a blank line ends the
      // list.
      html += u' ' + trimmed.toHtmlEscaped();
    } else {
      if (!paragraph.isEmpty()) paragraph += u' ';
      paragraph += trimmed.toHtmlEscaped();
    }
  }
  // The text may end without a blank line, so whatever is still open is closed here.
  flushParagraph();
  if (inList) html += QStringLiteral("</ul>");
  return html;
}

HelpWindow::HelpWindow() : browser_(new QTextBrowser(this)) {
  setWindowFlag(Qt::Window);
  resize(560, 480);
  // The browser must not load a link itself; it still emits anchorClicked, which is handled below.
  browser_->setOpenLinks(false);
  auto* index = new QPushButton(QStringLiteral("&Index"), this);
  auto* usingHelp = new QPushButton(QStringLiteral("&Using help"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(index);
  buttons->addWidget(usingHelp);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addLayout(buttons);
  // The help instance decides what is shown next.
  connect(index, &QPushButton::clicked, this, [this] { WinPostMsg(instance_, HM_HELP_INDEX, 0, 0); });
  connect(usingHelp, &QPushButton::clicked, this,
          [this] { WinPostMsg(instance_, HM_DISPLAY_HELP, 0, MPFROMLONG(HM_RESOURCEID)); });
  // Hiding keeps the window, its page and its size for the next request.
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  // Installed on the application, since the modal windows to watch for are not children of this
  // one.
  QApplication::instance()->installEventFilter(this);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    bool ok = false;
    // A link "panel:12" has the scheme "panel" and the path "12". Numbers above 0xFFFF are
    // refused, because the cast to USHORT would turn 70000 into 4464, a different panel.
    uint panel = url.path().toUInt(&ok);
    if (url.scheme() == QStringLiteral("panel") && ok && panel <= 0xFFFF)
      WinPostMsg(instance_, HM_DISPLAY_HELP, MPFROMSHORT(static_cast<USHORT>(panel)), MPFROMLONG(HM_RESOURCEID));
  });
}

void HelpWindow::bringUp(HWND instance, const QString& windowTitle) {
  instance_ = instance;
  setWindowTitle(windowTitle);
  // Done before show(), so the window is already tied to the modal window when it appears.
  followModalWindow();
  show();
  raise();
  activateWindow();
}

// A modal window blocks input to every window but itself and its transient
// children. The help window is made a transient child of the modal window on
// top, without being owned by it, so it answers while the modal window is up.
void HelpWindow::followModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  QWindow* parent = modal && modal != this ? modal->windowHandle() : nullptr;
  // Asking for the id creates the native window. Before that windowHandle() is null, and the next
  // line would dereference it.
  winId();  // the help window's own QWindow
  if (windowHandle()->transientParent() != parent) windowHandle()->setTransientParent(parent);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // Whenever a modal window comes or goes; decided once Qt has settled which is on top.
  bool showOrHide = event->type() == QEvent::Show || event->type() == QEvent::Hide;
  if (showOrHide && watched != this && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->windowModality() != Qt::NonModal)
      QMetaObject::invokeMethod(this, [this] { followModalWindow(); }, Qt::QueuedConnection);
  }
  // Events are only observed here, and go on to their widgets.
  return QWidget::eventFilter(watched, event);
}

void HelpWindow::showPanel(HWND instance, const QString& windowTitle, USHORT, const QString& title,
                           const QString& text) {
  browser_->setHtml(panelHtml(title, text));
  bringUp(instance, windowTitle + QStringLiteral(" - ") + title);
}

void HelpWindow::showIndex(HWND instance, const QString& windowTitle, const std::vector<HelpIndexEntry>& entries) {
  QString html = QStringLiteral("<h2>Index</h2><ul>");
  // The panel number is filled in first and the term last, so a percent sign in a term is not
  // taken for a placeholder.
  for (const HelpIndexEntry& e : entries)
    html += QStringLiteral("<li><a href=\"panel:%1\">%2</a></li>")
                .arg(e.panel)
                .arg(QString::fromStdString(e.term).toHtmlEscaped());
  html += QStringLiteral("</ul>");
  browser_->setHtml(html);
  bringUp(instance, windowTitle + QStringLiteral(" - Index"));
}

void QtDriver::showHelpPanel(HWND instance, PCSZ windowTitle, USHORT panel, PCSZ panelTitle, PCSZ text) {
  if (!help_) help_ = std::make_unique<HelpWindow>();
  help_->showPanel(instance, QString::fromUtf8(windowTitle ? windowTitle : ""), panel,
                   QString::fromUtf8(panelTitle ? panelTitle : ""), QString::fromUtf8(text ? text : ""));
}

void QtDriver::showHelpIndex(HWND instance, PCSZ windowTitle, const std::vector<HelpIndexEntry>& entries) {
  if (!help_) help_ = std::make_unique<HelpWindow>();
  help_->showIndex(instance, QString::fromUtf8(windowTitle ? windowTitle : ""), entries);
}

}  // namespace pm::qt
