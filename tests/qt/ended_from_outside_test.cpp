// The window program ended from outside while it runs: by a signal (SIGTERM,
// SIGINT, SIGHUP) or by another program destroying its main window on the
// display. Either way it ends as after File > Exit, with status 0 and its
// settings saved, and without the welcome box, which nobody asked for.
#include "pm/qt/desktop.h"
#include "pm/qt/qtdriver.h"
#include "shell/main.h"
#include "shell/settings.h"
#include "tests/qt/program_as_launched.h"
#include "tests/qt/scenario.h"
#include "tests/running_program.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace desktop {
namespace {

const QString kWelcome = QStringLiteral("Welcome to Veldrift");

void continueWelcome() {
  for (auto* b : topLevel(kWelcome)->findChildren<QPushButton*>()) b->click();
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Answers the welcome box, chooses Type > Hex (a setting to be saved), says
// "ready" with the main window's id on the display, and runs on until ended.
int runUntilEndedFromOutside(int argc, char** argv) {
  bool ready = false;
  QMenu* type = nullptr;
  Scenario s;
  s.then("the welcome box", [] { return topLevel(kWelcome); }, [] { continueWelcome(); });
  s.then("the main window", [] { return !topLevel(kWelcome) && topLevel<QMainWindow>(); },
         [&] { type = openMenu(topLevel<QMainWindow>()->menuBar(), QStringLiteral("Type")); });
  s.then("the Type menu", [&] { return type && type->isVisible(); }, [&] { clickItem(type, QStringLiteral("Hex")); });
  s.then("hex chosen", [] { return running::program()->settings.compare_type == run::CompareType::hex; }, [&] {
    ready = true;
    say("ready " + std::to_string(topLevel<QMainWindow>()->winId()));
  });
  s.onTimeout = [] { WinPostMsg(running::window().hwndmain, WM_QUIT, 0, 0); };
  // The welcome box is not to come up at the end; if it does, it is told and answered.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!ready || !topLevel(kWelcome)) return;
    say("the welcome box came up");
    continueWelcome();
  });
  watch.start(20);
  int status = 2;
  bool ran = s.run([&] { status = veldrift_main(argc, argv); }, std::chrono::seconds(120));
  return ran ? status : 3;
}

}  // namespace

int launchProgramToBeEnded(int argc, char** argv) {
  return pm::qt::runOnDesktop(argc, argv, runUntilEndedFromOutside);
}

}  // namespace desktop

namespace {

// Destroys a window on the display, as `xdotool windowclose` does, and waits
// until the server has done it.
void destroyOnDisplay(unsigned long window) {
  xcb_connection_t* display = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(display), 0);
  xcb_generic_error_t* error =
      xcb_request_check(display, xcb_destroy_window_checked(display, static_cast<xcb_window_t>(window)));
  EXPECT_EQ(error, nullptr) << "no window " << window << " on the display";
  std::free(error);
  xcb_disconnect(display);
}

struct Ending {
  const char* how;
  std::function<void(qint64 pid, unsigned long window)> end;
};

auto bySignal(int signal) {
  return [signal](qint64 pid, unsigned long) { ASSERT_EQ(::kill(static_cast<pid_t>(pid), signal), 0); };
}

class EndedFromOutside : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("veldrift-qt-ended-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    profile_ = (folder_ / "profile.ini").string();
    setenv("VELDRIFT_PROFILE", profile_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELDRIFT_PROFILE");
    std::filesystem::remove_all(folder_);
  }

  // Starts the program, waits until it says it is ready, ends it as the case
  // says and waits for it to finish; what it said on its way.
  std::string launchAndEnd(const Ending& ending) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELDRIFT_HELP"), QStringLiteral(VELDRIFT_HELP_LIBRARY));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {desktop::kLaunchProgramToBeEnded, QStringLiteral("veldrift")});
    QString said;
    while (!said.contains(u'\n') && program.waitForReadyRead(60'000)) said += program.readAllStandardOutput();
    if (!said.startsWith(QStringLiteral("ready "))) {
      ADD_FAILURE() << "the program did not get ready: " << said.toStdString();
      return said.toStdString();
    }
    ending.end(program.processId(), said.section(u' ', 1).trimmed().toULong());
    EXPECT_TRUE(program.waitForFinished(15'000)) << "the program runs on";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return (said + program.readAllStandardOutput()).toStdString();
  }

  std::filesystem::path folder_;
  std::string profile_;
};

TEST_F(EndedFromOutside, TheWindowProgramEndsAsAfterExitAndSavesItsSettings) {
  const Ending endings[] = {
      {"SIGTERM", bySignal(SIGTERM)},
      {"SIGINT", bySignal(SIGINT)},
      {"SIGHUP", bySignal(SIGHUP)},
      {"its main window destroyed on the display", [](qint64, unsigned long window) { destroyOnDisplay(window); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    std::filesystem::remove(profile_);
    std::string said = launchAndEnd(ending);
    EXPECT_EQ(said.find("welcome box"), std::string::npos) << said;
    if (!std::filesystem::exists(profile_)) {
      ADD_FAILURE() << "no settings were saved";
      continue;
    }
    Settings saved;
    load_settings(saved);
    EXPECT_EQ(saved.compare_type, run::CompareType::hex) << "Type > Hex, chosen before the end, is kept";
  }
}

}  // namespace
