// The real program on the desktop for the tests that drive it as a person
// would: a fresh profile and help library, two small files, the Qt driver, and
// helpers to reach the widgets a person sees (menus, fields, views, dialogs).
#pragma once

#include "pm/qt/helpwindow.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/sidebyside.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"
#include "tests/running_program.h"
#include "tests/qt/scenario.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace desktop {

// Puts the application's palette back at the end of a test.
struct PaletteKept {
  QPalette kept = QApplication::palette();
  ~PaletteKept() { QApplication::setPalette(kept); }
};

// A palette as a dark desktop theme sets it.
inline QPalette darkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
  dark.setColor(QPalette::Text, QColor(220, 220, 220));
  dark.setColor(QPalette::Button, QColor(45, 45, 48));
  dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
  dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  return dark;
}

class ProgramOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("veldrift-qt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    profile_ = (folder_ / "profile.ini").string();
    setenv("VELDRIFT_PROFILE", profile_.c_str(), 1);
    setenv("VELDRIFT_HELP", VELDRIFT_HELP_LIBRARY, 1);
    pm::resetForTests();
    // The tests choose File > Compare themselves: Compare at Start is off in
    // their profile unless a test turns it on.
    BYTE off[4] = {};
    PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "COMPARE_AT_START", off, sizeof off);
    write("old.txt", "alpha\r\nbeta\r\ngamma\r\ndelta\r\n");
    write("new.txt", "alpha\r\nBETA\r\ngamma\r\ndelta\r\nepsilon\r\n");
    driver_ = std::make_unique<pm::qt::Installed>();
  }
  void TearDown() override {
    driver_.reset();
    pm::resetForTests();
    unsetenv("VELDRIFT_PROFILE");
    unsetenv("VELDRIFT_HELP");
    std::filesystem::remove_all(folder_);
  }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string path(const std::string& name) { return (folder_ / name).string(); }

  // Runs the program with the arguments while the scenario drives it; the exit status.
  int run(Scenario& s, std::vector<std::string> args, std::chrono::seconds limit = std::chrono::seconds(20)) {
    args.insert(args.begin(), "veldrift");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    s.onTimeout = [] { WinPostMsg(running::window().hwndmain, WM_QUIT, 0, 0); };
    EXPECT_TRUE(s.run([&] { status = veldrift_main(static_cast<int>(args.size()), argv.data()); }, limit));
    return status;
  }

  QMainWindow* mainWindow() { return desktop::topLevel<QMainWindow>(QStringLiteral("Veldrift")); }
  QMenuBar* menuBar() { return mainWindow() ? mainWindow()->menuBar() : nullptr; }
  QWidget* widget(HWND hwnd) { return driver_->driver().widgetOf(hwnd); }
  QTableView* listView() { return qobject_cast<QTableView*>(widget(window().hwnd_lb)); }
  QTableView* table() {
    QWidget* container = widget(window().hwnd_container);
    return container ? container->findChild<QTableView*>() : nullptr;
  }
  QLineEdit* field(HWND hwnd) { return qobject_cast<QLineEdit*>(widget(hwnd)); }
  QWidget* dialog(const char* title) { return desktop::topLevel(QString::fromUtf8(title)); }
  QPushButton* button(QWidget* parent, const QString& text) {
    for (auto* b : parent->findChildren<QPushButton*>())
      if (QString(b->text()).remove(u'&') == text) return b;
    return nullptr;
  }
  // The item of a pull-down (or of a cascade under it, named by path).
  QAction* item(const QString& menu, const QString& text, const QString& cascade = {}) {
    QAction* pull = menuBar() ? desktop::findAction(menuBar()->actions(), menu) : nullptr;
    if (!pull || !pull->menu()) return nullptr;
    QMenu* in = pull->menu();
    if (!cascade.isEmpty()) {
      QAction* c = desktop::findAction(in->actions(), cascade);
      in = c ? c->menu() : nullptr;
    }
    return in ? desktop::findAction(in->actions(), text) : nullptr;
  }
  // Chooses a menu item by clicking the menu bar, then the item (and the cascade on the way).
  void choose(const QString& menu, const QString& text, const QString& cascade = {}) {
    QMenu* pull = desktop::openMenu(menuBar(), menu);
    ASSERT_NE(pull, nullptr) << menu.toStdString();
    if (!cascade.isEmpty()) {
      QAction* c = desktop::findAction(pull->actions(), cascade);
      ASSERT_NE(c, nullptr);
      QTest::mouseClick(pull, Qt::LeftButton, Qt::NoModifier, pull->actionGeometry(c).center());
      pull = c->menu();
      QTRY_VERIFY_WITH_TIMEOUT(pull->isVisible(), 2000);
    }
    ASSERT_TRUE(desktop::clickItem(pull, text)) << text.toStdString();
  }
  // Dismisses the welcome box with its Continue button.
  void continueWelcome() {
    QWidget* box = dialog("Welcome to Veldrift");
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(button(box, "Continue"), Qt::LeftButton);
  }
  bool welcomeShown() { return dialog("Welcome to Veldrift") != nullptr; }
  // The main window is up and takes input (no modal dialog over it).
  // The records of the program that runs now.
  Program& program() {
    Program* p = running::program();
    if (!p) throw std::logic_error("no program runs");
    return *p;
  }
  const MainWindow& window() { return running::window(); }
  bool mainReady() { return !welcomeShown() && mainWindow() && WinIsWindowEnabled(window().hwndmain); }
  bool helpShown() { return driver_->driver().helpWindow() && driver_->driver().helpWindow()->isVisible(); }
  QString helpWindowTitle() { return helpShown() ? driver_->driver().helpWindow()->windowTitle() : QString(); }
  QString helpText() { return helpShown() ? driver_->driver().helpWindow()->browser()->toPlainText() : QString(); }
  // The side-by-side panes and their table.
  pm::qt::SideBySideWidget* panes() { return dynamic_cast<pm::qt::SideBySideWidget*>(widget(window().hwnd_sbs)); }
  QTableView* paneTable() { return panes() ? panes()->table() : nullptr; }
  int rows(QAbstractItemView* v) { return v && v->model() ? v->model()->rowCount() : -1; }
  QString row(QAbstractItemView* v, int r, int c = 0) { return v->model()->index(r, c).data().toString(); }

  std::filesystem::path folder_;
  std::string profile_;
  std::unique_ptr<pm::qt::Installed> driver_;
};

}  // namespace desktop
