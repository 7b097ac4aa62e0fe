// The command line reaches the program whole: words that Qt would take as its
// own options (-reverse, -style, -display) are file names and a type to the
// program, and do not change how the window looks or where it opens.
#include "pm/qt/desktop.h"
#include "pm/qt/qtdriver.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "tests/qt/program_as_launched.h"
#include "tests/qt/scenario.h"
#include "tests/running_program.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace desktop {
namespace {

// The cast gives null when the window has no widget or its widget is not a line edit. The marker
// text then goes into the report, so the comparison fails with readable output instead of a crash.
QString fieldText(HWND hwnd) {
  auto* field = qobject_cast<QLineEdit*>(pm::qt::current()->widgetOf(hwnd));
  return field ? field->text() : QStringLiteral("(no field)");
}

// Runs the real main function while the scenario's steps watch the desktop and act on it. The exit
// status is the program's own, or 3 when the scenario did not run through; 2 stays only if main
// never returned a status.
int reportWhatTheProgramShows(int argc, char** argv) {
  std::string report;
  Scenario s;
  s.then("the welcome box", [] { return topLevel(QStringLiteral("Welcome to Veldrift")); }, [] {
    for (auto* b : topLevel(QStringLiteral("Welcome to Veldrift"))->findChildren<QPushButton*>()) b->click();
  });
  // Both halves matter: the fields are read only once the welcome box is gone and a main window
  // exists.
  s.then("the main window", [] { return !topLevel(QStringLiteral("Welcome to Veldrift")) && topLevel<QMainWindow>(); },
         [&] {
           bool mirrored = topLevel<QMainWindow>()->layoutDirection() == Qt::RightToLeft;
           const MainWindow& main = running::window();
           report = fieldText(main.hwnd_oldef).toStdString() + "\n" + fieldText(main.hwnd_newef).toStdString() + "\n" +
                    (mirrored ? "mirrored" : "left to right") + "\n";
           // The report is complete before the quit is posted, because the windows it reads from
           // do not outlast the program.
           WinPostMsg(main.hwndmain, WM_QUIT, 0, 0);
         });
  s.onTimeout = [] { WinPostMsg(running::window().hwndmain, WM_QUIT, 0, 0); };
  int status = 2;
  bool ran = s.run([&] { status = veldrift_main(argc, argv); });
  // Printed once the program has returned. If the main window step never ran, the report is empty.
  std::fputs(report.c_str(), stdout);
  return ran ? status : 3;
}

}  // namespace

int launchProgramAndReport(int argc, char** argv) {
  return pm::qt::runOnDesktop(argc, argv, reportWhatTheProgramShows);
}

}  // namespace desktop

namespace {

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("veldrift-qt-args-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Launches the program with the arguments; its report, or empty when it failed.
  QString launch(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child keeps its settings in the test's own folder, apart from those of the person
    // running the tests.
    environment.insert(QStringLiteral("VELDRIFT_PROFILE"), QString::fromStdString((folder_ / "profile.ini").string()));
    environment.insert(QStringLiteral("VELDRIFT_HELP"), QStringLiteral(VELDRIFT_HELP_LIBRARY));
    program.setProcessEnvironment(environment);
    // Errors go straight to the test's own error stream, so standard output holds only what is
    // compared.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test executable. The words under test come last, after the launch
    // word and the program name.
    program.start(QCoreApplication::applicationFilePath(),
                  QStringList{desktop::kLaunchProgram, QStringLiteral("veldrift")} + arguments);
    // EXPECT and not ASSERT here: a fatal assertion needs a function that returns void.
    EXPECT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return QString::fromUtf8(program.readAllStandardOutput());
  }

  std::filesystem::path folder_;
};

TEST_F(CommandLine, WordsThatQtTakesAsOptionsReachTheProgramAsTyped) {
  struct Case {
    QStringList arguments;
    std::string report;
  };
  // Each report is the old field, the new field and the layout direction, one per line. For
  // "-reverse n2.txt" the first word must stand in the old field; had Qt taken it as an option,
  // the fields would shift and the last line could read "mirrored". Words after the second do not
  // show in the report.
  const Case cases[] = {
      {{"-reverse", "n2.txt"}, "-reverse\nn2.txt\nleft to right\n"},
      // Given to Qt, -display would name an X server that is not there.
      {{"-style", "windows", "-display", "nowhere:9"}, "-style\nwindows\nleft to right\n"},
      {{"old.txt", "-platform", "h"}, "old.txt\n-platform\nleft to right\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    EXPECT_EQ(launch(c.arguments).toStdString(), c.report);
  }
}

}  // namespace
