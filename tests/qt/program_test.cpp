// The real program on the desktop, used as a person uses it: through the menu
// bar, the fields, the dialogs and the close button. Each test checks what a
// person would see: texts, enabled states, check marks, rows.
#include "tests/qt/program_fixture.h"

#include <sys/stat.h>

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;

// Runs the program from the welcome box to the exit in four tests: text and hex comparisons, the
// dialogs, typed file names, and a run that is stopped. Each step's action sets off something in
// the program, and the next step's condition waits for its visible result before going on. Most
// checks read the widgets, which are found through the window handles the program keeps. Leaving
// the program brings the welcome box up again, so a test ends by answering it a second time, and
// run() then returns the status.
TEST_F(ProgramOnDesktop, TextAndHexComparisonsThroughTheMenuThenExitWithTheWelcomeBox) {
  Scenario s;
  s.then("the welcome box comes up first", [&] { return welcomeShown(); }, [&] {
    QWidget* box = dialog("Welcome to Veldrift");
    EXPECT_NE(box->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(box->findChild<QLabel*>()->text(), "Version 1.61");
    EXPECT_TRUE(button(box, "Continue")->isDefault());
    desktop::screenshot(box, "dialog-200-welcome");
    continueWelcome();
  });
  s.then("the main window shows the names and the menu", [&] { return mainReady(); }, [&] {
    EXPECT_FALSE(mainWindow()->windowIcon().isNull());
    // The children stand where the program's layout puts them, turned to Qt's coordinates.
    QWidget* client = mainWindow()->centralWidget();
    // The expected rectangles are worked out from the actual client size, so they hold for
    // whatever size the window opens with.
    int cx = client->width(), cy = client->height();
    EXPECT_GT(cx, 600);
    EXPECT_EQ(widget(window().hwnd_oldgb)->geometry(), QRect(1, 0, cx - 1, 45));
    EXPECT_EQ(widget(window().hwnd_oldef)->geometry(), QRect(6, 18, cx - 12, 22));
    EXPECT_EQ(widget(window().hwnd_newgb)->geometry(), QRect(1, 45, cx - 1, 45));
    // The list ends just above the status line: at a height of 500 it covers y 89 to 477, and the
    // status line starts at 479.
    EXPECT_EQ(widget(window().hwnd_lb)->geometry(), QRect(1, 89, cx - 5, cy - 111));
    EXPECT_EQ(widget(window().hwnd_status)->geometry(), QRect(1, cy - 21, cx - 5, 20));
    EXPECT_EQ(qobject_cast<QGroupBox*>(widget(window().hwnd_oldgb))->title(), "Old File");
    EXPECT_EQ(field(window().hwnd_oldef)->text().toStdString(), path("old.txt"));
    EXPECT_EQ(field(window().hwnd_newef)->text().toStdString(), path("new.txt"));
    // The raw texts keep their & marks, so this checks the access keys as well as the order of the
    // menus.
    QStringList titles;
    for (QAction* a : menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Type", "&Options", "&View", "&Help"}));
    // Nothing is running and nothing has been compared yet, so there is no run to stop and no
    // result to refresh.
    EXPECT_FALSE(item("File", "Stop")->isEnabled());
    EXPECT_FALSE(item("File", "Refresh")->isEnabled());
    EXPECT_TRUE(item("File", "Compare")->isEnabled());
    EXPECT_TRUE(item("Type", "Ascii Text")->isChecked());
    EXPECT_TRUE(item("Options", "Regular", "Speed")->isChecked());
    // F1 on the highlighted File > Old... shows its help panel.
    QMenu* file = desktop::openMenu(menuBar(), "File");
    ASSERT_NE(file, nullptr);
    file->setActiveAction(item("File", "Old..."));
    QTest::keyClick(file, Qt::Key_F1);
  });
  s.then("the help of File > Old...", [&] { return helpShown(); }, [&] {
    EXPECT_TRUE(helpText().startsWith("File > Old...")) << helpText().toStdString();
    // The menu and the help window are both put away, so that choose() starts from a closed menu
    // bar.
    if (QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) open->close();
    driver_->driver().helpWindow()->hide();
    choose("File", "Compare");
  });
  // Rows alone are not enough, since they can appear while the run goes on. Compare is enabled
  // again when it is over.
  auto textDone = [&] { return rows(listView()) > 0 && item("File", "Compare")->isEnabled(); };
  s.then("the text results fill the list", textDone, [&] {
    EXPECT_TRUE(listView()->isVisible());
    QStringList lines;
    for (int r = 0; r < rows(listView()); ++r) lines << row(listView(), r);
    // The two files differ in beta against BETA and in the added epsilon, which the list shows in
    // three rows.
    EXPECT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains("BETA")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains("epsilon"));
    EXPECT_TRUE(desktop::drawsInOneWidth(listView()->font())) << "indentation can be judged";
    EXPECT_TRUE(item("File", "Refresh")->isEnabled());
    EXPECT_TRUE(item("File", "Print")->isEnabled());
    desktop::screenshot(mainWindow(), "main-text-results");
    choose("Type", "Hex");
  });
  // The view changes with the type alone; the hex rows come later, after another Compare.
  s.then("the hex view takes the result area", [&] { return table() && table()->isVisible(); }, [&] {
    EXPECT_TRUE(item("Type", "Hex")->isChecked());
    EXPECT_FALSE(item("Type", "Ascii Text")->isChecked());
    // The list is not hidden in hex mode but squeezed to a width of one pixel at most.
    EXPECT_LE(widget(window().hwnd_lb)->width(), 1);
    choose("File", "Compare");
  });
  s.then("the hex rows arrive", [&] { return rows(table()) > 0 && item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_TRUE(table()->horizontalHeader()->isVisible());
    QAbstractItemModel* m = table()->model();
    // An assertion, since the header checks below read columns up to index 4.
    ASSERT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Offset\n (HEX)");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Old File\n0123456789ABCDEF");
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "New\nData");
    // A cell holds two lines of text, so the offset and the data columns must each contain a line
    // break.
    EXPECT_TRUE(row(table(), 0, 0).contains('\n'));
    EXPECT_TRUE(row(table(), 0, 1).contains('\n'));
    EXPECT_TRUE(desktop::drawsInOneWidth(table()->font())) << QFontInfo(table()->font()).family().toStdString();
    EXPECT_EQ(QFontInfo(table()->font()).pointSize(), 12);
    desktop::screenshot(mainWindow(), "main-hex-results");
    choose("File", "Exit");
  });
  s.then("Exit shows the welcome box", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

TEST_F(ProgramOnDesktop, FileFontTabsAndChecksumDialogsAndHelpThroughTheMenu) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("File > Old...", [&] { return mainReady(); }, [&] { choose("File", "Old..."); });
  // Waits for the dialog by its type; the title then tells that it asks for the old file and not
  // the new one.
  s.then("the file dialog for the old file", [&] { return desktop::topLevel<QFileDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    EXPECT_EQ(d->windowTitle(), "Specify Old File");
    QTest::keyClick(d, Qt::Key_F1);
  });
  s.then("F1 shows the panel of the old file's dialog",
         [&] { return helpShown(); }, [&] {
           EXPECT_TRUE(helpText().startsWith("Choosing the old file")) << helpText().toStdString();
           // Looked up again because this is a later step, and the dialog might have closed when
           // the help came up.
           auto* d = desktop::topLevel<QFileDialog>();
           ASSERT_NE(d, nullptr);
           // A person types the name and presses Enter.
           auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
           // The field is found by the object name Qt gives it in its own file dialog, so a native
           // dialog would stop the test here.
           ASSERT_NE(name, nullptr);
           name->setText(QString::fromStdString(path("old.txt")));
           QTest::keyClick(name, Qt::Key_Return);
         });
  s.then("the name is in the field", [&] { return !desktop::topLevel<QFileDialog>(); }, [&] {
    EXPECT_EQ(field(window().hwnd_oldef)->text().toStdString(), path("old.txt"));
    // The chosen name must reach the program's own record as well as the field on the screen.
    EXPECT_EQ(std::string(program().names.sz_OldFileName_EF), path("old.txt"));
    choose("Options", "Fonts...");
  });
  s.then("the font dialog", [&] { return desktop::topLevel<QFontDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFontDialog>();
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hex table is checked for 12 points in the first test, so 14 here is plainly a size
    // chosen in the dialog.
    f.setPointSize(14);
    d->setCurrentFont(f);
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  s.then("the list takes the font", [&] { return !desktop::topLevel<QFontDialog>(); }, [&] {
    EXPECT_EQ(QFontInfo(listView()->font()).pointSize(), 14);
    choose("Help", "Help index...");
  });
  s.then("the help index", [&] { return helpShown() && helpWindowTitle().contains("Index"); }, [&] {
    // The help window is still open, so this also shows that it does not block the main window's
    // menu.
    choose("Options", "Translate Tabs...", "Ascii Options");
  });
  s.then("the tab-width dialog through the menu", [&] { return dialog("Translate Tabs To Spaces"); },
         [&] { QTest::keyClick(dialog("Translate Tabs To Spaces"), Qt::Key_Escape); });
  s.then("checksum through the menu", [&] { return mainReady(); }, [&] {
    // The run starts without arguments, so the new file's name has to be typed here before there
    // is anything to compare.
    field(window().hwnd_newef)->setText(QString());
    QTest::mouseClick(field(window().hwnd_newef), Qt::LeftButton);
    QTest::keyClicks(field(window().hwnd_newef), QString::fromStdString(path("new.txt")));
    choose("Type", "Checksum");
    choose("File", "Compare");
  });
  s.then("the checksum dialog", [&] { return dialog("Checksum"); }, [&] {
    QTest::keyClick(dialog("Checksum"), Qt::Key_Return);
  });
  // The main window is disabled while the checksum dialog is up, so this waits for Return to have
  // closed it.
  s.then("exit", [&] { return mainReady(); }, [&] { choose("File", "Exit"); });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {}), 0);
}

TEST_F(ProgramOnDesktop, TypedNamesCountWithoutLeavingTheFieldAndAMissingFileIsReported) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("type a missing old name", [&] { return mainReady(); }, [&] {
    mainWindow()->activateWindow();
    QTest::mouseClick(field(window().hwnd_oldef), Qt::LeftButton);
    // No file of this name is written, so opening it fails and the error box must give the full
    // path and the reason.
    QTest::keyClicks(field(window().hwnd_oldef), QString::fromStdString(path("missing.txt")));
    choose("File", "Compare");
  });
  s.then("the open error box", [&] { return desktop::topLevel<QMessageBox>(); }, [&] {
    auto* box = desktop::topLevel<QMessageBox>();
    EXPECT_EQ(box->text().toStdString(), "Unable to open Old File\n" + path("missing.txt") + ": No such file or directory")
        << "the designed line, then the file and why";
    EXPECT_EQ(box->windowTitle(), "Old File Error");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    // Cancel gives up this comparison, so the names can be corrected before the next one.
    box->button(QMessageBox::Cancel)->click();
  });
  s.then("type both names, the second without leaving its field", [&] { return !desktop::topLevel<QMessageBox>(); },
         [&] {
           // Selects the missing name so that typing replaces it; otherwise the new characters
           // would be added to the old path.
           field(window().hwnd_oldef)->selectAll();
           QTest::keyClicks(field(window().hwnd_oldef), QString::fromStdString(path("old.txt")));
           QTest::mouseClick(field(window().hwnd_newef), Qt::LeftButton);
           QTest::keyClicks(field(window().hwnd_newef), QString::fromStdString(path("new.txt")));
           // The new file's field still has the focus here, so its text must count without the
           // field having been left.
           choose("File", "Compare");
         });
  // These are the fixture's own two files, so the same three rows are expected as when the names
  // come from the command line.
  s.then("the results of the typed names", [&] { return rows(listView()) == 3; },
         [&] { choose("File", "Exit"); });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {}), 0);
}

// A run that waits for a pipe's writer goes on until Stop ends it.
TEST_F(ProgramOnDesktop, StopEndsARunningComparisonAndBringsTheMenuBack) {
  write("old.txt", "line\n");
  // Opening a pipe for reading blocks until someone opens it for writing. No one does here, so the
  // run can't finish by itself.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] {
    choose("Options", "Slow", "Speed");
    choose("File", "Compare");
  });
  // Stop is enabled while a run is going on, which makes it the sign that the comparison has
  // started.
  s.then("a run in progress", [&] { return item("File", "Stop")->isEnabled(); }, [&] {
    EXPECT_FALSE(item("File", "Compare")->isEnabled());
    EXPECT_FALSE(field(window().hwnd_oldef)->isEnabled());
    // The menus count from zero: File 0, Edit 1, Type 2, Options 3. The whole menu is disabled,
    // not just its items.
    EXPECT_FALSE(menuBar()->actions().at(3)->isEnabled());  // Options
    choose("File", "Stop");
  });
  s.then("the run has stopped", [&] { return item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_FALSE(item("File", "Stop")->isEnabled());
    EXPECT_TRUE(field(window().hwnd_oldef)->isEnabled());
    // Zero means the list is there but empty; rows() would give -1 if there were no list or model.
    EXPECT_EQ(rows(listView()), 0);
    // Leaves through the window's close button instead of File > Exit; the welcome box has to come
    // up on this way out too.
    mainWindow()->close();
  });
  s.then("close", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // The pipe is passed as the new file, beside an ordinary old file of one line.
  EXPECT_EQ(run(s, {path("old.txt"), path("pipe")}), 0);
}

}  // namespace
