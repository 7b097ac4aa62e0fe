// Runs the whole program (veldrift_main) on the headless driver, with a script
// of what a person does whenever the program is idle: choose menu items, type,
// resize, wait for a run to end, look at the windows. Each test gets its own
// profile file and the program's help library.
#pragma once

#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/menu.h"
#include "pm/pm.h"
#include "shell/commands.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/navigation.h"
#include "shell/program.h"
#include "shell/resultviews.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"
#include "tests/running_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace program_test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
      old_ = old;
      had_ = true;
    }
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veldrift-shell-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

// The records of the program that runs now.
inline Program& program() {
  if (Program* p = running::program()) return *p;
  ADD_FAILURE() << "no program runs";
  static Program none;
  return none;
}
inline MainWindow& window() { return program().window; }

inline HWND menu() { return WinWindowFromID(window().hwndmain, FID_MENU); }

inline USHORT menu_attr(USHORT id, USHORT mask) {
  return SHORT1FROMMR(WinSendMsg(menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
}
inline bool checked(USHORT id) { return menu_attr(id, MIA_CHECKED) != 0; }
inline bool item_enabled(USHORT id) { return menu_attr(id, MIA_DISABLED) == 0; }

inline SWP position(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

inline std::string text_of(HWND hwnd) {
  char buffer[512];
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  return buffer;
}

inline std::vector<std::string> list_items() {
  pm::Window* w = pm::window(window().hwnd_lb);
  auto* lb = w ? w->as<pm::ListBoxData>() : nullptr;
  std::vector<std::string> items;
  for (size_t i = 0, n = lb ? lb->count() : 0; i < n; ++i) items.push_back(lb->text(i));
  return items;
}

inline size_t container_records() {
  pm::Window* w = pm::window(window().hwnd_container);
  auto* cnr = w ? w->as<pm::ContainerData>() : nullptr;
  return cnr ? cnr->rowCount() : 0;
}

inline std::vector<BYTE> stored_options() {
  std::vector<BYTE> bytes(64);
  ULONG size = static_cast<ULONG>(bytes.size());
  if (!PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

inline ULONG slot(const std::vector<BYTE>& record, size_t at) {
  return record[at] | (record[at + 1] << 8) | (record[at + 2] << 16) | (static_cast<ULONG>(record[at + 3]) << 24);
}

// The script and the run of the program it drives.
class ProgramRun {
 public:
  using Clock = std::chrono::steady_clock;

  // Something the person does once the program is idle.
  ProgramRun& act(std::function<void()> action) {
    steps_.push_back({std::move(action), nullptr, ""});
    return *this;
  }
  // Waits, idle after idle, until the condition holds.
  ProgramRun& wait_until(std::function<bool()> condition, std::string what) {
    steps_.push_back({nullptr, std::move(condition), std::move(what)});
    return *this;
  }
  // Chooses a menu item as a person would; the command arrives through the queue.
  ProgramRun& choose(USHORT id) {
    return act([id] { EXPECT_TRUE(pm::chooseMenuItem(menu(), id)) << "menu item " << id << " could not be chosen"; });
  }
  // Chooses a menu item and handles its command at once, so that the next
  // step sees the program right after the command, before anything a worker
  // posted meanwhile.
  ProgramRun& choose_now(USHORT id) { return act([id] { handle_now(id); }); }
  // Waits until a text or hex run has ended and its end message was handled.
  ProgramRun& wait_for_run_end() {
    return wait_until(
        [] {
          return running_worker(program().results) == 0 && item_enabled(IDM_COMPARE) && !item_enabled(IDM_STOP);
        },
        "the run to end");
  }
  ProgramRun& on_dialog(ULONG id, std::function<void(HWND)> handler) {
    dialog_handlers_[id] = std::move(handler);
    return *this;
  }

  static void handle_now(USHORT id) {
    ASSERT_TRUE(pm::chooseMenuItem(menu(), id)) << "menu item " << id << " could not be chosen";
    QMSG m;
    ASSERT_TRUE(WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE));
    ASSERT_EQ(m.msg, WM_COMMAND);
    WinDispatchMsg(0, &m);
  }

  // Runs veldrift_main with these arguments and the script; returns its exit status.
  int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "veldrift";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    auto& driver = pm::headless::driver();
    driver.onDialog = [this](HWND dlg) { dialog(dlg); };
    driver.onIdle = [this] { return idle(); };
    deadline_ = Clock::now() + kStepTimeout;
    int status = veldrift_main(static_cast<int>(argv.size()), argv.data());
    driver.onIdle = nullptr;
    driver.onDialog = nullptr;
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps of the script did not run";
    return status;
  }

  std::vector<ULONG> dialogs_shown;
  // The main window's frame, for what a test looks at after the program has ended.
  HWND main_frame = 0;

 private:
  static constexpr auto kStepTimeout = std::chrono::seconds(60);

  struct Step {
    std::function<void()> action;
    std::function<bool()> condition;
    std::string what;
  };

  void dialog(HWND dlg) {
    ULONG id = WinQueryWindowUShortId(dlg);
    dialogs_shown.push_back(id);
    if (auto it = dialog_handlers_.find(id); it != dialog_handlers_.end()) return it->second(dlg);
    pm::Window* w = pm::window(dlg);
    ULONG command = (w && w->defaultButton) ? w->defaultButton : DID_OK;
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(command)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  }

  bool idle() {
    if (!main_frame) main_frame = running::window().hwndmain;
    if (steps_.empty()) {
      if (Clock::now() < deadline_) return false;
      ADD_FAILURE() << "the script has ended but the program still runs";
      deadline_ = Clock::time_point::max();
      WinPostMsg(window().hwndmain, WM_QUIT, 0, 0);
      return true;
    }
    Step& step = steps_.front();
    if (step.condition) {
      if (!step.condition()) {
        if (Clock::now() < deadline_) return false;
        ADD_FAILURE() << "gave up waiting for " << step.what;
        steps_.clear();
        WinPostMsg(window().hwndmain, WM_QUIT, 0, 0);
        return true;
      }
    } else {
      step.action();
    }
    steps_.pop_front();
    deadline_ = Clock::now() + kStepTimeout;
    return true;
  }

  std::deque<Step> steps_;
  std::map<ULONG, std::function<void(HWND)>> dialog_handlers_;
  Clock::time_point deadline_;
};

// Every test of the whole program: a clean process state, its own profile file
// and the program's help library.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    // The tests choose File > Compare themselves: Compare at Start is off in
    // their profile unless a test turns it on.
    BYTE off[4] = {};
    PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "COMPARE_AT_START", off, sizeof off);
  }
  void TearDown() override { pm::resetForTests(); }

  const std::vector<pm::headless::MessageBoxRecord>& boxes() { return pm::headless::driver().messageBoxes; }

  TempFolder folder;
  std::string profile = folder.file("profile.ini");
  std::string help = VELDRIFT_HELP_LIBRARY;
  ScopedEnv profileEnv{"VELDRIFT_PROFILE", &profile};
  ScopedEnv helpEnv{"VELDRIFT_HELP", &help};
};

}  // namespace program_test
